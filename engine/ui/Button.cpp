/*
 * Draws a push button from up to three pictures and a title, choosing the picture at draw time
 * from the enabled, bright and highlighted flags. Loading a normal picture or changing the title's
 * text or font measures the button again, until a size set by a caller turns that off for good.
 * init creates the title label that the title setters then update.
 */
#include "engine/ui/Button.h"

#include <cstdio>

namespace eng::ui {

Button* Button::create() {
    return createNode<Button>();
}

Button* Button::create(const std::string& normal, const std::string& pressed, const std::string& disabled) {
    Button* b = create();
    if (b) b->loadTextures(normal, pressed, disabled);
    return b;
}

bool Button::init() {
    if (!Widget::init()) return false;
    mTitle.hAlign = 1;
    mTitle.vAlign = 1;
    mTitle.fontSize = 14.f;
    mTitleLabel = draw::createLabel(mTitle);
    setTouchEnabled(true);
    return true;
}

void Button::loadTextures(const std::string& normal, const std::string& pressed,
                          const std::string& disabled) {
    loadTextureNormal(normal);
    loadTexturePressed(pressed);
    loadTextureDisabled(disabled);
}

void Button::loadTextureNormal(const std::string& picture) {
    // The name is stored even when no picture could be created. An empty name removes the picture,
    // and the button then takes its title's size.
    mNormalName = picture;
    mNormal = picture.empty() ? nullptr : draw::createPicture(picture);
    adaptSizeToNormal();
}

void Button::loadTexturePressed(const std::string& picture) {
    mPressedName = picture;
    mPressed = picture.empty() ? nullptr : draw::createPicture(picture);
}

void Button::loadTextureDisabled(const std::string& picture) {
    mDisabledName = picture;
    mDisabled = picture.empty() ? nullptr : draw::createPicture(picture);
}

void Button::adaptSizeToNormal() {
    if (mSizeFromOutside) return;
    // A button without a picture is as large as its title.
    Size s = mNormal ? draw::pictureSize(mNormal) : draw::labelSize(mTitleLabel);
    // With neither picture nor text the size is zero, whatever the label measures for an empty
    // text.
    if (!mNormal && mTitle.text.empty()) s = Size{};
    // Tells the setContentSize override that this call is the button's own. Without the flag the
    // first measurement would count as a size from outside and block later ones.
    mSettingOwnSize = true;
    setContentSize(s);
    mSettingOwnSize = false;
}

void Button::setContentSize(const Size& size) {
    if (!mSettingOwnSize) mSizeFromOutside = true;
    Widget::setContentSize(size);
}

void Button::setTitleText(const std::string& text) {
    mTitle.text = text;
    draw::updateLabel(mTitleLabel, mTitle);
    adaptSizeToNormal();
}

void Button::setTitleFontName(const std::string& font) {
    mTitle.font = font;
    draw::updateLabel(mTitleLabel, mTitle);
    adaptSizeToNormal();
}

void Button::setTitleFontSize(float size) {
    // Zero, negative and NaN sizes all fail the comparison and become 1.
    mTitle.fontSize = size > 0.f ? size : 1.f;
    draw::updateLabel(mTitleLabel, mTitle);
    adaptSizeToNormal();
}

void Button::setTitleColor(const Color3B& color) {
    mTitle.color = color;
    // A colour does not change the title's measure, so the size is left alone here.
    draw::updateLabel(mTitleLabel, mTitle);
}

int Button::getShownPicture() const {
    // Tested first, so a disabled button shows as disabled even while highlighted.
    if (!mEnabled || !mBright) return 2;
    if (mHighlighted) return 1;
    return 0;
}

void Button::draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity,
                  const Color3B& color) {
    const int shown = getShownPicture();
    Node* picture = mNormal.get();
    Color3B tint = color;
    float zoom = 1.f;
    if (shown == 1) {
        if (mPressed)
            picture = mPressed.get();
        else if (mPressedAction)
            zoom = 1.f + mZoomScale;
    } else if (shown == 2) {
        if (mDisabled) {
            picture = mDisabled.get();
        } else {
            // Integer halves, so 255 becomes 127. Only the picture is greyed: the title below is
            // drawn with the unchanged colour.
            tint = {static_cast<uint8_t>(color.r / 2), static_cast<uint8_t>(color.g / 2),
                    static_cast<uint8_t>(color.b / 2)};
        }
    }
    // Zooming keeps the centre in place.
    AffineTransform t = transform;
    // With width 100 and zoom 1.1 the left edge moves from 0 to -5 and the right one to 105;
    // mContentSize itself stays 100.
    if (zoom != 1.f) {
        float cx = mContentSize.width * 0.5f, cy = mContentSize.height * 0.5f;
        t = transform.concat(AffineTransform::translation(cx, cy))
                .concat(AffineTransform::scaling(zoom, zoom))
                .concat(AffineTransform::translation(-cx, -cy));
    }
    if (picture) {
        // Fitted on each draw, because the size or the chosen picture may have changed since the
        // last one.
        draw::fitPicture(picture, mContentSize);
        draw::visitRenderer(picture, renderer, t, opacity, tint);
    }
    if (mTitleLabel && !mTitle.text.empty()) {
        Size ls = draw::labelSize(mTitleLabel);
        // A zero anchor makes the position the label's corner: a title 60 wide on a button 100
        // wide starts at 20. It shares the picture's transform, so both zoom together.
        mTitleLabel->setAnchorPoint({0.f, 0.f});
        mTitleLabel->setPosition((mContentSize.width - ls.width) * 0.5f,
                                 (mContentSize.height - ls.height) * 0.5f);
        draw::visitRenderer(mTitleLabel, renderer, t, opacity, color);
    }
}

std::string Button::getDescription() const {
    char buf[200];
    // The title is cut to 40 bytes and the whole text to 199, so a long name can push out the
    // closing fields.
    std::snprintf(buf, sizeof buf, "<Button name=\"%s\" title=\"%.40s\" enabled=%d>", mName.c_str(),
                  mTitle.text.c_str(), mEnabled ? 1 : 0);
    return buf;
}

}  // namespace eng::ui
