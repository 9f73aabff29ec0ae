// A line or block of text in a TrueType font: font file and size, colour, horizontal alignment,
// a maximum line width that wraps at spaces, and line breaks. The picture is made by the
// installed TextRasterizer whenever text or style change; rendered texts are kept in a small
// process-wide cache, so a number that changes every frame (the distance) costs a lookup once
// each value has been seen. The content size is the text's size in points, also headless.
//
// Where text is drawn to real pixels (a GL renderer calls setRasterAtViewScale(true)), a text is
// rasterised at the view's pixels per point (Director::getScaleFactor), so it stays sharp on a
// high-density screen or a large window; its content size is the picture's size in points. A
// label whose picture was made at another scale makes it again when it is next drawn (a resize,
// the web's dynamic resolution). Headless, text is rasterised at one pixel per point.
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

    // The text's picture (made now if it waits to be drawn); nullptr for an empty text.
    Texture* getTexture();
    // Number of lines the text was laid out in (from its height; 1 for an empty text).
    int getLineCount() const;
    float getLineHeight() const { return mLineHeight; }

    void visit(Renderer& renderer, const AffineTransform& parentTransform, uint8_t parentOpacity,
               const Color3B& parentColor) override;
    void draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity,
              const Color3B& color) override;
    std::string getDescription() const override;

    // Empties the process-wide cache of rendered texts (tests; and before the GL context goes).
    static void purgeCache();

    // On: texts are rasterised at the view's scale (pixels per point); off (the default): at 1.
    static void setRasterAtViewScale(bool on);
    // On: a text the rasteriser can measure gets its size when it is set and its picture when it
    // is first drawn (or its texture asked for), so setting texts in an update rasterises none.
    // Off (the default, headless): every text is rasterised when it is set.
    static void setRasterWhenDrawn(bool on);
    // Pixels per point that new pictures of text are made at now.
    static float rasterScale();
    // Pixels per point of this label's picture.
    float getPictureScale() const { return mPictureScale; }
    // Makes the picture again if it was made at another scale than rasterScale() (drawing does it
    // too; a widget that lays itself out by the label's size calls it first).
    void refreshRasterScale();

private:
    void relayout();
    // Rasterises a measured text whose picture waits (or takes the one another label made).
    void makePicture();

    std::string mText;
    std::string mFontFile;
    TextStyle mStyle;
    Color4B mTextColor = Color4B::WHITE;
    BlendFunc mBlend = BlendFunc::ALPHA_PREMULTIPLIED;
    RefPtr<Texture> mTexture;
    float mLineHeight = 0.f;
    float mPictureScale = 1.f;      // pixels per point of mTexture
    float mRasterScaleAsked = 1.f;  // rasterScale() when the picture was made
    bool mPicturePending = false;   // measured; the picture is made when first drawn
};

}  // namespace eng
