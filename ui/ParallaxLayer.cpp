/*
 * Fans one scroll position out to the sub-layers and keeps a per-frame update in step with the
 * layer's time on the scene. Scroll setters reach the sub-layers held at that moment. Two flags
 * carry the update's state: one says it is scheduled now, the other that onEnter owes it a start.
 */
#include "ui/ParallaxLayer.h"

#include "engine/core/Director.h"
#include "ui/ParallaxSubLayer.h"

namespace {

const eng::Color4B kGrey{128, 128, 128, 255};

}  // namespace

ParallaxLayer* ParallaxLayer::create(const eng::Color4B& color, const eng::Size& size) {
    return createWith<ParallaxLayer>(color, size);
}

ParallaxLayer* ParallaxLayer::create() {
    return create(kGrey, eng::Director::instance().getVisibleSize());
}

ParallaxLayer::~ParallaxLayer() = default;

bool ParallaxLayer::init(const eng::Color4B& color, const eng::Size& size) {
    mScrollY = 0.f;
    mScrollX = 0.f;
    mAutoScroll = 0.f;
    mSubLayers.clear();
    if (!initWithColor(color, size.width, size.height)) return false;
    // The layers keep their own opacity (a fade of the background is not a fade of its stars).
    setCascadeOpacityEnabled(false);
    setCascadeColorEnabled(false);
    return true;
}

// A sub-layer added after scrolling keeps its own position until the next scroll call reaches it.
void ParallaxLayer::addSubLayer(ParallaxSubLayer* sub) {
    if (!sub) return;
    mSubLayers.emplace_back(sub);
    addChild(sub);
}

void ParallaxLayer::setScrollY(float y) {
    mScrollY = y;
    for (auto& sub : mSubLayers) sub->setScrollY(y);
}

void ParallaxLayer::setScrollX(float x) {
    mScrollX = x;
    for (auto& sub : mSubLayers) sub->setScrollX(x);
}

void ParallaxLayer::setPosition(const eng::Vec2& p) {
    setScrollY(p.y);
}

void ParallaxLayer::setLayerPosition(const eng::Vec2& p) {
    // The qualified call is needed because this class's setPosition scrolls instead of moving.
    eng::LayerColor::setPosition(p);
}

void ParallaxLayer::setSelfUpdate(bool on) {
    // Off the scene the wish is only remembered, and onEnter turns it into a real schedule.
    if (!isRunning()) {
        mResumeUpdate = on;
        if (!on && mUpdateScheduled) {
            unscheduleUpdate();
            mUpdateScheduled = false;
        }
        return;
    }
    if (on == mUpdateScheduled) return;
    mUpdateScheduled = on;
    if (on)
        scheduleUpdate();
    else
        unscheduleUpdate();
}

void ParallaxLayer::onEnter() {
    eng::LayerColor::onEnter();
    // Cleared once read, so the next onExit decides afresh whether a restart is owed.
    const bool resume = mResumeUpdate;
    mResumeUpdate = false;
    if ((mAutoScroll > 0.f || resume) && !mUpdateScheduled) {
        scheduleUpdate();
        mUpdateScheduled = true;
    }
}

void ParallaxLayer::onExit() {
    if (mUpdateScheduled) {
        unscheduleUpdate();
        mUpdateScheduled = false;
        // A pushed screen covers it: the drift goes on when that screen closes.
        mResumeUpdate = true;
    }
    eng::LayerColor::onExit();
}
