// Runs one tutorial step: waits for its start condition, shows its animation or dialog, and ends on
// its end condition (a tap, a slanted line into the target area, or a time-out). The tutorial layer
// keeps one runner and hands it each step in turn.
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "progression/TutorialData.h"

namespace eng {
class Node;
}
class GameWorld;
class TutorialLayer;

class TutorialStep : public eng::Ref {
public:
    enum class State : int {
        StepNotStart = 0,
        StepStarted = 1,
        StepDone = 2,
    };
    // A tap ends a tapAnywhere step only this long after the step started.
    static constexpr float kMinTapTime = 0.5f;
    // The animations of the tutorial layer are drawn at this scale.
    static constexpr float kAnimationScale = 0.5f;
    // A dog-placed animation sits this far above the dog.
    static constexpr float kPlayerOffsetY = 35.f;

    static TutorialStep* create();
    ~TutorialStep() override;

    virtual TutorialData* getData() const { return mData; }
    virtual void setData(TutorialData* data);
    virtual TutorialLayer* getUILayer() const { return mUILayer; }
    virtual void setUILayer(TutorialLayer* layer) { mUILayer = layer; }

    void reset() { mState = State::StepNotStart; }
    // The state machine; true once the step is done.
    bool update(float dt);
    void setState(State state);
    State getState() const { return mState; }
    bool canStart() const;
    bool isWaitForPlayer() const;
    bool isDone() const { return mState == State::StepDone; }
    float getElapsed() const { return mElapsed; }

    // A released touch, in screen coordinates. `reversedDrag`: the drag of a slanted line began in the
    // end area, so a release in the start area completes it too.
    void handleInput(const eng::Vec2& touchPoint, bool reversedDrag = false);
    // The horizontal line of a time-out step: dropped at the touch when it lies in hitArea.
    void handleDropLine(const eng::Vec2& touchPoint);
    // Whether a drag beginning here starts the slanted line (inside either area, map coordinates
    // of the screen point); `reversed` tells it began in the end area.
    bool canSlopeLineStart(const eng::Vec2& touchPoint, bool* reversed = nullptr) const;
    // Whether a drag released here completes the slanted line: inside the area it was not started in.
    bool shouldAcceptSlopeLineDrop(const eng::Vec2& touchPoint, bool reversed = false) const;
    // The start area of the slanted line (map coordinates).
    eng::Rect getSlopeLineHitArea() const;
    // The middle of the start area (or of the end area for a reversed drag), in screen coordinates.
    eng::Vec2 getSlopeLineMidPoint(bool reversed = false) const;

    // A node shown for this step only: removed when the step ends.
    void addExtraDisplayNode(eng::Node* node);

protected:
    TutorialStep() = default;

    void changeToStart();
    void changeToDone();
    void showTutorial();
    // The animation's place on the screen by the step's position type.
    eng::Vec2 getDisplayPoint() const;
    // The world the step plays in (the layer's).
    GameWorld* world() const;
    float cameraY() const;
    eng::Vec2 toMapPoint(const eng::Vec2& screenPoint) const;
    // Draws the step's slanted line between the middles of its two areas.
    void drawSlopeLine();

    TutorialData* mData = nullptr;      // retained
    TutorialLayer* mUILayer = nullptr;  // not owned: the layer owns this runner
    State mState = State::StepNotStart;
    std::vector<eng::Node*> mExtraDisplayNodes;  // retained until the step ends
    float mElapsed = 0.f;
};
