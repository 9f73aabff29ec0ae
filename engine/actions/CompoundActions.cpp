/*
 * Plays actions in order, in parallel, repeatedly, at another speed or on another node. A
 * compound's step(), or its parent through update() or drivePart(), becomes a call of updateTime()
 * with the seconds since its start, which starts, drives and finishes the parts. RepeatForever and
 * Speed have no total time and work from step() alone. A part may run a callback that stops or
 * restarts the action around it, so the loops save mRun and return as soon as it has changed.
 * nextEventTime() reports upcoming part ends up the tree, which lets a Spawn order them.
 */
#include "engine/actions/CompoundActions.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/actions/EaseActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/core/Log.h"

namespace eng {

namespace {

constexpr double kNever = std::numeric_limits<double>::infinity();
// A spawn with parts whose events it cannot see advances them in steps no longer than a 60 fps
// frame, so a stall orders their callbacks as the skipped frames would have.
constexpr double kHiddenEventStep = 1.0 / 60;

// How many parts are not null; the null ones are logged (and left out by the caller).
size_t countParts(const char* who, FiniteTimeAction* const* parts, size_t count) {
    // The count only sizes the callers' reserve() calls; their loops skip the null parts again
    // themselves.
    size_t kept = 0;
    for (size_t i = 0; i < count; ++i) {
        if (parts[i]) {
            ++kept;
        } else {
            ENG_LOGE("%s::create: part %zu is null, left out", who, i);
        }
    }
    return kept;
}

}  // namespace

// --- CompoundAction

void CompoundAction::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Starting counts as a change of run: a loop still on the stack from the previous run must not
    // go on with the state that was just reset.
    ++mRun;
}

void CompoundAction::stop() {
    ++mRun;
    ActionInterval::stop();
}

void CompoundAction::step(float dt) {
    mElapsed += dt;
    const bool final = isFinalTime(mElapsed);
    // Set before the parts run: a callback in updateTime() may restart the action, and setting the
    // flag afterwards would mark the new run as done.
    if (final) mDone = true;
    updateTime(final ? mTotal : mElapsed);
}

void CompoundAction::update(float t) {
    // The end maps to mTotal itself, free of float rounding; t = 0.25 of a 2 s total gives 0.5 s.
    const double time = t >= 1.f ? mTotal : static_cast<double>(t) * mTotal;
    mElapsed = time;  // driven by a parent: keep getElapsed() meaningful
    updateTime(time);
}

void CompoundAction::setTotal(double total) {
    // mTotal keeps the double sum, and mDuration is its rounded copy for getDuration(). Parents
    // that nest compounds read mTotal, so rounding does not pile up with each level.
    mTotal = std::max(0.0, total);
    mDuration = static_cast<float>(mTotal);
}

bool CompoundAction::isFinalTime(double time) const {
    // An empty or zero-length compound is at its end at any time, so it completes on its first
    // step.
    return mTotal <= 0 || time + kActionTimeTolerance >= mTotal;
}

double CompoundAction::durationOf(const FiniteTimeAction* part) {
    if (auto* c = dynamic_cast<const CompoundAction*>(part)) return c->mTotal;
    return part->getDuration();
}

CompoundAction::PartInfo CompoundAction::describe(FiniteTimeAction* part) {
    // Taken once when the parent is built, which saves a dynamic_cast per step. The duration is a
    // snapshot: a later setDuration() on the part does not move the parent's times.
    PartInfo info;
    info.action = part;
    info.compound = dynamic_cast<CompoundAction*>(part);
    info.duration = info.compound ? info.compound->mTotal : part->getDuration();
    return info;
}

double CompoundAction::nextEventOf(const PartInfo& part, double after) {
    // A plain part has one event, its end: with a duration of 2, asking after 0.5 gives 2 and
    // asking after 2 gives kNever. A compound also reports the ends inside it.
    if (part.compound) return part.compound->nextEventTime(after);
    return part.duration > after + kActionTimeTolerance ? part.duration : kNever;
}

double CompoundAction::nextEventOf(const FiniteTimeAction* part, double after) {
    return nextEventOf(describe(const_cast<FiniteTimeAction*>(part)), after);
}

bool CompoundAction::hidesEvents(const FiniteTimeAction* part) {
    if (auto* c = dynamic_cast<const CompoundAction*>(part)) return c->mHiddenEvents;
    // An ease is not a compound, so nextEventOf() sees only its end, and whatever a compound
    // inside it does earlier stays unreported. The recursion finds a compound under several nested
    // eases.
    if (auto* e = dynamic_cast<const ActionEase*>(part)) {
        const ActionInterval* inner = e->getInnerAction();
        return dynamic_cast<const CompoundAction*>(inner) || hidesEvents(inner);
    }
    return false;
}

