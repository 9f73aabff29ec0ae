// A line or block of text in a TrueType font: font file and size, colour, horizontal alignment,
// a maximum line width that wraps at spaces, and line breaks. The picture is made by the
// installed TextRasterizer whenever text or style change; rendered texts are kept in a small
// process-wide cache, so a number that changes every frame (the distance) costs a lookup once
// each value has been seen. The content size is the text's size in points, also headless.
#pragma once

#include <string>
#include <string_view>

#include "engine/nodes/Node.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/TextRasterizer.h"
#include "engine/render/Texture.h"

namespace eng {

class Label : public Node {
public:
    // fontFile is an asset name; a font that cannot be found falls back to "fonts/default.ttf"
    // (with a log line). dimensions.width > 0 sets the maximum line width.
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions = Size::ZERO,
                                TextHAlignment alignment = TextHAlignment::Left);
    static Label* create();
    bool init() override;

    void setString(std::string_view text);
    const std::string& getString() const { return mText; }
    void setFontFile(const std::string& fontFile);
    const std::string& getFontFile() const { return mFontFile; }
    void setFontSize(float size);
    float getFontSize() const { return mStyle.fontSize; }
    void setMaxLineWidth(float width);
    float getMaxLineWidth() const { return mStyle.maxLineWidth; }
    void setAlignment(TextHAlignment alignment);
    void setHorizontalAlignment(TextHAlignment alignment) { setAlignment(alignment); }
    TextHAlignment getHorizontalAlignment() const { return mStyle.alignment; }
    // The text's own colour, multiplied with the node colour and opacity.
    void setTextColor(const Color4B& color) { mTextColor = color; }
    const Color4B& getTextColor() const { return mTextColor; }
    void setBlendFunc(const BlendFunc& blend) { mBlend = blend; }

    Texture* getTexture() const { return mTexture.get(); }
    // Number of lines the text was laid out in (from its height; 1 for an empty text).
    int getLineCount() const;
    float getLineHeight() const { return mLineHeight; }

    void draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity,
              const Color3B& color) override;
    std::string getDescription() const override;

    // Empties the process-wide cache of rendered texts (tests; and before the GL context goes).
    static void purgeCache();

private:
    void relayout();

    std::string mText;
    std::string mFontFile;
    TextStyle mStyle;
    Color4B mTextColor = Color4B::WHITE;
    BlendFunc mBlend = BlendFunc::ALPHA_PREMULTIPLIED;
    RefPtr<Texture> mTexture;
    float mLineHeight = 0.f;
};

}  // namespace eng
