/*
 * Edits a line of UTF-8 text while attached to keyboard input. A tap ending on the field calls
 * attachWithIME, which registers three listeners; these call insertText, deleteBackward or
 * detachWithIME, and a change of text goes through refresh before the callback hears of it.
 * Detaching, leaving the scene and destruction all remove the listeners, whose lambdas hold a bare
 * pointer to the field. Setters update the label without raising events.
 */
#include "engine/ui/TextField.h"

#include "engine/core/Director.h"
#include "engine/events/EventDispatcher.h"

namespace eng::ui {

namespace {
size_t codePoints(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

// The first `count` characters of s (whole UTF-8 sequences only).
std::string firstCodePoints(const std::string& s, size_t count) {
    size_t n = 0, i = 0;
    for (; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            // Stopping at the next lead byte keeps the last character whole: 2 characters of "aéb"
            // end at 'b', giving the 3 bytes of "aé".
            if (n == count) break;
            ++n;
        }
    }
    return s.substr(0, i);
}
}  // namespace

TextField* TextField::create() {
    return createNode<TextField>();
}

TextField* TextField::create(const std::string& placeholder, const std::string& font, float fontSize) {
    TextField* t = create();
    if (!t) return nullptr;
    t->mStyle.font = font;
    t->mStyle.fontSize = fontSize;
    t->setPlaceHolder(placeholder);
    return t;
}

TextField::~TextField() {
    // The dispatcher is reached through the Director, which may already be gone at shutdown.
    if (!Director::hasInstance()) return;
    EventDispatcher* d = Director::instance().getEventDispatcher();
    if (mTextListener) d->removeEventListener(mTextListener.get());
    if (mKeyListener) d->removeEventListener(mKeyListener.get());
    if (mOutsideListener) d->removeEventListener(mOutsideListener.get());
}

bool TextField::init() {
    if (!Widget::init()) return false;
    mStyle.fontSize = 20.f;
    mLabel = draw::createLabel(mStyle);
    setTouchEnabled(true);
    refresh();
    return true;
}

size_t TextField::getStringLength() const {
    return codePoints(mText);
}

void TextField::setString(const std::string& text) {
    mText =
        mMaxLengthEnabled && mMaxLength > 0 ? firstCodePoints(text, static_cast<size_t>(mMaxLength)) : text;
    refresh();
}

void TextField::setPlaceHolder(const std::string& text) {
    mPlaceholder = text;
    refresh();
}

void TextField::setPlaceHolderColor(const Color3B& color) {
    mPlaceholderColor = color;
    refresh();
}

void TextField::setTextColor(const Color3B& color) {
    mTextColor = color;
    refresh();
}

void TextField::setFontName(const std::string& font) {
    mStyle.font = font;
    refresh();
}

void TextField::setFontSize(float size) {
    mStyle.fontSize = size > 0.f ? size : 1.f;
    refresh();
}

void TextField::setTextHorizontalAlignment(int align) {
    mStyle.hAlign = align;
    refresh();
}

void TextField::setMaxLengthEnabled(bool on) {
    mMaxLengthEnabled = on;
    // Setting the text again cuts what is already there to the limit; no event is sent.
    setString(mText);
}

void TextField::setMaxLength(int length) {
    mMaxLength = length < 0 ? 0 : length;
    setString(mText);
}

void TextField::refresh() {
    // Works on a copy, so mStyle isn't tied to whether the placeholder or the text is showing.
    draw::TextStyle s = mStyle;
    s.text = mText.empty() ? mPlaceholder : mText;
    s.color = mText.empty() ? mPlaceholderColor : mTextColor;
    s.area = Size{mContentSize.width, 0.f};
    if (mLabel) draw::updateLabel(mLabel, s);
    // A field without a size gets a default one, 200 by 24 at font size 20. A size already set
    // isn't touched.
    if (mContentSize == Size::ZERO) setContentSize({200.f, mStyle.fontSize * 1.2f});
}

void TextField::send(EventType type) {
    // Keeps the field alive if the callback drops the last reference.
    RefPtr<TextField> keep(this);
    if (mCallback) mCallback(this, type);
}

void TextField::insertText(const std::string& utf8) {
    std::string clean;
    for (char c : utf8) {
        if (c == '\n' || c == '\r') {
            // A line break ends the input, but the text before it is still added: "ab", a break
            // and "cd" detaches, then appends "ab".
            detachWithIME();
            break;
        }
        if (static_cast<unsigned char>(c) >= 0x20 || (c & 0x80)) clean.push_back(c);
    }
    if (clean.empty()) return;
    if (mMaxLengthEnabled && mMaxLength > 0) {
        size_t have = codePoints(mText);
        if (have >= static_cast<size_t>(mMaxLength)) return;
        // Input is cut to the room left: with 8 of 10 characters used, "xyz" adds "xy".
        clean = firstCodePoints(clean, static_cast<size_t>(mMaxLength) - have);
    }
    mText += clean;
    refresh();
    send(EventType::InsertText);
}

void TextField::deleteBackward() {
    if (mText.empty()) return;
    // Walks back from the last byte to its lead byte, so "aé" loses both bytes of "é" and becomes
    // "a".
    size_t i = mText.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(mText[i]) & 0xC0) == 0x80) --i;
    mText.erase(i);
    refresh();
    send(EventType::DeleteBackward);
}

