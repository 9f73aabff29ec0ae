// Turns a text into a picture: what labels draw with. The platform installs one (SDL2_ttf in
// platform/headless/TtfTextRasterizer, used by the desktop and headless builds alike, since it
// needs no display), so text has the same size with and without a window.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

enum class TextHAlignment { Left, Center, Right };

struct TextStyle {
    std::string fontPath;  // full path of a TrueType font
    float fontSize = 12.f;
    TextHAlignment alignment = TextHAlignment::Left;
    // Lines longer than this many points wrap at spaces (0: only at line breaks).
    float maxLineWidth = 0.f;

    bool operator==(const TextStyle& o) const {
        return fontPath == o.fontPath && fontSize == o.fontSize && alignment == o.alignment &&
               maxLineWidth == o.maxLineWidth;
    }
};

struct TextBitmap {
    int width = 0;
    int height = 0;
    // Straight-alpha RGBA, white glyphs, top row first.
    std::vector<uint8_t> rgba;
};

class TextRasterizer {
public:
    virtual ~TextRasterizer() = default;
    // False (with a log line) when the font cannot be used. An empty text gives a 0-wide bitmap
    // one line high.
    virtual bool render(const std::string& utf8, const TextStyle& style, TextBitmap& out) = 0;
    // The size render() would give this text, found without rasterising it, where the rasteriser
    // knows it exactly; false when it does not (the caller renders to learn it). A text whose
    // picture is drawn later is measured now, so layouts by its size need no pixels.
    virtual bool measure(const std::string& utf8, const TextStyle& style, int& width, int& height) {
        return false;
    }

    // The process-wide rasteriser; nullptr until a platform installs one.
    static TextRasterizer* instance();
    static void setInstance(std::unique_ptr<TextRasterizer> rasterizer);
};

}  // namespace eng
