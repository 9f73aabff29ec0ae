/*
 * Plays key-framed animations on a node tree. Starting a range sets the position and the first
 * event frame; each step then moves the position, poses the tracks' nodes for it and fires the
 * events it reached. Callbacks may start another range in the middle of a step, so mGeneration
 * changes whenever a range starts, jumps or finishes, and code that has run a callback compares it
 * before touching the state again. Track nodes are looked up by name on first use and kept until
 * the timeline starts on a target again.
 */
#include "engine/scenefile/Timeline.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/nodes/Node.h"
#include "engine/scenefile/SceneLoader.h"

namespace eng {

namespace {
// Frame positions are sums of float steps; a position within this of a whole frame counts as it.
constexpr double kFrameEpsilon = 1e-4;

// A position of 2.99995 becomes 3.00005 and counts as frame 3, while 2.5 stays frame 2.
int wholeFrame(double p) {
    return static_cast<int>(std::floor(p + kFrameEpsilon));
}
}  // namespace

// The three per-track lists are sized once and share the track's index. A last key of -1 means
// none has been applied yet.
Timeline::Timeline(std::shared_ptr<const SceneTimelineData> data) : mData(std::move(data)) {
    mTrackTargets.resize(mData->tracks.size());
    mLastKey.assign(mData->tracks.size(), -1);
    mKeyHint.assign(mData->tracks.size(), 0);
    mSpeed = mData->speed;
    mEnd = mData->duration;
}

Timeline* Timeline::create(std::shared_ptr<const SceneTimelineData> data) {
    if (!data) return nullptr;
    auto* t = new Timeline(std::move(data));
    t->autorelease();
    return t;
}

Timeline* Timeline::clone() const {
    // The copy shares the parsed data but takes over neither speed, callbacks nor play state.
    return create(mData);
}

// Tracks not looked up yet do not matter, since they will be found under the new start anyway. A
// track whose lookup found nothing gives false, so that the search is made again.
bool Timeline::trackTargetsBelow(const Node* node) const {
    for (const Target& t : mTrackTargets) {
        if (!t.resolved || t.raw == node) continue;
        const Node* n = t.retained.get();
        if (!n) return false;
        while (n && n != node) n = n->getParent();
        if (!n) return false;
    }
    return true;
}

void Timeline::startWithTarget(Node* target) {
    // This has to be decided before mLastTarget is overwritten below.
    const bool keepTargets =
        mKeepTrackTargets && target && target == mLastTarget && trackTargetsBelow(target);
    Action::startWithTarget(target);
    mLastTarget = target;
    if (!keepTargets)
        for (auto& t : mTrackTargets) t = Target{};
    // Forgetting the last keys makes sprite-frame tracks set their picture again, even if the key
    // is the same as before.
    std::fill(mLastKey.begin(), mLastKey.end(), -1);
    mOnlyDrawnKnown = false;
    // A play call made before there was a target could pose nothing, so its pose is applied now.
    if (mHasRange) applyPose(mPosition);
}

// Walks a path such as panel/icon one part at a time from the timeline's own node; an empty path
// means that node itself. A direct child wins over a deeper node of the same name, and empty parts
// from doubled or trailing slashes are skipped.
Node* Timeline::resolve(const SceneNodeRef& ref) const {
    Node* node = mTarget;
    if (!node || ref.path.empty()) return node;
    size_t start = 0;
    while (node && start <= ref.path.size()) {
        size_t slash = ref.path.find('/', start);
        std::string part =
            ref.path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!part.empty()) {
            Node* next = node->getChildByName(part);
            // Containers such as scroll views keep their content one level further down.
            node = next ? next : node->findDescendantByName(part);
        }
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return node;
}

Node* Timeline::trackTarget(size_t i) {
    Target& t = mTrackTargets[i];
    if (!t.resolved) {
        // Marked even when nothing is found, so a missing node is searched for and logged once per
        // start, not on each step.
        t.resolved = true;
        Node* n = resolve(mData->tracks[i].node);
        if (n == mTarget)
            t.raw = n;
        else
            t.retained = n;
        if (!n && mTarget) {
            ENG_LOGW("Timeline: %s of a %s track not found", mData->tracks[i].node.describe().c_str(),
                     sceneTrackPropertyName(mData->tracks[i].property));
        }
    }
    return t.get();
}

void Timeline::applyPose(double p, bool whole) {
    if (!mTarget) return;
    // Without drawing, the nodes only drawing looks at keep their last pose; the key last applied
    // stays as it was, so the first step that draws poses them whole again. Where the timeline
    // stops moving (paused, ended) it poses them whole at once.
    const bool drawing = whole || Director::instance().isDrawing();
    // A timeline whose tracks all move drawn-only nodes (a star's look) has nothing to do undrawn;
    // known once its targets are found, until it starts on a target again.
    if (!drawing && mOnlyDrawnKnown && mOnlyDrawn) {
        mPoseBehind = true;
        return;
    }
    mPoseBehind = false;
    bool onlyDrawn = true;
    for (size_t i = 0; i < mData->tracks.size(); ++i) {
        const SceneTimelineTrack& track = mData->tracks[i];
        // A track without keys must be skipped, since the code below reads at least key 0.
        if (track.keys.empty()) continue;
        Node* node = trackTarget(i);
        if (!node) continue;
        if (!drawing && node->isPoseOnlyDrawn()) {
            mPoseBehind = true;
            continue;
        }
        onlyDrawn = false;
        // The last key at or before p: mostly the one of the last step or the next, so those two are
        // tried before a search (the same key the search finds).
        const double at = p + kFrameEpsilon;
        const auto keyCount = track.keys.size();
        size_t after = keyCount + 1;  // index of the first key after p; keyCount + 1: not known yet
        // With keys at 0, 10 and 20 and the hint on the first, position 10 fails the first try,
        // because the next key is already due, and the second try finds key 1.
        for (size_t hint = mKeyHint[i], tries = 0; tries < 2 && hint < keyCount; ++hint, ++tries) {
            if (!(at < track.keys[hint].frame) && (hint + 1 == keyCount || at < track.keys[hint + 1].frame)) {
                after = hint + 1;
                break;
            }
        }
        auto it = after <= keyCount
                      ? track.keys.begin() + static_cast<std::ptrdiff_t>(after)
                      : std::upper_bound(track.keys.begin(), track.keys.end(), at,
                                         [](double pos, const SceneTimelineKey& k) { return pos < k.frame; });
        // Before the first key the index is 0 as well, but beforeFirst rules out blending. With
        // keys at 10 and 20, position 5 simply shows the value of key 10.
        const size_t index = it == track.keys.begin() ? 0 : static_cast<size_t>(it - track.keys.begin()) - 1;
        mKeyHint[i] = static_cast<uint32_t>(index);
        const SceneTimelineKey& a = track.keys[index];
        const bool beforeFirst = it == track.keys.begin();
        const bool hasNext = !beforeFirst && index + 1 < track.keys.size();
        float v[3] = {a.value[0], a.value[1], a.value[2]};
        if (hasNext && !a.hold) {
            const SceneTimelineKey& b = track.keys[index + 1];
            // Halfway from frame 10 to 20 t is 0.5, so a linear ease takes 0 to 200 to 100. The
            // divisor cannot be zero: a is the last key at or before the position and b lies after
            // it, even when several keys share a frame. As p is used without the epsilon, t can be
            // a hair below 0.
            float t = static_cast<float>((p - a.frame) / static_cast<double>(b.frame - a.frame));
            float k = easeValue(a.ease, t, a.rate);
            for (int c = 0; c < 3; ++c) v[c] = a.value[c] + (b.value[c] - a.value[c]) * k;
        }
        switch (track.property) {
            case SceneTrackProperty::Position:
                node->setPosition(v[0], v[1]);
                break;
            case SceneTrackProperty::Scale:
                node->setScaleX(v[0]);
                node->setScaleY(v[1]);
                break;
            case SceneTrackProperty::Rotation:
                node->setRotation(v[0]);
                break;
            case SceneTrackProperty::Opacity:
                // Rounded and clamped before the cast, as a float outside the range of uint8_t has
                // no defined result there: 254.6 becomes 255, and so does 260.
                node->setOpacity(static_cast<uint8_t>(clampf(std::round(v[0]), 0.f, 255.f)));
                break;
            case SceneTrackProperty::Color:
                node->setColor({static_cast<uint8_t>(clampf(std::round(v[0]), 0.f, 255.f)),
                                static_cast<uint8_t>(clampf(std::round(v[1]), 0.f, 255.f)),
                                static_cast<uint8_t>(clampf(std::round(v[2]), 0.f, 255.f))});
                break;
            case SceneTrackProperty::Visible:
                // Flags are not blended; the key's value holds until the next key.
                node->setVisible(a.flag);
                break;
            case SceneTrackProperty::SpriteFrame:
                // Changing a picture is not free: only when the key changes.
                if (mLastKey[i] != static_cast<int>(index)) setNodePicture(node, a.frameName);
                break;
        }
        mLastKey[i] = static_cast<int>(index);
    }
    if (!drawing) {
        // Learned only from an undrawn pass, where drawn-only nodes are skipped. mPoseBehind must
        // be set too, so a timeline that found no nodes at all does not count as drawn-only.
        mOnlyDrawnKnown = true;
        mOnlyDrawn = onlyDrawn && mPoseBehind;
    }
}

// Needs the events sorted by frame for the search. An empty span, where from is past to, is normal
// when a step reaches no new frame.
bool Timeline::fireEvents(int from, int to) {
    if (from > to || mData->events.empty()) return true;
    const unsigned generation = mGeneration;
    RefPtr<Timeline> keep(this);  // a callback may drop the last other reference
    auto it = std::lower_bound(mData->events.begin(), mData->events.end(), from,
                               [](const SceneTimelineEvent& e, int f) { return e.frame < f; });
    for (; it != mData->events.end() && it->frame <= to; ++it) {
        // Events passed without a callback are not saved for later.
        if (!mEventCallback) continue;
        TimelineEventFrame frame;
        frame.mEvent = it->name;
        frame.mFrame = it->frame;
        frame.mNode = resolve(it->node);
        EventCallback cb = mEventCallback;  // the callback may replace itself
        cb(&frame);
        // The remaining events belong to a range that no longer plays, so they are dropped.
        // pause() leaves the generation alone, so after it the rest of this span still fires.
        if (generation != mGeneration) return false;
    }
    return true;
}

void Timeline::startRange(int start, int end, bool loop, double position, int firstEventFrame) {
    ++mGeneration;
    mStart = std::clamp(start, 0, kSceneMaxFrames);
    // Clamped from mStart, so an end before the start gives a range of one frame: 30 to 10 becomes
    // 30 to 30.
    mEnd = std::clamp(end, mStart, kSceneMaxFrames);
    mLoop = loop;
    mPosition = std::clamp(position, static_cast<double>(mStart), static_cast<double>(mEnd));
    mNextEventFrame = firstEventFrame;
    mHasRange = true;
    mPlaying = true;
    applyPose(mPosition);
}

bool Timeline::play(const std::string& name, bool loop) {
    const SceneAnimation* a = mData->findAnimation(name);
    if (!a) {
        ENG_LOGW("Timeline::play: no animation \"%s\"", name.c_str());
        return false;
    }
    mAnimation = name;
    startRange(a->start, a->end, loop, a->start, a->start);
    return true;
}

void Timeline::gotoFrameAndPlay(int frame, bool loop) {
    // With no name, finish() runs only the last-frame callback when this range ends.
    mAnimation.clear();
    startRange(0, mData->duration, loop, frame, std::clamp(frame, 0, mData->duration));
}

void Timeline::gotoFrameAndPlay(int startFrame, int endFrame, bool loop) {
    mAnimation.clear();
    startRange(startFrame, endFrame, loop, startFrame, startFrame);
}

void Timeline::gotoFrameAndPause(int frame) {
    // Without a range resume() would do nothing, so the whole timeline becomes the range. An
    // existing range is kept.
    if (!mHasRange) {
        mStart = 0;
        mEnd = mData->duration;
        mHasRange = true;
    }
    ++mGeneration;
    mPosition = std::clamp(static_cast<double>(frame), 0.0, static_cast<double>(mData->duration));
    // Pausing on frame 12 makes 13 the next event frame, so resuming does not fire the events of
    // 12.
    mNextEventFrame = wholeFrame(mPosition) + 1;
    mPlaying = false;
    applyPose(mPosition, true);
}

void Timeline::pause() {
    // Steps do nothing once paused, so nodes left behind while undrawn are posed now.
    if (mPlaying && mPoseBehind) applyPose(mPosition, true);
    mPlaying = false;
}

void Timeline::resume() {
    // finish() clears mHasRange, so a range that played to its end is not resumed.
    if (mHasRange) mPlaying = true;
}

void Timeline::setTimeSpeed(float speed) {
    mSpeed = std::isfinite(speed) && speed > 0.f ? speed : 0.f;
}

int Timeline::getCurrentFrame() const {
    return wholeFrame(mPosition);
}

void Timeline::setAnimationEndCallFunc(const std::string& name, std::function<void()> callback) {
    if (callback)
        mEndCallbacks[name] = std::move(callback);
    else
        mEndCallbacks.erase(name);
}

// The state is cleared before the callbacks run, so that they can start a new range. The name and
// each function are copied first, because a callback may change the animation or replace itself.
void Timeline::finish() {
    ++mGeneration;
    mPlaying = false;
    mHasRange = false;
    const std::string name = mAnimation;
    RefPtr<Timeline> keep(this);
    const unsigned generation = mGeneration;
    auto it = mEndCallbacks.find(name);
    if (it != mEndCallbacks.end() && !name.empty()) {
        std::function<void()> cb = it->second;
        cb();
        // The animation's callback started something else, so the last-frame callback of the old
        // range is not run.
        if (generation != mGeneration) return;
    }
    if (mLastFrameCallback) {
        std::function<void()> cb = mLastFrameCallback;
        cb();
    }
}

void Timeline::step(float dt) {
    if (!mPlaying || !mTarget) return;
    RefPtr<Timeline> keep(this);
    const unsigned generation = mGeneration;
    // At 60 fps and speed 0.5, a dt of 0.05 s moves 1.5 frames.
    double next = mPosition + static_cast<double>(dt) * mData->fps * mSpeed;
    if (!std::isfinite(next)) next = mPosition;

    if (!mLoop) {
        // The epsilon lets 59.99995 count as having reached end frame 60, instead of taking one
        // more step.
        if (next + kFrameEpsilon >= mEnd) {
            mPosition = mEnd;
            applyPose(mPosition, true);
            if (!fireEvents(mNextEventFrame, mEnd)) return;
            finish();
            return;
        }
        mPosition = next;
        applyPose(mPosition);
        const int reached = wholeFrame(mPosition);
        // The next event frame moves on only if no callback changed the range; otherwise this
        // would overwrite the value the new range has just set.
        if (fireEvents(mNextEventFrame, reached) && generation == mGeneration) mNextEventFrame = reached + 1;
        return;
    }

    const double length = mEnd - mStart;
    // A range of one frame cannot wrap, as subtracting a length of 0 would keep the loop below
    // running forever. Its events fire once, not on each step.
    if (length <= 0.0) {
        mPosition = mStart;
        applyPose(mPosition);
        if (fireEvents(mNextEventFrame, mStart) && generation == mGeneration) mNextEventFrame = mStart + 1;
        return;
    }
    // Whole laps beyond one per step are skipped (their events would all fire at once anyway).
    if (next - mEnd > length) next = mEnd + std::fmod(next - mEnd, length);
    // In a range of 0 to 10, a next of 37 was cut to 17 above, and one pass here brings it to 7.
    // The end's events fire inside the loop; those of the start follow after it.
    while (next + kFrameEpsilon >= mEnd) {
        mPosition = mEnd;
        applyPose(mPosition);
        if (!fireEvents(mNextEventFrame, mEnd)) return;
        next -= length;
        mPosition = mStart;
        mNextEventFrame = mStart;
    }
    // Wrapping from 9.99995 in a range of 0 to 10 leaves next slightly below 0, so it is raised to
    // the start.
    mPosition = std::max(next, static_cast<double>(mStart));
    applyPose(mPosition);
    const int reached = wholeFrame(mPosition);
    if (fireEvents(mNextEventFrame, reached) && generation == mGeneration) mNextEventFrame = reached + 1;
}

}  // namespace eng
