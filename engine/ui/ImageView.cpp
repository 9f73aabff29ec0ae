/*
 * Draws a picture fitted to the widget's size, either whole (ImageView) or cropped to a percentage
 * (LoadingBar). Both take their size from each picture they load until a caller sets one, which
 * then stays through later loads. Until a picture has loaded, both draw nothing.
 */
#include "engine/ui/ImageView.h"

#include <cmath>

#include "engine/ui/UiDraw.h"

namespace eng::ui {

ImageView* ImageView::create() {
    return createNode<ImageView>();
}

ImageView* ImageView::create(const std::string& picture) {
    ImageView* v = create();
    if (v) v->loadTexture(picture);
    return v;
}

bool ImageView::loadTexture(const std::string& picture) {
    Node* p = draw::createPicture(picture);
    // A failed load changes nothing: the previous picture, its name and the size stay.
    if (!p) return false;
    mPictureName = picture;
    mPicture = p;
    if (!mSizeFromOutside) {
        // Marks the resize as the widget's own, so that the next picture can still change the
        // size.
        mSettingOwnSize = true;
        setContentSize(draw::pictureSize(p));
        mSettingOwnSize = false;
    }
    return true;
}

void ImageView::setContentSize(const Size& size) {
    if (!mSettingOwnSize) mSizeFromOutside = true;
    Widget::setContentSize(size);
}

void ImageView::draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity,
                     const Color3B& color) {
    if (!mPicture) return;
    draw::fitPicture(mPicture, mContentSize);
    draw::visitRenderer(mPicture, renderer, transform, opacity, color);
}

LoadingBar* LoadingBar::create() {
    return createNode<LoadingBar>();
}

LoadingBar* LoadingBar::create(const std::string& picture, float percent) {
    LoadingBar* b = create();
    if (!b) return nullptr;
    // The result is not checked: if the picture fails to load, the caller still gets a bar, which
    // stays blank until a later loadTexture succeeds.
    b->loadTexture(picture);
    b->setPercent(percent);
    return b;
}

bool LoadingBar::loadTexture(const std::string& picture) {
    Node* p = draw::createPicture(picture);
    if (!p) return false;
    mPictureName = picture;
    mPicture = p;
    // Kept from load time so that each draw crops from the full frame, not from what an earlier
    // crop left.
    mWholeFrame = draw::pictureFrame(p);
    if (!mSizeFromOutside) {
        mSettingOwnSize = true;
        setContentSize(draw::pictureSize(p));
        mSettingOwnSize = false;
    }
    return true;
}

void LoadingBar::setPercent(float percent) {
    // NaN and both infinities become 0, so positive infinity gives an empty bar, not a full one.
    if (!std::isfinite(percent)) percent = 0.f;
    mPercent = clampf(percent, 0.f, 100.f);
}

void LoadingBar::setContentSize(const Size& size) {
    if (!mSettingOwnSize) mSizeFromOutside = true;
    Widget::setContentSize(size);
}

void LoadingBar::draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity,
                      const Color3B& color) {
    if (!mPicture || mPercent <= 0.f) return;
    // The share is passed as a fraction: 25 percent becomes 0.25.
    draw::fitCroppedPicture(mPicture, mWholeFrame.get(), mContentSize, mPercent / 100.f,
                            mDirection == Direction::Right);
    draw::visitRenderer(mPicture, renderer, transform, opacity, color);
}

}  // namespace eng::ui
