// Actions made of other actions: Sequence, Spawn, Repeat, RepeatForever, Speed, TargetedAction.
//
// Exact stepping: compounds keep their clock in double-precision seconds and hand each part the
// time since that part started. A part ends on the step where its end time is reached (within the
// 1e-6 s tolerance of the timing rule in Action.h); the next part starts on the same step with the
// time left over, so no frame is lost or gained between parts. An instant part runs exactly once,
// on the step where its start time is reached; however large a step is, every part it passes is
// finished in order and every callback in that span runs once, in time order (across the parallel
// parts of a spawn too). A callback that stops or restarts the running action (or removes its
// node) ends the step there: nothing after it runs.
//
// Parts are driven by progress (update), never by step: a custom action that times itself in
// step() runs on its own, not as a part. Each create() returns an autoreleased action; clone() and
// reverse() do too. Null parts are logged and left out.
#pragma once

#include <vector>

#include "engine/actions/Action.h"
#include "engine/core/Ref.h"
#include "engine/nodes/Node.h"

namespace eng {

// The tolerance of the timing rule (Action.h): a time within it of an end counts as reached.
inline constexpr double kActionTimeTolerance = 1e-6;

// The base of compounds driven by time rather than by progress.
class CompoundAction : public ActionInterval {
public:
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    // Progress from a parent that only knows progress (an ease): t >= 1 finishes.
    void update(float t) override;
    // Advances to `time` seconds since start; time at or past the duration finishes every part.
    virtual void updateTime(double time) = 0;
    // The first time after `after` (later by more than the tolerance) at which a part inside ends
    // or starts; infinity when none is left. Lets a spawn run its parallel parts' callbacks in
    // time order however large the step.
    virtual double nextEventTime(double after) const = 0;

    // What a compound keeps about each part, found once when it is built (no casts per frame).
    struct PartInfo {
        FiniteTimeAction* action = nullptr;
        CompoundAction* compound = nullptr;  // the part itself when it is a compound
        double duration = 0;
    };
    static PartInfo describe(FiniteTimeAction* part);
    // Drives a part to `localTime` seconds after it started, without finishing it.
    static void drivePart(const PartInfo& part, double localTime);
    static void drivePart(FiniteTimeAction* part, double localTime) { drivePart(describe(part), localTime); }
    static double nextEventOf(const PartInfo& part, double after);
    // A part's duration; the exact double one for compounds.
    static double durationOf(const FiniteTimeAction* part);
    static double nextEventOf(const FiniteTimeAction* part, double after);
    // Whether a part may run callbacks that nextEventOf cannot see (a compound under an ease).
    static bool hidesEvents(const FiniteTimeAction* part);

protected:
    void setTotal(double total);
    bool isFinalTime(double time) const;

    double mTotal = 0;  // the duration, kept in double so long compounds stay exact
    // Changes whenever the action is started or stopped: a loop that sees it change after
    // calling into a part returns at once, because a callback stopped or restarted us.
    unsigned mRun = 0;
    bool mHiddenEvents = false;  // some part hides its events (see hidesEvents)
};

class Sequence : public CompoundAction {
public:
    static Sequence* create(const std::vector<FiniteTimeAction*>& parts) {
        return make(parts.data(), parts.size());
    }
    template <class... More>
    static Sequence* create(FiniteTimeAction* first, More... more) {
        FiniteTimeAction* const parts[] = {first, more...};  // on the stack: no list to allocate
        return make(parts, sizeof...(More) + 1);
    }
    Sequence* clone() const override;
    // The parts reversed, in reverse order; nullptr when a part has no reverse.
    Sequence* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void updateTime(double time) override;
    double nextEventTime(double after) const override;
    size_t getPartCount() const { return mParts.size(); }

protected:
    Sequence() = default;
    static Sequence* make(FiniteTimeAction* const* parts, size_t count);
    RefVector<FiniteTimeAction*> mParts;
    std::vector<PartInfo> mInfo;
    std::vector<double> mEnds;  // end time of each part since the sequence started
    size_t mCurrent = 0;
    bool mCurrentStarted = false;
};

// Runs its parts side by side; lasts as long as the longest.
class Spawn : public CompoundAction {
public:
    static Spawn* create(const std::vector<FiniteTimeAction*>& parts) {
        return make(parts.data(), parts.size());
    }
    template <class... More>
    static Spawn* create(FiniteTimeAction* first, More... more) {
        FiniteTimeAction* const parts[] = {first, more...};  // on the stack: no list to allocate
        return make(parts, sizeof...(More) + 1);
    }
    Spawn* clone() const override;
    // Each part reversed, each starting at once (nullptr when a part has no reverse).
    Spawn* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void updateTime(double time) override;
    double nextEventTime(double after) const override;

protected:
    Spawn() = default;
    static Spawn* make(FiniteTimeAction* const* parts, size_t count);
    void advanceParts(double time);
    enum class PartState : unsigned char { Waiting, Running, Finished };
    RefVector<FiniteTimeAction*> mParts;
    std::vector<PartInfo> mInfo;
    std::vector<PartState> mStates;
    double mClock = -1;  // the time the parts were last advanced to (-1: not yet)
};

// Runs an action `times` times in a row (0: does nothing and ends at once). Each run starts the
// action afresh, so a "To" action reads the node again and a "By" action adds up.
class Repeat : public CompoundAction {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    Repeat* clone() const override;
    Repeat* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void updateTime(double time) override;
    double nextEventTime(double after) const override;
    FiniteTimeAction* getInnerAction() const { return mInner.get(); }
    unsigned getTimes() const { return mTimes; }

protected:
    Repeat() = default;
    RefPtr<FiniteTimeAction> mInner;
    PartInfo mInnerInfo;
    unsigned mTimes = 0;
    unsigned mCompleted = 0;
    bool mInnerStarted = false;
};

// Runs an action again and again, never done (stop it or its node). An action of zero duration
// runs once per step.
class RepeatForever : public Action {
public:
    static RepeatForever* create(FiniteTimeAction* action);
    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    bool isDone() const override { return false; }
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    FiniteTimeAction* getInnerAction() const { return mInner.get(); }

protected:
    RepeatForever() = default;
    RefPtr<FiniteTimeAction> mInner;
    CompoundAction::PartInfo mInnerInfo;
    double mElapsed = 0;  // since the current run of the inner action started
    bool mInnerStarted = false;
    unsigned mRun = 0;
};

// Runs another action with its time scaled: speed 2 plays it twice as fast, 0 freezes it.
class Speed : public Action {
public:
    static Speed* create(Action* action, float speed);
    Speed* clone() const override;
    Speed* reverse() const override;
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    float getSpeed() const { return mSpeed; }
    void setSpeed(float speed) { mSpeed = speed; }
    Action* getInnerAction() const { return mInner.get(); }

protected:
    Speed() = default;
    RefPtr<Action> mInner;
    float mSpeed = 1.f;
};

// Runs an action on another node (kept alive by this action) while running on its own target:
// lets one sequence drive several nodes.
class TargetedAction : public CompoundAction {
public:
    static TargetedAction* create(Node* target, FiniteTimeAction* action);
    TargetedAction* clone() const override;
    TargetedAction* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void updateTime(double time) override;
    double nextEventTime(double after) const override;
    Node* getForcedTarget() const { return mForcedTarget.get(); }

protected:
    TargetedAction() = default;
    RefPtr<Node> mForcedTarget;
    RefPtr<FiniteTimeAction> mInner;
    PartInfo mInnerInfo;
    bool mInnerStarted = false;
    bool mInnerFinished = false;
};

}  // namespace eng
