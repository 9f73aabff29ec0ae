// A homing missile fired by the missile effect ("missile.csb", scale 0.6): it flies at its target
// enemy, speeding up, turns to face it, and on contact explodes and knocks the enemy upward. It is
// removed once it has hit or left the screen; the dog never collects it.
#pragma once

#include "actors/Item.h"
#include "engine/core/Ref.h"

class Enemy;

class Missile : public Item {
public:
    static constexpr const char* kModel = "missile.csb";
    static constexpr float kScale = 0.6f;
    static constexpr float kDefaultVelocity = 200.f;
    static constexpr float kDefaultAcceler = 250.f;
    // The knock-back is this many times the missile's speed.
    static constexpr float kKnockFactor = 1.5f;
    // The box tested for being on screen, at the missile's bounding-box origin.
    static constexpr float kVisibleBox = 10.f;

    static Missile* create();
    bool init() override;
    // Homes on the target; removes itself from the model layer once it should go.
    void update(float dt) override;
    // Never collected.
    bool use() override { return false; }

    virtual Enemy* getTargetEnemy() const;
    // Retains the new target, releases the old one.
    virtual void setTargetEnemy(Enemy* enemy);
    virtual float getVelocity() const { return mVelocity; }
    virtual void setVelocity(float velocity) { mVelocity = velocity; }
    virtual float getAcceler() const { return mAcceler; }
    virtual void setAcceler(float acceler) { mAcceler = acceler; }

    // The explosion and the knock-back (always upward).
    void handleCollision();
    // Hit, or off the screen.
    bool shouldRemove() const;
    bool hasHit() const { return mHit; }

    Missile();

protected:
    ~Missile() override;

    eng::RefPtr<Enemy> mTargetEnemy;
    float mVelocity = kDefaultVelocity;
    float mAcceler = kDefaultAcceler;
    bool mHit = false;
};
