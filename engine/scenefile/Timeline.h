// The animation timeline of a scene file, run as an action on the node loaded from that file
// (node->runAction(timeline); the node usually keeps it as its user object too). It plays named
// animations (frame ranges) once or looping, moves the key-frame tracks of the nodes below it and
// reports frame events.
//
// Timing (frame-exact with a fixed frame time):
//   - play(name, loop) shows the animation's first frame S at once; each following action step
//     advances dt × frame rate × time speed frames. With the default 60 fps, speed 1 and 1/60 s
//     frames, the k-th step after play shows frame S + k; speed 0.5 needs two steps per frame,
//     speed 0 stands still.
//   - Frame events fire in the step that reaches their frame, in frame order (events of frame S
//     fire in the first step after play, even at speed 0). A looping animation wraps from its end
//     frame E back to S; the events of E and of S then both fire in the wrapping step.
//   - A non-looping animation ends in the step that reaches E: the pose of E is applied, E's
//     events fire, the timeline stops playing, then the animation's end callback and the
//     last-frame callback run, exactly once. Looping animations never end.
//   - gotoFrameAndPause(f) shows frame f and stops, without events; resume() continues from there.
//     gotoFrameAndPlay(f) plays the whole timeline (frames 0 to duration) from f.
// Callbacks may play another animation, stop the timeline or remove the node.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/core/Ref.h"
#include "engine/scenefile/SceneData.h"

namespace eng {

class Node;

// One event frame as reported to the frame-event callback.
class TimelineEventFrame {
public:
    const std::string& getEvent() const { return mEvent; }
    int getFrameIndex() const { return mFrame; }
    // The node the event belongs to (nullptr when its name path no longer resolves).
    Node* getNode() const { return mNode; }

private:
    friend class Timeline;
    std::string mEvent;
    int mFrame = 0;
    Node* mNode = nullptr;
};

class Timeline : public Action {
public:
    using EventCallback = std::function<void(TimelineEventFrame* frame)>;

    static Timeline* create(std::shared_ptr<const SceneTimelineData> data);

    Timeline* clone() const override;
    bool isDone() const override { return false; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;

    // False (and a log line) when the timeline has no such animation.
    bool play(const std::string& animationName, bool loop);
    bool isPlaying() const { return mPlaying; }
    void pause();
    void resume();
    void gotoFrameAndPause(int frame);
    void gotoFrameAndPlay(int frame, bool loop = true);
    void gotoFrameAndPlay(int startFrame, int endFrame, bool loop);

    // Negative or non-finite speeds become 0.
    void setTimeSpeed(float speed);
    float getTimeSpeed() const { return mSpeed; }

    int getCurrentFrame() const;
    int getStartFrame() const { return mStart; }
    int getEndFrame() const { return mEnd; }
    int getDuration() const { return mData->duration; }
    float getFrameRate() const { return mData->fps; }
    bool isLooping() const { return mLoop; }
    const std::string& getCurrentAnimationName() const { return mAnimation; }
    bool hasAnimation(const std::string& name) const { return mData->findAnimation(name) != nullptr; }
    const SceneTimelineData& getData() const { return *mData; }

    // Replaces the callback of that animation (an empty function removes it).
    void setAnimationEndCallFunc(const std::string& animationName, std::function<void()> callback);
    // Runs when any non-looping play range ends (after the animation's own callback).
    void setLastFrameCallFunc(std::function<void()> callback) { mLastFrameCallback = std::move(callback); }
    void setFrameEventCallFunc(EventCallback callback) { mEventCallback = std::move(callback); }
    // Run again on the node it last ran on, the timeline keeps the nodes its tracks found there
    // (each checked to still hang below that node) instead of finding them again by their names:
    // for a look that is known not to have changed (a pooled model's).
    void setKeepTrackTargets(bool keep) { mKeepTrackTargets = keep; }
    void clearFrameEventCallFunc() { mEventCallback = nullptr; }

private:
    explicit Timeline(std::shared_ptr<const SceneTimelineData> data);

    struct Target {
        Node* raw = nullptr;    // the timeline's own node (not retained: it holds the timeline)
        RefPtr<Node> retained;  // a node below it
        bool resolved = false;
        Node* get() const { return raw ? raw : retained.get(); }
    };
    Node* resolve(const SceneNodeRef& ref) const;
    Node* trackTarget(size_t index);
    void startRange(int start, int end, bool loop, double position, int firstEventFrame);
    // whole: every track, also where nothing draws.
    void applyPose(double position, bool whole = false);
    // Fires events of frames [from, to]; false when a callback changed what is playing.
    bool fireEvents(int from, int to);
    void finish();

    std::shared_ptr<const SceneTimelineData> mData;
    std::vector<Target> mTrackTargets;
    bool mKeepTrackTargets = false;
    const Node* mLastTarget = nullptr;  // compared only: the node the targets were found below
    // Every target found still hangs below node (none found where a track had none).
    bool trackTargetsBelow(const Node* node) const;
    std::vector<int> mLastKey;       // per track: the key last applied for discrete properties
    std::vector<uint32_t> mKeyHint;  // per track: the key found last (where the next search starts)
    std::string mAnimation;
    int mStart = 0, mEnd = 0;
    bool mLoop = false;
    bool mPlaying = false;
    bool mHasRange = false;
    bool mPoseBehind = false;                          // the last pose left out nodes only drawing looks at
    bool mOnlyDrawnKnown = false, mOnlyDrawn = false;  // every track moves a drawn-only node
    double mPosition = 0.0;
    int mNextEventFrame = 0;  // events of frames before this one already fired in this pass
    float mSpeed = 1.f;
    unsigned mGeneration = 0;  // changes whenever a new range starts or playing stops
    std::map<std::string, std::function<void()>> mEndCallbacks;
    std::function<void()> mLastFrameCallback;
    EventCallback mEventCallback;
};

}  // namespace eng
