// A text widget: one label with a font (TTF asset name), font size, colour and alignment. By
// default the widget takes the size of its text; with content adaptation off (a text area set)
// the text wraps inside the area and is aligned in it.
#pragma once

#include <string>
#include <string_view>

#include "engine/ui/UiDraw.h"
#include "engine/ui/Widget.h"

namespace eng::ui {

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

class Text : public Widget {
public:
    static Text* create();
    static Text* create(const std::string& text, const std::string& font, float fontSize);
    bool init() override;

    void setString(std::string_view text);
    const std::string& getString() const { return mStyle.text; }
    size_t getStringLength() const;
    void setFontName(const std::string& font);
    const std::string& getFontName() const { return mStyle.font; }
    void setFontSize(float size);
    float getFontSize() const { return mStyle.fontSize; }
    void setTextColor(const Color4B& color);
    Color4B getTextColor() const { return {mStyle.color, mTextOpacity}; }
    void setTextHorizontalAlignment(TextHAlignment a);
    TextHAlignment getTextHorizontalAlignment() const { return static_cast<TextHAlignment>(mStyle.hAlign); }
    void setTextVerticalAlignment(TextVAlignment a);
    TextVAlignment getTextVerticalAlignment() const { return static_cast<TextVAlignment>(mStyle.vAlign); }
    // A fixed area: width 0 means no wrapping. Turns content adaptation off.
    void setTextAreaSize(const Size& size);
    const Size& getTextAreaSize() const { return mStyle.area; }
    // true: the widget takes the size of its text; false: it keeps its size and the text wraps.
    void ignoreContentAdaptWithSize(bool ignore);
    bool isIgnoreContentAdaptWithSize() const { return mAdaptToText; }
    // The size the text itself takes.
    Size getTextSize() const { return draw::labelSize(mLabel); }

    void setContentSize(const Size& size) override;
    void draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity,
              const Color3B& color) override;
    std::string getDescription() const override;

protected:
    void refresh();

    draw::TextStyle mStyle;
    uint8_t mTextOpacity = 255;
    bool mAdaptToText = true;
    RefPtr<Node> mLabel;
};

}  // namespace eng::ui
