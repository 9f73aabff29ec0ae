// A star, the game's currency ("item02.csb"): counts one star, or two when the dog's double-star
// chance triggers. The star magnet makes it fly to the dog.
#pragma once

#include "actors/Item.h"

class Star : public Item {
public:
    static constexpr const char* kModel = "item02.csb";
    static constexpr int kDefaultVelocity = 150;
    // The double-star badge shows this far above the star.
    static constexpr float kDoubleStarRise = 40.f;

    static Star* create();
    bool init() override;
    // While pulled by the magnet it homes on the dog's centre; otherwise it drifts like any item.
    void update(float dt) override;
    bool use() override;
    // Also not pulled by the magnet, at the default velocity.
    bool restoreAsLoaded() override;

    virtual bool getMoveToPlayer() const { return mMoveToPlayer; }
    virtual void setMoveToPlayer(bool move) { mMoveToPlayer = move; }
    virtual int getVelocity() const { return mVelocity; }
    virtual void setVelocity(int velocity) { mVelocity = velocity; }

    // r := randomBetween(1, 100); true when the dog's double-star rate, truncated, is at least r.
    static bool canTriggerDoubleStar();
    void showDoubleStarEffect();

    Star() : Item(Type::Star) {}

protected:
    bool mMoveToPlayer = false;
    int mVelocity = kDefaultVelocity;
};
