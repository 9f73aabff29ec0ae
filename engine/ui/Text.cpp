/*
 * Shows one label whose style lives in mStyle. Setters change the style and call refresh, which
 * pushes it to the label and, while mAdaptToText is set, takes the label's size as the widget's
 * own. Giving a size from outside ends that mode and makes the size the text area. draw then
 * places the label inside the widget by the alignment.
 */
#include "engine/ui/Text.h"

#include <cstdio>

namespace eng::ui {

Text* Text::create() {
    return createNode<Text>();
}

Text* Text::create(const std::string& text, const std::string& font, float fontSize) {
    Text* t = create();
    if (!t) return nullptr;
    t->mStyle.font = font;
    t->mStyle.fontSize = fontSize;
    t->setString(text);
    return t;
}

bool Text::init() {
    if (!Widget::init()) return false;
    mLabel = draw::createLabel(mStyle);
    refresh();
    return true;
}

size_t Text::getStringLength() const {
    size_t n = 0;
    // Counts the bytes that don't continue a UTF-8 sequence: "é" is C3 A9, and only C3 counts.
    for (unsigned char c : mStyle.text) n += (c & 0xC0) != 0x80;
    return n;
}

void Text::setString(std::string_view text) {
    if (text == mStyle.text) return;
    mStyle.text.assign(text);
    refresh();
}

void Text::setFontName(const std::string& font) {
    mStyle.font = font;
    refresh();
}

void Text::setFontSize(float size) {
    mStyle.fontSize = size > 0.f ? size : 1.f;
    refresh();
}

void Text::setTextColor(const Color4B& color) {
    mStyle.color = {color.r, color.g, color.b};
    // Alpha is kept out of the label style and applied in draw, on top of the widget's opacity.
    mTextOpacity = color.a;
    refresh();
}

void Text::setTextHorizontalAlignment(TextHAlignment a) {
    mStyle.hAlign = static_cast<int>(a);
    refresh();
}

void Text::setTextVerticalAlignment(TextVAlignment a) {
    mStyle.vAlign = static_cast<int>(a);
    refresh();
}

void Text::setTextAreaSize(const Size& size) {
    mAdaptToText = false;
    mStyle.area = size;
    Node::setContentSize(size);
    refresh();
}

void Text::ignoreContentAdaptWithSize(bool ignore) {
    mAdaptToText = ignore;
    if (ignore)
        mStyle.area = Size{};
    else
        mStyle.area = mContentSize;
    refresh();
}

void Text::setContentSize(const Size& size) {
    // A size given from outside (a file, a layout, the owner) is a text area.
    mAdaptToText = false;
    mStyle.area = size;
    Node::setContentSize(size);
    if (mLabel) draw::updateLabel(mLabel, mStyle);
}

void Text::refresh() {
    if (!mLabel) return;
    draw::updateLabel(mLabel, mStyle);
    // The base version is called because the override would switch adaptation off.
    if (mAdaptToText) Node::setContentSize(draw::labelSize(mLabel));
}

void Text::draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity, const Color3B& color) {
    if (!mLabel || mStyle.text.empty()) return;
    // The label is laid out in the text area (or its own size) from the widget's bottom-left.
    mLabel->setAnchorPoint({0.f, 0.f});
    Size ls = draw::labelSize(mLabel);
    float y = 0.f;
    if (!mAdaptToText && mStyle.area.height > 0.f) {
        // In a widget 100 high, a label of 30 gets y = 70 at the top, 35 in the centre and 0 at
        // the bottom.
        if (mStyle.vAlign == 0)
            y = mContentSize.height - ls.height;
        else if (mStyle.vAlign == 1)
            y = (mContentSize.height - ls.height) * 0.5f;
    }
    // A label narrower than its area is placed by the alignment.
    float x = 0.f;
    // hAlign is 0, 1 or 2 and multiplies half the free width: 60 spare points give x = 0, 30 or
    // 60.
    if (!mAdaptToText && mContentSize.width > ls.width)
        x = (mContentSize.width - ls.width) * 0.5f * mStyle.hAlign;
    mLabel->setPosition(x, y);
    draw::visitRenderer(mLabel, renderer, transform,
                        static_cast<uint8_t>(unsigned(opacity) * mTextOpacity / 255), color);
}

std::string Text::getDescription() const {
    char buf[200];
    std::snprintf(buf, sizeof buf, "<Text name=\"%s\" text=\"%.60s\">", mName.c_str(), mStyle.text.c_str());
    return buf;
}

}  // namespace eng::ui