void TextField::attachWithIME() {
    if (mAttached) return;
    mAttached = true;
    EventDispatcher* d = Director::instance().getEventDispatcher();
    auto* text = EventListenerTextInput::create();
    text->onText = [this](const std::string& s) { insertText(s); };
    mTextListener = text;
    d->addEventListenerWithSceneGraphPriority(text, this);
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyPressed = [this](KeyCode k, Event*) {
        if (k == KeyCode::Backspace) deleteBackward();
        if (k == KeyCode::Enter) detachWithIME();
    };
    mKeyListener = keys;
    d->addEventListenerWithSceneGraphPriority(keys, this);
    // A touch anywhere else ends the input; it is not taken, so it still reaches its target.
    auto* outside = EventListenerTouchOneByOne::create();
    outside->onTouchBegan = [this](Touch* t, Event*) {
        if (!hitTest(t->getLocation())) detachWithIME();
        return false;
    };
    mOutsideListener = outside;
    d->addEventListenerWithFixedPriority(outside, -1000);
    // Sent last, so a callback that detaches finds all three listeners in place to remove.
    send(EventType::AttachWithIme);
}

void TextField::detachWithIME() {
    if (!mAttached) return;
    mAttached = false;
    if (Director::hasInstance()) {
        EventDispatcher* d = Director::instance().getEventDispatcher();
        if (mTextListener) d->removeEventListener(mTextListener.get());
        if (mKeyListener) d->removeEventListener(mKeyListener.get());
        if (mOutsideListener) d->removeEventListener(mOutsideListener.get());
    }
    mTextListener.reset();
    mKeyListener.reset();
    mOutsideListener.reset();
    // Sent after the listeners are released, so a callback may attach again without its new
    // listeners being reset here.
    send(EventType::DetachWithIme);
}

void TextField::onTouchEnded(Touch* touch) {
    // Read before the base handler runs, so nothing it does to these flags can change the answer.
    bool inside = mHighlighted && !mTouchTaken;
    Widget::onTouchEnded(touch);
    if (inside && mEnabled) attachWithIME();
}

void TextField::onExit() {
    detachWithIME();
    Widget::onExit();
}

void TextField::draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity,
                     const Color3B& color) {
    if (!mLabel) return;
    Size ls = draw::labelSize(mLabel);
    mLabel->setAnchorPoint({0.f, 0.f});
    // Centres the label vertically: a height of 24 and a label of 20 give y = 2.
    mLabel->setPosition(0.f, (mContentSize.height - ls.height) * 0.5f);
    draw::visitRenderer(mLabel, renderer, transform, opacity, color);
}

}  // namespace eng::ui
