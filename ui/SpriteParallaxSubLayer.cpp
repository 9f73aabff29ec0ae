/*
 * Stacks sprites upward from y 0 and slides the whole stack down as the scroll grows, jumping back
 * by one section at a time so that a limited number of copies looks endless. Both setup methods
 * discard the old sprites, then set the start height and section size that setScrollY works with.
 * The sprite list runs from bottom to top, an order coversOpaquely depends on. Tint and opacity
 * reach only the sprites present at the time of the call.
 */
#include "ui/SpriteParallaxSubLayer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Texture.h"

namespace {

// The picture's size times scale; 0 for a picture that cannot be loaded.
eng::Size scaledSize(const std::string& picture, float scale) {
    if (picture.empty()) return {};
    // This sprite serves only to measure the picture and is given no parent.
    eng::Sprite* probe = eng::Sprite::create(picture);
    if (!probe) return {};
    const eng::Size size = probe->getContentSize();
    return {size.width * scale, size.height * scale};
}

}  // namespace

SpriteParallaxSubLayer* SpriteParallaxSubLayer::create(const eng::Size& size, const eng::Vec2& speed) {
    return createSized<SpriteParallaxSubLayer>(size, speed);
}

void SpriteParallaxSubLayer::clearPictures() {
    for (eng::Sprite* sprite : mPictures) sprite->removeFromParent();
    // The list holds plain pointers, and leaving the parent may free a sprite, so none may stay in
    // it.
    mPictures.clear();
}

eng::Sprite* SpriteParallaxSubLayer::addPicture(const std::string& picture, float scale, float y) {
    eng::Sprite* sprite = picture.empty() ? nullptr : eng::Sprite::create(picture);
    if (!sprite) return nullptr;
    // With the anchor at the bottom left, y is the lower edge, so heights can simply be added up
    // when stacking.
    sprite->setAnchorPoint(eng::Vec2{0.f, 0.f});
    sprite->setScale(scale);
    sprite->setPosition(0.f, y);
    addChild(sprite);
    mPictures.push_back(sprite);
    return sprite;
}

void SpriteParallaxSubLayer::setupParallax(const std::string& firstPicture, const std::string& repeatPicture,
                                           float scale) {
    clearPictures();
    const eng::Size first = scaledSize(firstPicture, scale);
    const eng::Size repeat = scaledSize(repeatPicture, scale);
    mStartHeight = first.height;
    defineSectionSize(repeat);
    const int n = sectionCountFor(repeat.height);
    ENG_LOGD("debug: numSection=%d", n);
    setContentSize(eng::Size{std::trunc(repeat.width), std::trunc(n * repeat.height + mStartHeight)});
    float y = 0.f;
    // y grows only when a sprite was really added, so a missing first picture leaves no hole below
    // the repeating ones.
    if (addPicture(firstPicture, scale, y)) y += first.height;
    for (int i = 0; i < n; ++i) {
        if (addPicture(repeatPicture, scale, y)) y += repeat.height;
    }
    centreHorizontally(repeat.width);
}

void SpriteParallaxSubLayer::setSpriteByName(const std::string& picture, float scale, float gap) {
    clearPictures();
    mStartHeight = 0.f;
    const eng::Size size = scaledSize(picture, scale);
    if (size.height <= 0.f) {
        ENG_LOGW("SpriteParallaxSubLayer: no picture %s", picture.c_str());
        return;
    }
    // The gap is not scaled and belongs to the section, so the wrap distance equals the spacing of
    // the copies: a scaled height of 120 with gap 80 puts them at 0, 200, 400.
    const eng::Size section{size.width, size.height + gap};
    defineSectionSize(section);
    const int n = sectionCountFor(section.height);
    for (int i = 0; i < n; ++i) addPicture(picture, scale, i * section.height);
    setContentSize(eng::Size{std::trunc(section.width), std::trunc(n * section.height)});
    centreHorizontally(section.width);
}

void SpriteParallaxSubLayer::setScrollY(float y) {
    const float d = y * mSpeedY;
    // Covers the stretch before the first wrap, and also keeps fmod below from dividing by a
    // section height of 0.
    if (d <= mStartHeight || mSectionSize.height <= 0.f) {
        setPositionY(-d + mOriginOffset.y);
        return;
    }
    // With a start height of 300 and sections of 200, d = 750 gives -300 - 50 = -350 before the
    // offset. At d = 700 the stack jumps from nearly -500 back to -300, exactly one section, so
    // the same picture stays in view.
    setPositionY(-mStartHeight - std::fmod(d - mStartHeight, mSectionSize.height) + mOriginOffset.y);
}

bool SpriteParallaxSubLayer::coversOpaquely(const eng::Rect& area) const {
    // A wrong yes would leave part of the screen unpainted, while a needless no costs only a fill,
    // so every doubtful case answers false.
    if (!isVisible() || getOpacity() != 255 || mPictures.empty()) return false;
    const eng::AffineTransform& layer = getNodeToParentTransform();
    // The pictures stack upward in the order they were added; the ones spanning the area's width
    // must leave no gap from its bottom to its top.
    constexpr float kSlack = 0.01f;
    float coveredTo = area.getMinY();
    for (const eng::Sprite* picture : mPictures) {
        const eng::Texture* texture = picture->getTexture();
        const eng::BlendFunc& blend = picture->getBlendFunc();
        const bool plainBlend =
            blend == eng::BlendFunc::ALPHA_PREMULTIPLIED || blend == eng::BlendFunc::DISABLE;
        if (!picture->isVisible() || picture->getOpacity() != 255 || !texture || !texture->isOpaque() ||
            !plainBlend || picture->getProgram() || picture->isTextureRectRotated())
            return false;
        const eng::AffineTransform t = layer.concat(picture->getNodeToParentTransform());
        if (t.b != 0.f || t.c != 0.f) return false;  // turned or skewed: not worth working out
        const eng::Rect r = t.apply(eng::Rect(eng::Vec2::ZERO, picture->getContentSize()));
        // A picture too narrow for the area is passed over, so its height counts as a gap unless
        // another one covers it.
        if (r.getMinX() > area.getMinX() + kSlack || r.getMaxX() < area.getMaxX() - kSlack) continue;
        // For an area from 0 to 480, pictures at -100 to 300 and 300 to 700 raise coveredTo to 300
        // and then 700, which is enough. Had the second begun at 310, coveredTo would stay at 300
        // and the answer be false.
        if (r.getMinY() <= coveredTo + kSlack) coveredTo = std::max(coveredTo, r.getMaxY());
    }
    return coveredTo >= area.getMaxY() - kSlack;
}

void SpriteParallaxSubLayer::setTintColor(const eng::Color3B& colour) {
    for (eng::Sprite* sprite : mPictures) sprite->setColor(colour);
}

void SpriteParallaxSubLayer::setOpacity(uint8_t opacity) {
    // The value goes to the sprites, not to the sub-layer's own opacity, so coversOpaquely has to
    // look at both.
    for (eng::Sprite* sprite : mPictures) sprite->setOpacity(opacity);
}