void CompoundAction::drivePart(const PartInfo& part, double localTime) {
    // The tolerance lets a parent move on slightly before a part's exact end, which makes the next
    // part's local time a tiny negative number.
    localTime = std::max(0.0, localTime);
    if (part.compound) {
        // A nested compound gets seconds rather than a fraction, which avoids a round trip through
        // float that could shift the times of its own parts.
        part.compound->updateTime(localTime);
        return;
    }
    const double d = part.duration;
    part.action->update(d > 0 ? static_cast<float>(std::min(1.0, localTime / d)) : 1.f);
}

// --- Sequence

Sequence* Sequence::make(FiniteTimeAction* const* parts, size_t count) {
    auto* s = new Sequence();
    const size_t kept = countParts("Sequence", parts, count);
    s->mParts.reserve(kept);
    s->mInfo.reserve(kept);
    s->mEnds.reserve(kept);
    double end = 0;
    for (size_t i = 0; i < count; ++i) {
        FiniteTimeAction* p = parts[i];
        if (!p) continue;
        s->mParts.pushBack(p);
        s->mInfo.push_back(describe(p));
        s->mHiddenEvents = s->mHiddenEvents || hidesEvents(p);
        // Running sum of the durations: parts of 1, 0 and 2 s give the ends 1, 1 and 3. A null
        // part adds to none of the three lists, so one index fits them all.
        end += s->mInfo.back().duration;
        s->mEnds.push_back(end);
    }
    s->setTotal(end);
    s->autorelease();
    return s;
}

Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> parts;
    for (FiniteTimeAction* p : mParts) parts.push_back(p->clone());
    return create(parts);
}

Sequence* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> parts;
    for (auto it = mParts.raw().rbegin(); it != mParts.raw().rend(); ++it) {
        FiniteTimeAction* r = (*it)->reverse();
        // One part without a reverse makes the whole sequence irreversible.
        if (!r) return nullptr;
        parts.push_back(r);
    }
    return create(parts);
}

void Sequence::startWithTarget(Node* target) {
    // Restarted in mid-run: the current part is stopped first, while mCurrent still points to it.
    if (mCurrentStarted && mCurrent < mParts.size()) mParts[mCurrent]->stop();
    CompoundAction::startWithTarget(target);
    mCurrent = 0;
    mCurrentStarted = false;
}

void Sequence::stop() {
    if (mCurrentStarted && mCurrent < mParts.size()) {
        // Cleared before the call, so that a nested stop() from the part does not stop it a second
        // time.
        mCurrentStarted = false;
        mParts[mCurrent]->stop();
    }
    CompoundAction::stop();
}

void Sequence::updateTime(double time) {
    if (!mTarget) return;
    const unsigned run = mRun;
    const bool final = isFinalTime(time);
    // One call may pass several parts. With the ends 1, 1 and 3 and a first call at 1.5, the first
    // two parts are each started, brought to update(1) and stopped, then the third is started and
    // driven at 0.5. Each part is thus started and completed in order, however long the frame was.
    while (mCurrent < mParts.size()) {
        FiniteTimeAction* part = mParts[mCurrent];
        if (!mCurrentStarted) {
            // Set before the start, so that if the part's start stops this sequence, stop() also
            // stops that part.
            mCurrentStarted = true;
            part->startWithTarget(mTarget);
            if (run != mRun) return;
        }
        if (final || time + kActionTimeTolerance >= mEnds[mCurrent]) {
            part->update(1.f);
            if (run != mRun) return;
            // The sequence moves past the part before stopping it, so a reentrant stop() or
            // restart finds no running part here.
            mCurrentStarted = false;
            ++mCurrent;
            part->stop();
            if (run != mRun) return;
            continue;
        }
        drivePart(mInfo[mCurrent], time - (mCurrent ? mEnds[mCurrent - 1] : 0.0));
        return;
    }
}

double Sequence::nextEventTime(double after) const {
    double start = 0;
    for (size_t i = 0; i < mParts.size(); ++i) {
        // Finds the first part still to end and shifts its inner event by the part's start. With
        // the ends 1, 1 and 3, asking after 1 skips two parts and gives 3, or 1.5 if the third is
        // a compound with an event at its own 0.5 s.
        if (mEnds[i] > after + kActionTimeTolerance)
            return std::min(mEnds[i], start + nextEventOf(mInfo[i], std::max(0.0, after - start)));
        start = mEnds[i];
    }
    return kNever;
}

