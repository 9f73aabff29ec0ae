// Items: the things on the map that the dog collects (stars, energy potions, capsules, coins) or
// that act on their own (missiles). The generator or an effect places them on the model layer,
// which updates them, calls use() when the dog touches one and cleans up those 200 units below the
// camera. A used item plays its consume animation and then removes itself.
#pragma once

#include <string>

#include "actors/GameModel.h"

namespace eng {
class FiniteTimeAction;
}

class Item : public GameModel {
public:
    enum class Type : int {
        Coin = 0,
        Star = 1,
        EnergyPotion = 2,
        Missile = 3,
        Capsule = 4,
    };
    // How far below the camera an item is let go.
    static constexpr float kCleanupDepth = 200.f;
    static constexpr float kFadeOutTime = 0.5f;
    static constexpr float kFadeOutRise = 50.f;

    bool init() override;
    Item* asItem() override { return this; }
    // position += speed x dt while the speed is not zero.
    void update(float dt) override;

    virtual eng::Vec2 getSpeed() const { return mSpeed; }
    virtual void setSpeed(const eng::Vec2& speed) { mSpeed = speed; }
    // Loads the model with the idle action; the end of its consume animation runs useEnd.
    virtual void setup(const std::string& csbName);
    using GameModel::setup;
    // false when already used; otherwise marks it used, plays the consume animation, true.
    virtual bool use();
    virtual void useStart() { mUsed = true; }
    // Takes the item off its parent.
    virtual void useEnd();
    // "pos:(x, y) type=n".
    virtual std::string toString() const;
    // Also not used and standing still.
    bool restoreAsLoaded() override;

    Type getType() const { return mType; }
    bool isUsed() const { return mUsed; }
    bool isCollide(const eng::Node* model) const;
    // Fallen more than 200 units below the camera.
    bool shouldBeCleanUp() const;
    // Fades out over 0.5 s while rising 50 units, then useEnd.
    void fadeOut();
    // An action that calls useEnd.
    eng::FiniteTimeAction* endUseAction();

protected:
    explicit Item(Type type) : mType(type) {}
    ~Item() override = default;

    eng::Vec2 mSpeed;
    Type mType;
    bool mUsed = false;
};
