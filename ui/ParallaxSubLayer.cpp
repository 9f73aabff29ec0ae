/*
 * Turns the background's scroll into this layer's position, measured from the origin offset.
 * Vertically the shift wraps at the section height.
 */
#include "ui/ParallaxSubLayer.h"

#include <cmath>

ParallaxSubLayer* ParallaxSubLayer::create(const eng::Size& size, const eng::Vec2& speed) {
    return createSized<ParallaxSubLayer>(size, speed);
}

bool ParallaxSubLayer::init(const eng::Size& size, const eng::Vec2& speed) {
    mLayerSize = size;
    mSpeedX = speed.x;
    mSpeedY = speed.y;
    setInfiniteSetting(true, true);
    if (!initWithColor(eng::Color4B{0, 0, 0, 0}, size.width, size.height)) return false;
    // A transparent container: what it holds keeps its own opacity.
    setCascadeOpacityEnabled(false);
    setCascadeColorEnabled(false);
    return true;
}

void ParallaxSubLayer::setScrollX(float x) {
    setPositionX(-x * mSpeedX + mOriginOffset.x);
}

// With speed 0.5, section height 100 and y = 250, d is 125 and repeat 100, so the layer sits 25
// below its origin.
void ParallaxSubLayer::setScrollY(float y) {
    const float d = y * mSpeedY;
    const float section = mSectionSize.height;
    const float repeat = section > 0.f ? std::floor(d / section) * section : 0.f;
    setPositionY(repeat - d + mOriginOffset.y);
}

// A section of 100 in a layer 250 high gives 3 + 1 = 4 copies.
int ParallaxSubLayer::sectionCountFor(float sectionHeight) const {
    if (sectionHeight <= 0.f) return 1;
    return static_cast<int>((sectionHeight + mLayerSize.height) / sectionHeight) + 1;
}

void ParallaxSubLayer::centreHorizontally(float width) {
    // The fraction of the width is dropped before centring.
    const float x = (mLayerSize.width - std::trunc(width)) * 0.5f;
    setPositionX(x);
    mOriginOffset = eng::Vec2{x, 0.f};
}