// --- Spawn

Spawn* Spawn::make(FiniteTimeAction* const* parts, size_t count) {
    auto* s = new Spawn();
    const size_t kept = countParts("Spawn", parts, count);
    s->mParts.reserve(kept);
    s->mInfo.reserve(kept);
    double longest = 0;
    for (size_t i = 0; i < count; ++i) {
        FiniteTimeAction* p = parts[i];
        if (!p) continue;
        s->mParts.pushBack(p);
        s->mInfo.push_back(describe(p));
        s->mHiddenEvents = s->mHiddenEvents || hidesEvents(p);
        // The parts share one start, so the longest sets the total and shorter ones finish
        // earlier.
        longest = std::max(longest, s->mInfo.back().duration);
    }
    s->mStates.assign(s->mParts.size(), PartState::Waiting);
    s->setTotal(longest);
    s->autorelease();
    return s;
}

Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*> parts;
    for (FiniteTimeAction* p : mParts) parts.push_back(p->clone());
    return create(parts);
}

Spawn* Spawn::reverse() const {
    // Played backwards, a shorter part ends with the others: it waits out the difference first.
    std::vector<FiniteTimeAction*> parts;
    for (FiniteTimeAction* p : mParts) {
        FiniteTimeAction* r = p->reverse();
        if (!r) return nullptr;
        // In a 3 s spawn, a 1 s part becomes a 2 s delay followed by its reverse.
        const double wait = mTotal - durationOf(p);
        if (wait > kActionTimeTolerance) r = Sequence::create(DelayTime::create(static_cast<float>(wait)), r);
        parts.push_back(r);
    }
    return create(parts);
}

void Spawn::startWithTarget(Node* target) {
    for (size_t i = 0; i < mParts.size(); ++i)
        if (mStates[i] == PartState::Running) mParts[i]->stop();
    CompoundAction::startWithTarget(target);
    mStates.assign(mParts.size(), PartState::Waiting);
    mClock = -1;  // nothing advanced yet
}

void Spawn::stop() {
    for (size_t i = 0; i < mParts.size(); ++i)
        if (mStates[i] == PartState::Running) {
            // Marked before the call, so neither a nested stop() nor a restart stops this part
            // again.
            mStates[i] = PartState::Finished;
            mParts[i]->stop();
        }
    CompoundAction::stop();
}

double Spawn::nextEventTime(double after) const {
    double next = kNever;
    for (const PartInfo& p : mInfo) next = std::min(next, nextEventOf(p, after));
    return next;
}

void Spawn::updateTime(double time) {
    if (!mTarget) return;
    const unsigned run = mRun;
    // A large step passes the events of all parts: visit them in time order, so that callbacks
    // in parallel parts run in the order of their times, not in the order of the parts. Events
    // at the start come first (nextEventTime only sees those after a time).
    if (mClock < 0) {
        advanceParts(0);
        if (run != mRun) return;
        mClock = 0;
    }
    // With events at 2 s in the first part and 1 s in the second, a jump from 0 to 2.5 advances
    // all parts to 1, then 2, then 2.5, so the second part's event comes first.
    for (;;) {
        double next = nextEventTime(mClock);
        // With no known event in between, going from 0 to 0.1 s makes five stops 1/60 s apart and
        // then one at 0.1.
        if (mHiddenEvents) next = std::min(next, mClock + kHiddenEventStep);
        // An event this close to the target time is left to the final advanceParts() below, which
        // applies the same tolerance.
        if (next + kActionTimeTolerance >= time) break;
        advanceParts(next);
        if (run != mRun) return;
        mClock = next;
    }
    advanceParts(time);
    // A restart during the last call has set mClock to -1, which must survive. The max keeps the
    // clock from moving back when a parent passes an earlier time, so past events are not visited
    // again.
    if (run == mRun) mClock = std::max(mClock, time);
}

