/*
 * Builds rich text piece by piece from the label's current font and default colour. Each piece is
 * made with the settings of that moment, so a later change affects only what is added afterwards.
 */
#include "ui/RichTextLabel.h"

#include "engine/nodes/Node.h"

RichTextLabel* RichTextLabel::create() {
    return eng::createNode<RichTextLabel>();
}

// Puts the defaults back, so a font or colour must be set after create().
bool RichTextLabel::init() {
    if (!eng::ui::RichText::init()) return false;
    ignoreContentAdaptWithSize(true);
    mDefaultColor = eng::Color4B(255, 255, 255, 255);
    mFontSize = 24.f;
    mFontName = "fonts/default.ttf";
    return true;
}

void RichTextLabel::setFont(const std::string& name, float size) {
    mFontName = name;
    mFontSize = size;
}

void RichTextLabel::add(const std::string& text) {
    // The element takes colour and opacity apart, so the alpha is passed separately.
    pushBackElement(eng::ui::RichElementText::create(
        kTagDefaultText, eng::Color3B(mDefaultColor.r, mDefaultColor.g, mDefaultColor.b), mDefaultColor.a,
        text, mFontName, mFontSize));
}

void RichTextLabel::add(const std::string& text, const eng::Color4B& color) {
    pushBackElement(eng::ui::RichElementText::create(kTagColorText, eng::Color3B(color.r, color.g, color.b),
                                                     color.a, text, mFontName, mFontSize));
}

void RichTextLabel::addNewLine() {
    pushBackElement(eng::ui::RichElementNewLine::create(kTagNewLine, eng::Color3B::WHITE, 255));
}

// The gap's width is read from the content size at the time of the call.
void RichTextLabel::addVertSpacing(float height) {
    eng::Node* gap = eng::Node::create();
    gap->setContentSize(eng::Size(getContentSize().width, height));
    pushBackElement(eng::ui::RichElementCustomNode::create(kTagVertSpacing, eng::Color3B::WHITE, 255, gap));
    addNewLine();
}
