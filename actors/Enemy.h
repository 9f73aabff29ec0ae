// An enemy: a movable model that waits unseen or idle until its activation condition holds, may
// announce itself with an alert (on the model or as a caution sign at the screen's edge), then
// moves by its behaviour until it leaves the play area (InActive) or is knocked away (BeHit).
// Created by EnemyFactory; lives in the model layer, which updates it every frame and removes it
// once inactive.
#pragma once

#include <string>

#include "actors/EnemyBehaviour.h"
#include "actors/EnemyData.h"
#include "engine/core/Ref.h"
#include "world/MovableModel.h"

class Enemy : public MovableModel {
public:
    enum class State : int {
        None = 0,      // just created: hidden, not collidable
        Idle = 1,      // shown, waiting
        Active = 2,    // moving
        InActive = 3,  // gone: hidden, no longer updated
        BeHit = 4,     // knocked away, spinning
    };

    static constexpr int kMaxResID = 13;
    static constexpr const char* kAlertCsb = "ui_alert.csb";
    static constexpr const char* kAlertAnimation = "active";
    static constexpr float kAlertScale = 2.f;
    static constexpr float kBeHitOpacity = 100.f;
    static constexpr float kBeHitSpinPerSecond = 360.f;
    static constexpr int kBeHitSpinTag = 4401;

    static Enemy* create();
    // Scale 0.52, speeds 0, default direction and direction Down, state None, hidden.
    bool init() override;
    Enemy* asEnemy() override { return this; }
    void update(float dt) override;

    virtual State getState() const { return mState; }
    virtual void setState(State state) { mState = state; }
    virtual int getObjectID() const { return mObjectID; }
    virtual void setObjectID(int id) { mObjectID = id; }
    virtual EnemyBehaviour* getBehaviour() const { return mBehaviour.get(); }
    // Retains the new behaviour, releases the old one.
    virtual void setBehaviour(EnemyBehaviour* behaviour);
    virtual bool getSoundPlayed() const { return mSoundPlayed; }
    virtual void setSoundPlayed(bool played) { mSoundPlayed = played; }
    virtual int getResID() const { return mResID; }
    virtual void setResID(int res) { mResID = res; }
    virtual bool getMoving() const { return mMoving; }
    virtual void setMoving(bool moving) { mMoving = moving; }
    std::string toString() const override;
    // The movable model's speed, times the slow factor under Slow, (0, 0) under TimeStop.
    eng::Vec2 getFinalSpeed() const override;

    // Resource above 13 becomes 13; loads "monster%02d.csb" with the idle action.
    void setResource(int res);
    // The model file of a resource ID ("monster01.csb" ...), IDs above kMaxResID clamped to it.
    static std::string modelNameForResource(int res);
    // Speeds from the behaviour and the starting directions.
    void setupAttribute();
    // Without horizontal speed: faces the visible screen's centre.
    void updateSetDefaultDir();
    // Right for positive, Left for negative horizontal speed; without one it alternates over the
    // whole process, starting with Right.
    Dir getDefaultXDir() const;

    void changeState(State state);
    void changeToIdle();
    // Waits while an alert runs; otherwise shows the alert of its type (or none) and then starts.
    void changeToActive();
    void startActive();
    void changeToInActive();
    void changeToBeHit();
    // Knocked away with velocity (plus a small random spread when scatter); counts as a kill.
    void beHit(const eng::Vec2& velocity, bool scatter);

    bool isCollidable() const { return mState == State::Idle || mState == State::Active; }
    bool isActive() const { return isCollidable(); }
    bool isInActive() const { return mState == State::InActive; }
    AlertType getAlertType() const;
    // The monster ID of the catalogue entry; 0 without one.
    int getDataType() const;
    bool isAlertShown() const { return mAlertShown; }
    bool wasVisible() const { return mWasVisible; }
    bool isModelReady() const { return mModelReady; }

    // The direction alternation of getDefaultXDir starts over (tests).
    static void resetDefaultXDirToggle();

    // Out of every scene, made again as init() and setResource() left it (GameModel's restore,
    // then hidden, state None, speeds 0, facing and heading down, no segment, no effect status,
    // no object ID); the model resource and the behaviour object are kept for the factory to
    // reuse. An effect status icon is taken off first. False, and the enemy is let go, where the
    // look cannot be restored.
    bool restoreAsLoaded() override;
    // Builds the model alert's look now (kept off the enemy until it shows); false when it
    // cannot be built.
    bool buildModelAlert();

    Enemy() = default;

protected:
    ~Enemy() override;
    void onAlertEnded();
    // The wake-up animation on the enemy (kAlertCsb), built at its first show and kept for the
    // next: false when it cannot be built.
    bool showModelAlert();
    void onModelAlertEnded();
    // The state a new enemy starts in: no speed, facing and heading down, no segment, hidden.
    void startAsNew();

    State mState = State::None;
    int mObjectID = 0;
    eng::RefPtr<EnemyBehaviour> mBehaviour;
    bool mSoundPlayed = false;
    int mResID = 0;
    bool mMoving = false;
    bool mWasVisible = false;
    bool mModelReady = false;
    bool mAlertShown = false;
    // The model alert's look and timeline: on the enemy while it plays, kept off it afterwards.
    eng::RefPtr<eng::Node> mAlertNode;
    eng::RefPtr<eng::Timeline> mAlertTimeline;
};
