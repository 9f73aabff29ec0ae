/*
 * Stores picture names and an object number, builds five sub-layers from them on the first
 * onEnter, and from then on only moves those sub-layers through the scroll position. With drifting
 * on, update adds up the distance and hands it to setScrollY; otherwise the position comes from
 * outside. The background sub-layer is remembered separately, because draw asks it whether the
 * colour fill can be skipped and setBackgroundTint colours it alone.
 */
#include "ui/SpaceParallaxLayer.h"

#include <cstdio>

#include "engine/core/Director.h"
#include "ui/CsbParallaxSubLayer.h"
#include "ui/SpriteParallaxSubLayer.h"

namespace {

const eng::Color3B kStarTint{255, 230, 90};

}  // namespace

SpaceParallaxLayer* SpaceParallaxLayer::create() {
    return createWith<SpaceParallaxLayer>(eng::Color4B{0, 0, 0, 255},
                                          eng::Director::instance().getVisibleSize());
}

SpaceParallaxLayer* SpaceParallaxLayer::addDrifting(eng::Node* parent, float speed) {
    if (!parent) return nullptr;
    SpaceParallaxLayer* layer = create();
    if (!layer) return nullptr;
    // init puts mSpeed back to kDefaultSpeed, so the wanted speed has to be set after creation.
    layer->setSpeed(speed);
    layer->setDrifting(true);
    parent->addChild(layer, -1);
    return layer;
}

bool SpaceParallaxLayer::init(const eng::Color4B& color, const eng::Size& size) {
    if (!ParallaxLayer::init(color, size)) return false;
    setBackground("BGMain.png", "BGMain.png", 1);
    mScrollTotal = 0.f;
    mSpeed = kDefaultSpeed;
    mBackgroundLayer = nullptr;
    return true;
}

void SpaceParallaxLayer::setBackground(const std::string& bg1, const std::string& bg2, int spaceObjectID) {
    mBg1 = std::string(kBackgroundFolder) + "/" + bg1;
    mBg2 = std::string(kBackgroundFolder) + "/" + bg2;
    mSpaceObjectID = spaceObjectID;
}

void SpaceParallaxLayer::onEnter() {
    ParallaxLayer::onEnter();
    // A layer can enter a scene more than once; the flag keeps a second entry from adding another
    // set of sub-layers.
    if (!mSetUp) {
        mSetUp = true;
        setupLayers();
    }
}

void SpaceParallaxLayer::draw(eng::Renderer& renderer, const eng::AffineTransform& transform, uint8_t opacity,
                              const eng::Color3B& color) {
    // The opaque background usually covers the whole layer: filling it first would only cost a
    // screen of pixels that are drawn over at once.
    if (mBackgroundLayer && mBackgroundLayer->coversOpaquely(eng::Rect(eng::Vec2::ZERO, getContentSize())))
        return;
    ParallaxLayer::draw(renderer, transform, opacity, color);
}

void SpaceParallaxLayer::setDrifting(bool on) {
    // Starts from the present position, but only when no update is running, so a repeated call
    // does not disturb the total. Scrolled from outside to 500, at speed 80 a first tick of 0.1 s
    // gives 508; a total left at 0 would jump back to 8.
    if (on && !mUpdateScheduled) mScrollTotal = mScrollY;
    setSelfUpdate(on);
}

void SpaceParallaxLayer::update(float dt) {
    mScrollTotal += dt * mSpeed;
    setScrollY(mScrollTotal);
}

void SpaceParallaxLayer::setupLayers() {
    const eng::Size size = getContentSize();
    const float s = getScale();

    // The second number is the vertical factor: a scroll of 1000 moves this picture 10 points, but
    // the last star field, at 0.35, 350 points.
    if (auto* background = SpriteParallaxSubLayer::create(size, eng::Vec2{0.f, 0.01f})) {
        background->setupParallax(mBg1, mBg2, s);
        addSubLayer(background);
        mBackgroundLayer = background;
    }
    if (auto* objects = CsbParallaxSubLayer::create(size, eng::Vec2{0.f, 0.1f})) {
        char name[64];
        std::snprintf(name, sizeof name, "Space/SpaceObjectsLayer_%d.csb", mSpaceObjectID);
        objects->setupCsbByName(name);
        addSubLayer(objects);
    }
    if (auto* stars = SpriteParallaxSubLayer::create(size, eng::Vec2{0.f, 0.1f})) {
        stars->setSpriteByName("scene_bg_star1.png", s * 0.5f, 80.f);
        addSubLayer(stars);
    }
    if (auto* stars = SpriteParallaxSubLayer::create(size, eng::Vec2{0.02f, 0.2f})) {
        stars->setSpriteByName("scene_bg_star2.png", s * 0.52f, 200.f);
        stars->setTintColor(kStarTint);
        addSubLayer(stars);
    }
    if (auto* stars = SpriteParallaxSubLayer::create(size, eng::Vec2{0.05f, 0.35f})) {
        stars->setSpriteByName("scene_bg_star3.png", s * 0.55f, 200.f);
        addSubLayer(stars);
    }
    // Where the background stood before the layers existed.
    setScrollY(mScrollY);
    setScrollX(mScrollX);
}

void SpaceParallaxLayer::setBackgroundTint(const eng::Color3B& colour) {
    // Before setupLayers has run there is no background to colour, and the tint is not kept for
    // later.
    if (mBackgroundLayer) mBackgroundLayer->setTintColor(colour);
}
