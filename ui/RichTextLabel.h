// Rich text with the house defaults: white text in "fonts/default.ttf" at size 24, appended piece
// by piece (texts in the default or a given colour, line breaks, vertical spacing). The label
// takes the size of its contents.
#pragma once

#include <string>

#include "engine/core/Math.h"
#include "engine/ui/RichText.h"

class RichTextLabel : public eng::ui::RichText {
public:
    static constexpr int kTagDefaultText = 1;
    static constexpr int kTagColorText = 2;
    static constexpr int kTagNewLine = -1;
    static constexpr int kTagVertSpacing = -2;

    static RichTextLabel* create();
    RichTextLabel() = default;  // use create(): reference counted
    bool init() override;

    virtual const eng::Color4B& getDefaultColor() const { return mDefaultColor; }
    virtual void setDefaultColor(const eng::Color4B& color) { mDefaultColor = color; }
    virtual float getFontSize() const { return mFontSize; }
    virtual void setFontSize(float size) { mFontSize = size; }
    virtual const std::string& getFontName() const { return mFontName; }
    virtual void setFontName(const std::string& name) { mFontName = name; }

    void setFont(const std::string& name, float size);
    // A text in the default colour.
    void add(const std::string& text);
    // A text in the given colour (its alpha is the opacity).
    void add(const std::string& text, const eng::Color4B& color);
    void addNewLine();
    // An empty gap of `height` across the label's width, then a line break.
    void addVertSpacing(float height);

protected:
    ~RichTextLabel() override = default;

    eng::Color4B mDefaultColor{255, 255, 255, 255};
    float mFontSize = 24.f;
    std::string mFontName = "fonts/default.ttf";
};
