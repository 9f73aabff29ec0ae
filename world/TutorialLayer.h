// The layer over the game world during the tutorial: it owns the step runner, advances through the
// step list, shows each step's animation, routes the player's touches to the running step (taps, and
// the slanted-line drag with its pending line) and reports the tutorial's progress to analytics. The
// world's tutorial state adds it, updates it every frame and removes it when it is done.
//
// A player who does nothing is shown the hint again: every few seconds of waiting the step's
// animation replays, and a tap step adds the tapping hand.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/nodes/LayerColor.h"
#include "world/RunInput.h"
#include "world/TutorialStep.h"

namespace eng {
class Event;
class EventListenerTouchOneByOne;
class Touch;
}  // namespace eng
class GameWorld;

class TutorialLayer : public eng::LayerColor {
public:
    static constexpr const char* kAnimationName = "active";
    static constexpr const char* kTapHintCsb = "tapAnime.csb";
    static constexpr const char* kTapHintAnimation = "tap";
    static constexpr const char* kTapHintName = "tutorialTapHint";
    // Seconds of waiting after which the hint is shown again.
    static constexpr float kHintRepeatTime = 4.f;
    // Animations keep at least this far from the screen's sides.
    static constexpr float kEdgeMargin = 4.f;

    static TutorialLayer* create(GameWorld* world = nullptr);
    bool init() override;

    // Back to the first step.
    void reset();
    void update(float dt) override;
    bool isDone() const { return mDone; }
    bool isWaitForPlayer() const;
    int getCurrentStep() const { return mCurrentStep; }
    TutorialStep* getTutorialStep() const { return mTutorialStep.get(); }
    float getElapsed() const { return mElapsed; }
    void setNextStep();

    // The world the tutorial plays in (the process-wide one unless given).
    GameWorld* getGameWorld() const;
    // An animation playing its "active" timeline in a loop or once (kept at its last frame), scaled
    // and placed on this layer; it becomes the current animation node.
    eng::Node* addLoopAnimation(const std::string& csb, const eng::Vec2& position, float scale);
    eng::Node* addOneTimeAnimation(const std::string& csb, const eng::Vec2& position, float scale,
                                   bool removeAtEnd, std::function<void()> callback);
    eng::Node* getCurrentAnimation() const { return mCurrentAnimation; }
    // How often the hint of the current step has been shown again.
    int getHintRepeats() const { return mHintRepeats; }
    bool isSlopeStarted() const { return mSlopeStarted; }

    void gaLogTutorialStep(int step);

    // Use create(): reference counted.
    explicit TutorialLayer(GameWorld* world) : mWorld(world) {}

    // The overlay's touch entry points (a replay plays its recorded touches into them).
    bool onTouchBegan(eng::Touch* touch, eng::Event* event);
    void onTouchMoved(eng::Touch* touch, eng::Event* event);
    void onTouchEnded(eng::Touch* touch, eng::Event* event);
    void onTouchCancelled(eng::Touch* touch, eng::Event* event);

protected:
    ~TutorialLayer() override;

    // A touch of the overlay is an input of the run.
    void recordTouch(RunInputType type, eng::Touch* touch);
    void setCurrentAnimation(eng::Node* node);
    // Scales and places an animation node on this layer as the current one; nullptr passes through.
    eng::Node* placeAnimation(eng::Node* node, const eng::Vec2& position, float scale);
    // A message's box on this layer at its full size (its parts pop up from small).
    eng::Rect messageBox(const eng::Node* node) const;
    // Moves a message that would cover the dog to just above it (below it near the top edge).
    void keepClearOfDog(eng::Node* node);
    // The tapping hand at the current message's lower edge, clear of the dog, whole above the
    // energy bar.
    void placeTapHint(eng::Node* hand);
    // The dog's extent on this layer (its picture, a dog-sized square at least); false without one.
    bool dogBox(float& left, float& right, float* bottom = nullptr, float* top = nullptr) const;
    void repeatHint();

    eng::Node* mCurrentAnimation = nullptr;  // a child while shown
    bool mDone = false;
    int mCurrentStep = 0;
    float mElapsed = 0.f;
    eng::RefPtr<TutorialStep> mTutorialStep;
    bool mSlopeStarted = false;
    bool mSlopeReversed = false;  // the drag began in the end area
    float mWaitTime = 0.f;        // seconds the running step has waited without a touch
    int mHintRepeats = 0;
    GameWorld* mWorld = nullptr;  // not owned
};
