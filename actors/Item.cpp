// The item base: model set-up, use and consume, drift, cleanup below the camera.
#include "actors/Item.h"

#include <cstdio>

#include "engine/actions/Actions.h"
#include "engine/core/Log.h"
#include "world/GameWorld.h"

bool Item::init() {
    if (!GameModel::init()) {
        ENG_LOGE("Item: fail to create");
        return false;
    }
    return true;
}

void Item::update(float dt) {
    // An item at rest skips setPosition altogether; at speed (0, -100) a step of 0.5 moves it down
    // 50 units.
    if (mSpeed.x != 0.f || mSpeed.y != 0.f) setPosition(getPosition() + mSpeed * dt);
}

void Item::setup(const std::string& csbName) {
    GameModel::setup(csbName, Action::Idle);
    setAnimationEndCallFunc(Action::Consume, [this] { useEnd(); });
}

bool Item::use() {
    // A touch during the consume animation stops here, because useStart has set mUsed. An override
    // of useStart must still set it, or each further touch would restart the animation.
    if (mUsed) return false;
    useStart();
    setAction(Action::Consume);
    return true;
}

void Item::useEnd() {
    ENG_LOGD("Item:useEnd: is called");
    // The model layer may hold the last reference elsewhere; keep this alive until the call ends.
    eng::RefPtr<Item> keep(this);
    removeFromParent();
}

std::string Item::toString() const {
    char text[96];
    std::snprintf(text, sizeof text, "pos:(%.2f, %.2f) type=%d", static_cast<double>(getPositionX()),
                  static_cast<double>(getPositionY()), static_cast<int>(mType));
    return text;
}

bool Item::restoreAsLoaded() {
    // The base goes first: if it refuses, the used flag and speed stay as they were.
    if (!GameModel::restoreAsLoaded()) return false;
    mUsed = false;
    mSpeed = eng::Vec2::ZERO;
    return true;
}

bool Item::isCollide(const eng::Node* model) const {
    return model && getBoundingBox().intersectsRect(model->getBoundingBox());
}

bool Item::shouldBeCleanUp() const {
    // The test is strict: with the camera at 1000, an item at 800 stays and one at 799 goes.
    return getPositionY() < GameWorld::instance()->getCameraY() - kCleanupDepth;
}

void Item::fadeOut() {
    // Fade and rise run side by side for the same 0.5 s, so useEnd follows when both are done.
    runAction(
        eng::Sequence::create(eng::Spawn::create(eng::FadeOut::create(kFadeOutTime),
                                                 eng::MoveBy::create(kFadeOutTime, {0.f, kFadeOutRise})),
                              endUseAction()));
}

eng::FiniteTimeAction* Item::endUseAction() {
    // The lambda holds a bare pointer, so the item must outlive the action.
    return eng::CallFunc::create([this] { useEnd(); });
}