void Spawn::advanceParts(double time) {
    const unsigned run = mRun;
    const bool final = isFinalTime(time);
    for (size_t i = 0; i < mParts.size(); ++i) {
        if (mStates[i] == PartState::Finished) continue;
        FiniteTimeAction* part = mParts[i];
        if (mStates[i] == PartState::Waiting) {
            mStates[i] = PartState::Running;
            part->startWithTarget(mTarget);
            if (run != mRun) return;
        }
        // Each part ends at its own duration, measured from the shared start; at the spawn's final
        // time, those left are all completed.
        if (final || time + kActionTimeTolerance >= mInfo[i].duration) {
            part->update(1.f);
            if (run != mRun) return;
            mStates[i] = PartState::Finished;
            part->stop();
        } else {
            drivePart(mInfo[i], time);
        }
        if (run != mRun) return;
    }
}

// --- Repeat

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    if (!action) {
        ENG_LOGE("Repeat::create: action is null");
        return nullptr;
    }
    auto* r = new Repeat();
    r->mInner = action;
    r->mTimes = times;
    r->mInnerInfo = describe(action);
    r->mHiddenEvents = hidesEvents(action);
    // Zero times gives a zero total, and updateTime() then never starts the inner action.
    r->setTotal(r->mInnerInfo.duration * times);
    r->autorelease();
    return r;
}

Repeat* Repeat::clone() const {
    return create(mInner->clone(), mTimes);
}

Repeat* Repeat::reverse() const {
    FiniteTimeAction* r = mInner->reverse();
    return r ? create(r, mTimes) : nullptr;
}

void Repeat::startWithTarget(Node* target) {
    if (mInnerStarted) mInner->stop();
    CompoundAction::startWithTarget(target);
    mCompleted = 0;
    mInnerStarted = false;
}

void Repeat::stop() {
    if (mInnerStarted) {
        mInnerStarted = false;
        mInner->stop();
    }
    CompoundAction::stop();
}

void Repeat::updateTime(double time) {
    if (!mTarget) return;
    const unsigned run = mRun;
    const double d = mInnerInfo.duration;
    // How many runs the time has reached the end of.
    unsigned reached = mTimes;
    // With d = 0.5, 4 times and time 1.2, two runs are complete, and the loop below drives the
    // third at 0.2. At the final time, or with a zero-length inner action, reached stays at
    // mTimes, so the remaining runs all happen in this call and nothing is divided by zero.
    if (!isFinalTime(time) && d > 0) {
        reached =
            static_cast<unsigned>(std::min<double>(mTimes, std::floor((time + kActionTimeTolerance) / d)));
    }
    while (mCompleted < mTimes) {
        if (!mInnerStarted) {
            mInnerStarted = true;
            mInner->startWithTarget(mTarget);
            if (run != mRun) return;
        }
        if (mCompleted < reached) {
            mInner->update(1.f);
            if (run != mRun) return;
            // The run is counted before the inner action is stopped, so a callback from there sees
            // consistent state.
            mInnerStarted = false;
            ++mCompleted;
            mInner->stop();
            if (run != mRun) return;
            continue;
        }
        drivePart(mInnerInfo, time - d * mCompleted);
        return;
    }
}

double Repeat::nextEventTime(double after) const {
    // The zero check must come first: mTimes is unsigned, and mTimes - 1 below would wrap.
    if (mTimes == 0 || after + kActionTimeTolerance >= mTotal) return kNever;
    const double d = mInnerInfo.duration;
    if (d <= 0) return kNever;
    // Index of the run that contains the given time, at most the last one. With d = 0.5, 4 times
    // and after = 1.2 it is 2, that run starts at 1, and a plain inner action gives 1.5.
    const double run = std::min<double>(mTimes - 1, std::floor((after + kActionTimeTolerance) / d));
    const double start = run * d;
    return std::min(start + d, start + nextEventOf(mInnerInfo, std::max(0.0, after - start)));
}

// --- RepeatForever

RepeatForever* RepeatForever::create(FiniteTimeAction* action) {
    if (!action) {
        ENG_LOGE("RepeatForever::create: action is null");
        return nullptr;
    }
    auto* r = new RepeatForever();
    r->mInner = action;
    r->mInnerInfo = CompoundAction::describe(action);
    r->autorelease();
    return r;
}

RepeatForever* RepeatForever::clone() const {
    return create(mInner->clone());
}

RepeatForever* RepeatForever::reverse() const {
    FiniteTimeAction* r = mInner->reverse();
    return r ? create(r) : nullptr;
}

void RepeatForever::startWithTarget(Node* target) {
    if (mInnerStarted) mInner->stop();
    Action::startWithTarget(target);
    ++mRun;
    // Unlike in the compounds, this is the time within the current run of the inner action, not
    // since the start.
    mElapsed = 0;
    mInnerStarted = false;
}

