// The states of a run: new game, tutorial, running, pause (resumes through a 3-2-1-Go countdown) and
// game over (dying animation, then the continue offer or the end of the run). The game world keeps one
// object of each for the process and drives the current one every frame; an exit that returns false
// makes the requested state wait until isEnd() becomes true.
#pragma once

#include "engine/core/Ref.h"
#include "world/GameWorldUI.h"

namespace eng {
class Label;
class Node;
}  // namespace eng
class GameWorld;
class TutorialLayer;
enum class GameWorldEvent : int;

// Revives allowed in one run.
constexpr int kMaxReviveCount = 4;

class StateLogic : public eng::Ref {
public:
    ~StateLogic() override = default;

    virtual void enterState() {}
    virtual void update(float dt) {}
    // true: the world switches at once; false: the requested state waits for isEnd().
    virtual bool exitState() { return true; }

    void setGameWorld(GameWorld* world) { mGameWorld = world; }
    GameWorld* getGameWorld() const { return mGameWorld; }
    bool isEnd() const { return mIsEnd; }
    // Forwards to the world when it is set.
    void sendEvent(GameWorldEvent event, float value);
    // The world's game screen, or null.
    GameWorldUI* getUILayer() const;

protected:
    StateLogic() = default;

    GameWorld* mGameWorld = nullptr;  // not owned
    bool mIsEnd = true;
};

// Resets the world for a new run, then hands over to Running on its first update.
class StateLogicNewGame : public StateLogic {
public:
    static StateLogicNewGame* create();
    void enterState() override;
    void update(float dt) override;
    bool exitState() override { return true; }
};

// The run itself: map supply, speed-ups, movement, distance, energy, camera, collisions.
class StateLogicRunning : public StateLogic {
public:
    static StateLogicRunning* create();
    void enterState() override;
    void update(float dt) override;
    bool exitState() override { return true; }
};

// The world frozen behind the pause dialog; leaving it counts down "3", "2", "1", "Go".
class StateLogicPause : public StateLogic {
public:
    static constexpr const char* kCountDownFont = "Caviar_Dreams_Bold.ttf";
    static constexpr float kCountDownFontSize = 80.f;
    // The dark disc behind the number (in the label's own units: it is drawn at half scale).
    static constexpr const char* kCountDownBackingName = "countDownBacking";
    static constexpr float kCountDownBackingRadius = 72.f;
    static constexpr float kFadeInTime = 0.1f;
    static constexpr float kHoldTime = 0.5f;
    static constexpr float kFadeOutTime = 0.3f;

    static StateLogicPause* create();
    ~StateLogicPause() override;
    void enterState() override;
    void update(float dt) override {}
    // Starts the countdown and returns false: Running stays pending until it has ended.
    bool exitState() override;

    eng::Label* getCountDownLabel() const { return mCountDownLabel; }
    // Centres the countdown on the visible screen (again after a resize).
    void placeCountDown();
    int getCountDown() const { return mCountDown; }
    // Drops a countdown under way and shows the pause dialog again (the game left during it).
    void stopCountDown();

protected:
    void showCountDown();
    void endCountDown();

    eng::Label* mCountDownLabel = nullptr;  // retained while the countdown runs
    int mCountDown = 0;
};

// The first run of a player: the tutorial overlay drives a scripted map; the dog cannot be lost.
class StateLogicTutorial : public StateLogic {
public:
    // The step whose slanted line holds the world still.
    static constexpr int kSlopeStepIndex = 2;
    // Above the map, the models and the effects.
    static constexpr int kTutorialLayerZOrder = 50;

    static StateLogicTutorial* create();
    ~StateLogicTutorial() override;
    void enterState() override;
    void update(float dt) override;
    bool exitState() override;

    // The overlay of the tutorial under way (retained from the state's entry to its exit).
    TutorialLayer* getTutorialLayer() const { return mTutorialLayer; }

protected:
    TutorialLayer* mTutorialLayer = nullptr;
};

// The dog was hurt: it spins and rises for 1.5 s, then the continue offer comes once (or the run
// ends when the revives are used up).
class StateLogicGameOver : public StateLogic {
public:
    static constexpr float kAnimationTime = 1.5f;

    static StateLogicGameOver* create();
    void enterState() override;
    void update(float dt) override;
    bool exitState() override { return true; }

    float getGameOverAnimationTime() const { return mGameOverAnimationTime; }
    bool isAnimationDone() const { return mAnimationDone; }

protected:
    void onAnimationEnd();
    void showContinueOffer();
    void handleContinueOption(GameContinueOption option);
    void revive();
    void endGame();

    float mGameOverAnimationTime = 0.f;
    bool mAnimationDone = false;
};
