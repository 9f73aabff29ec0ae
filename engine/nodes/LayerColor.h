// Layers: a plain full-screen container (Layer) and a layer filled with one colour (LayerColor).
// Both take the visible size when created without one and anchor at their bottom-left.
#pragma once

#include "engine/nodes/Node.h"
#include "engine/render/RenderTypes.h"

namespace eng {

class Layer : public Node {
public:
    static Layer* create();
    bool init() override;
};

class LayerColor : public Layer {
public:
    // The visible size, transparent black.
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    bool initWithColor(const Color4B& color, float width, float height);

    // Sets colour and opacity at once.
    void setColor4B(const Color4B& color) {
        setColor(Color3B{color.r, color.g, color.b});
        setOpacity(color.a);
    }
    void setBlendFunc(const BlendFunc& blend) { mBlend = blend; }
    const BlendFunc& getBlendFunc() const { return mBlend; }

    void draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity,
              const Color3B& color) override;

protected:
    BlendFunc mBlend = BlendFunc::ALPHA_PREMULTIPLIED;
};

}  // namespace eng