void RepeatForever::stop() {
    ++mRun;
    if (mInnerStarted) {
        mInnerStarted = false;
        mInner->stop();
    }
    Action::stop();
}

void RepeatForever::step(float dt) {
    if (!mTarget) return;
    const unsigned run = mRun;
    mElapsed += dt;
    const double d = mInnerInfo.duration;
    for (;;) {
        if (!mInnerStarted) {
            mInnerStarted = true;
            mInner->startWithTarget(mTarget);
            if (run != mRun) return;
        }
        // A zero-length run takes nothing off mElapsed, so without the return below this loop
        // would never end.
        const bool zero = d <= 0;
        if (zero || mElapsed + kActionTimeTolerance >= d) {
            mInner->update(1.f);
            if (run != mRun) return;
            mInnerStarted = false;
            mInner->stop();
            if (run != mRun) return;
            if (zero) {
                // An endless loop of nothing: one run per step.
                mElapsed = 0;
                return;
            }
            // The surplus carries into the next run, so long frames cause no drift: 1.2 s with d =
            // 0.5 completes two runs and leaves 0.2 for the third.
            mElapsed -= d;
            continue;
        }
        CompoundAction::drivePart(mInnerInfo, mElapsed);
        return;
    }
}

// --- Speed

Speed* Speed::create(Action* action, float speed) {
    if (!action) {
        ENG_LOGE("Speed::create: action is null");
        return nullptr;
    }
    auto* s = new Speed();
    s->mInner = action;
    s->mSpeed = speed;
    s->autorelease();
    return s;
}

Speed* Speed::clone() const {
    return create(mInner->clone(), mSpeed);
}

Speed* Speed::reverse() const {
    Action* r = mInner->reverse();
    return r ? create(r, mSpeed) : nullptr;
}

bool Speed::isDone() const {
    // The inner action alone decides the end, as only it sees the scaled time; at speed 2, a 1 s
    // action takes half a second.
    return mInner->isDone();
}

void Speed::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    mInner->startWithTarget(target);
}

void Speed::stop() {
    mInner->stop();
    Action::stop();
}

void Speed::step(float dt) {
    // Time never runs backwards: a negative speed freezes the action.
    if (mTarget) mInner->step(dt * std::max(0.f, mSpeed));
}

// --- TargetedAction

TargetedAction* TargetedAction::create(Node* target, FiniteTimeAction* action) {
    if (!target || !action) {
        ENG_LOGE("TargetedAction::create: %s is null", target ? "action" : "target");
        return nullptr;
    }
    auto* a = new TargetedAction();
    a->mForcedTarget = target;
    a->mInner = action;
    a->mInnerInfo = describe(action);
    a->mHiddenEvents = hidesEvents(action);
    a->setTotal(a->mInnerInfo.duration);
    a->autorelease();
    return a;
}

TargetedAction* TargetedAction::clone() const {
    return create(mForcedTarget, mInner->clone());
}

TargetedAction* TargetedAction::reverse() const {
    FiniteTimeAction* r = mInner->reverse();
    return r ? create(mForcedTarget, r) : nullptr;
}

void TargetedAction::startWithTarget(Node* target) {
    if (mInnerStarted) mInner->stop();
    CompoundAction::startWithTarget(target);
    mInnerStarted = false;
    mInnerFinished = false;
}

void TargetedAction::stop() {
    if (mInnerStarted) {
        mInnerStarted = false;
        mInner->stop();
    }
    CompoundAction::stop();
}

double TargetedAction::nextEventTime(double after) const {
    return nextEventOf(mInnerInfo, after);
}

void TargetedAction::updateTime(double time) {
    // Once the inner action has finished, a further call would start it again, hence the second
    // flag beside mInnerStarted.
    if (!mTarget || mInnerFinished) return;
    const unsigned run = mRun;
    if (!mInnerStarted) {
        mInnerStarted = true;
        // The inner action acts on the forced target; mTarget, the node this action was run on,
        // only shows here that it is still running.
        mInner->startWithTarget(mForcedTarget);
        if (run != mRun) return;
    }
    if (isFinalTime(time)) {
        mInner->update(1.f);
        if (run != mRun) return;
        mInnerStarted = false;
        // Recorded before the stop, so a restart from inside it can clear the flag and is not
        // overwritten afterwards.
        mInnerFinished = true;
        mInner->stop();
        return;
    }
    drivePart(mInnerInfo, time);
}

}  // namespace eng
