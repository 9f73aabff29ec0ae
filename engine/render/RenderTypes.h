// Plain values shared by the drawing nodes and the renderer backends: blend functions, the vertex
// layout every batch uses, and the state a draw call is keyed by.
#pragma once

#include <cstdint>

#include "engine/core/Math.h"

namespace eng {

class Texture;
class ShaderProgram;

// Blend factors by meaning; backends map them to their constants. The numeric values are the
// OpenGL enumerants, because particle files store blend functions as those numbers.
enum class BlendFactor : uint32_t {
    Zero = 0,
    One = 1,
    SrcColor = 0x0300,
    OneMinusSrcColor = 0x0301,
    SrcAlpha = 0x0302,
    OneMinusSrcAlpha = 0x0303,
    DstAlpha = 0x0304,
    OneMinusDstAlpha = 0x0305,
    DstColor = 0x0306,
    OneMinusDstColor = 0x0307,
};

// True for the factors above; anything else read from a file is rejected by the caller.
bool isValidBlendFactor(uint32_t value);

struct BlendFunc {
    BlendFactor src = BlendFactor::One;
    BlendFactor dst = BlendFactor::OneMinusSrcAlpha;

    constexpr bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    constexpr bool operator!=(const BlendFunc& o) const { return !(*this == o); }

    // Textures are stored with premultiplied alpha (see Texture.h), so "normal" blending of a
    // textured or coloured node is One / OneMinusSrcAlpha with a premultiplied vertex colour.
    static const BlendFunc ALPHA_PREMULTIPLIED;
    static const BlendFunc ALPHA_NON_PREMULTIPLIED;
    // One / One: light adds up (particles, glows).
    static const BlendFunc ADDITIVE;
    static const BlendFunc DISABLE;
};
inline constexpr BlendFunc BlendFunc::ALPHA_PREMULTIPLIED{BlendFactor::One, BlendFactor::OneMinusSrcAlpha};
inline constexpr BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED{BlendFactor::SrcAlpha,
                                                              BlendFactor::OneMinusSrcAlpha};
inline constexpr BlendFunc BlendFunc::ADDITIVE{BlendFactor::One, BlendFactor::One};
inline constexpr BlendFunc BlendFunc::DISABLE{BlendFactor::One, BlendFactor::Zero};

// One vertex of every batch: position in world (design) points, texture coordinate, colour.
// The colour is premultiplied by its alpha for the premultiplied blend functions.
struct Vertex {
    float x = 0.f, y = 0.f;
    float u = 0.f, v = 0.f;
    Color4B color;
};
static_assert(sizeof(Vertex) == 20, "vertex layout is uploaded as is");

// What a run of geometry is drawn with. A null texture means plain colour (a white texel).
// A null program means the default position-texture-colour program.
struct DrawState {
    Texture* texture = nullptr;
    BlendFunc blend = BlendFunc::ALPHA_PREMULTIPLIED;
    ShaderProgram* program = nullptr;

    bool operator==(const DrawState& o) const {
        return texture == o.texture && blend == o.blend && program == o.program;
    }
    bool operator!=(const DrawState& o) const { return !(*this == o); }
};

// Colour of a vertex for premultiplied blending: rgb scaled by alpha.
inline Color4B premultiplied(const Color3B& c, uint8_t alpha) {
    return {static_cast<uint8_t>(unsigned(c.r) * alpha / 255),
            static_cast<uint8_t>(unsigned(c.g) * alpha / 255),
            static_cast<uint8_t>(unsigned(c.b) * alpha / 255), alpha};
}
inline Color4B premultiplied(const Color4B& c) {
    return premultiplied(Color3B{c.r, c.g, c.b}, c.a);
}

}  // namespace eng
