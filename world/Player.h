// The dog: a MovableModel that climbs upward, owns the run's drawing energy, counts the stars it
// picked up, carries at most one item effect (its suit's capsule), decides what touching an enemy
// does to it, and plays its dying and reviving animations. The model layer creates a fresh one for
// every run; the game world reaches it through the model layer.
#pragma once

#include <string>

#include "world/MovableModel.h"

// The dog holds at most one item effect (actors/ItemEffect.h), as a child node.
class ItemEffect;

class Player : public MovableModel {
public:
    static constexpr float kDefaultSpeed = 130.f;
    static constexpr int kDyingSpinTag = 777;
    static constexpr int kDyingRiseTag = 778;
    static constexpr float kDyingRiseTime = 1.5f;
    static constexpr int kItemEffectZOrder = 1000;

    static Player* create();
    // Scale 0.4, speeds 130, direction Up, then reset() and a full energy bar.
    bool init() override;
    // Start of every run: counters, direction, speed, effect status and item effect cleared,
    // mastery attributes applied, the selected dog's look loaded, climbing.
    void reset() override;
    // The attached item effect's update, then the movement.
    void update(float dt) override;

    virtual int getCollectCoin() const { return mCollectCoin; }
    virtual void setCollectCoin(int coins) { mCollectCoin = coins; }
    virtual float getPlayerEnergy() const { return mPlayerEnergy; }
    virtual void setPlayerEnergy(float energy) { mPlayerEnergy = energy; }
    virtual float getTotalEnergy() const { return mTotalEnergy; }
    virtual void setTotalEnergy(float energy) { mTotalEnergy = energy; }
    virtual float getConsumeRate() const { return mConsumeRate; }
    virtual void setConsumeRate(float rate) { mConsumeRate = rate; }
    virtual float getRegenerateRate() const { return mRegenerateRate; }
    virtual void setRegenerateRate(float rate) { mRegenerateRate = rate; }
    virtual float getDoubleStarRate() const { return mDoubleStarRate; }
    virtual void setDoubleStarRate(float rate) { mDoubleStarRate = rate; }
    virtual int getNumberOfCapsuleUsed() const { return mNumberOfCapsuleUsed; }
    virtual void setNumberOfCapsuleUsed(int count) { mNumberOfCapsuleUsed = count; }
    virtual eng::Vec2 getDeathPosition() const { return mDeathPosition; }
    virtual void setDeathPosition(const eng::Vec2& position) { mDeathPosition = position; }

    // --- energy
    // Energy := total.
    void resetPlayerEnergy();
    // Energy -= x, not below 0; true when it would have gone below 0 (not enough energy).
    bool deductPlayerEnergy(float x);
    // Pays one line: shows the deduction number and deducts the line cost.
    void consumeEnergyByLine();
    // Only below the total: energy := min(energy + x, total).
    void addPlayerEnergy(float x);
    // false when already full; otherwise regains dt x rate and returns true.
    bool regenerateEnergy(float dt);

    // --- stars and distance
    void addCoin(int count);
    // Metres climbed: y / 100.
    float getTravelDistance() const;
    // Speed-up schedule: both speeds += n.
    void increaseSpeed(float n);

    // --- item effect slot
    ItemEffect* getItemEffect() const { return mItemEffect; }
    void attachItemEffect(ItemEffect* effect);
    void detachItemEffect(ItemEffect* effect);
    // Detaches the attached effect (if any) and disables the capsule button.
    void resetItemEffect();
    // Attaches the selected suit's passive effect, if it has one (run start, revive).
    void setupDefaultItemEffect();
    // The capsule button: activates the attached effect.
    void activateCapsule();

    // --- enemies, dying, reviving
    // Touching an enemy; true when the dog is hurt (neither invulnerable nor shielded).
    bool hitBy(MovableModel* model);
    // Spins once (0.7 s) and rises 70 points toward the centre over 1.5 s, playing "die".
    void showDyingAnimation();
    // Back to where it died, upright and climbing.
    void stopDyingAnimation();
    // The post-revive blink (4 s), during which the dog cannot be hit.
    void setReviving();
    bool isReviving() const { return mReviving; }

    // Debug text of the energy attributes, the effect status and the item effect.
    std::string infoAttribute() const;

    Player();

protected:
    ~Player() override;

    int mCollectCoin = 0;
    float mPlayerEnergy = 0.f;
    float mTotalEnergy = 0.f;
    float mConsumeRate = 0.f;
    float mRegenerateRate = 0.f;
    float mDoubleStarRate = 0.f;
    int mNumberOfCapsuleUsed = 0;
    eng::Vec2 mDeathPosition;
    bool mReviving = false;
    // Kept alive as a child node of the dog.
    ItemEffect* mItemEffect = nullptr;
};
