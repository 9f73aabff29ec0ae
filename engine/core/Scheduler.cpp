#include "engine/core/Scheduler.h"

#include <algorithm>

namespace eng {

namespace {
// Absorbs the rounding of summed frame times, so that 60 frames of 1/60 s make one second.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

void Scheduler::scheduleUpdate(const void* target, int priority, bool paused, Callback update) {
    for (auto& e : mUpdates) {
        if (e.target == target && !e.dead) {
            e.priority = priority;
            e.callback = std::move(update);
            std::stable_sort(mUpdates.begin(), mUpdates.end(), [](const UpdateEntry& a, const UpdateEntry& b) {
                return a.priority != b.priority ? a.priority < b.priority : a.order < b.order;
            });
            return;
        }
    }
    bool p = paused || isTargetPaused(target);
    UpdateEntry entry{target, priority, mNextOrder++, p, false, std::move(update)};
    auto pos = std::upper_bound(mUpdates.begin(), mUpdates.end(), entry, [](const UpdateEntry& a, const UpdateEntry& b) {
        return a.priority != b.priority ? a.priority < b.priority : a.order < b.order;
    });
    // Entries added mid-frame have order >= the frame's limit and run from the next frame on.
    mUpdates.insert(pos, std::move(entry));
}

void Scheduler::unscheduleUpdate(const void* target) {
    for (auto& e : mUpdates)
        if (e.target == target) e.dead = true;
    if (!mInUpdate) purgeDead();
}

void Scheduler::schedule(Callback callback, const void* target, float interval, unsigned repeat, float delay,
                         bool paused, const std::string& key) {
    for (auto& t : mTimers) {
        if (t.target == target && t.key == key && !t.dead) t.dead = true;
    }
    TimerEntry entry;
    entry.target = target;
    entry.key = key;
    entry.interval = std::max(0.f, interval);
    entry.repeat = repeat;
    entry.delay = std::max(0.f, delay);
    entry.inDelay = delay > 0.f;
    entry.paused = paused || isTargetPaused(target);
    entry.fresh = mInUpdate;
    entry.callback = std::move(callback);
    mTimers.push_back(std::move(entry));
    if (!mInUpdate) purgeDead();
}

void Scheduler::unschedule(const std::string& key, const void* target) {
    for (auto& t : mTimers)
        if (t.target == target && t.key == key) t.dead = true;
    if (!mInUpdate) purgeDead();
}

void Scheduler::unscheduleAllForTarget(const void* target) {
    for (auto& t : mTimers)
        if (t.target == target) t.dead = true;
    for (auto& e : mUpdates)
        if (e.target == target) e.dead = true;
    mPausedTargets.erase(std::remove(mPausedTargets.begin(), mPausedTargets.end(), target), mPausedTargets.end());
    if (!mInUpdate) purgeDead();
}

void Scheduler::unscheduleAllTimersForTarget(const void* target) {
    for (auto& t : mTimers)
        if (t.target == target) t.dead = true;
    if (!mInUpdate) purgeDead();
}

void Scheduler::unscheduleAll() {
    for (auto& t : mTimers) t.dead = true;
    for (auto& e : mUpdates) e.dead = true;
    mPausedTargets.clear();
    if (!mInUpdate) purgeDead();
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    return std::any_of(mTimers.begin(), mTimers.end(),
                       [&](const TimerEntry& t) { return !t.dead && t.target == target && t.key == key; });
}

bool Scheduler::isUpdateScheduled(const void* target) const {
    return std::any_of(mUpdates.begin(), mUpdates.end(),
                       [&](const UpdateEntry& e) { return !e.dead && e.target == target; });
}

void Scheduler::pauseTarget(const void* target) {
    for (auto& t : mTimers)
        if (t.target == target) t.paused = true;
    for (auto& e : mUpdates)
        if (e.target == target) e.paused = true;
    if (!isTargetPaused(target)) mPausedTargets.push_back(target);
}

void Scheduler::resumeTarget(const void* target) {
    for (auto& t : mTimers)
        if (t.target == target) t.paused = false;
    for (auto& e : mUpdates)
        if (e.target == target) e.paused = false;
    mPausedTargets.erase(std::remove(mPausedTargets.begin(), mPausedTargets.end(), target), mPausedTargets.end());
}

bool Scheduler::isTargetPaused(const void* target) const {
    return std::find(mPausedTargets.begin(), mPausedTargets.end(), target) != mPausedTargets.end();
}

void Scheduler::update(float rawDt) {
    const float dt = rawDt * mTimeScale;
    mInUpdate = true;
    // Index loops: callbacks may schedule (append) or unschedule (mark dead) while we iterate.
    const uint64_t frameOrderLimit = mNextOrder;
    for (size_t i = 0; i < mUpdates.size(); ++i) {
        if (mUpdates[i].dead || mUpdates[i].paused || mUpdates[i].order >= frameOrderLimit) continue;
        Callback cb = mUpdates[i].callback;  // the entry may move if the vector grows
        cb(dt);
    }
    const size_t timerCount = mTimers.size();
    for (size_t i = 0; i < timerCount && i < mTimers.size(); ++i) {
        if (mTimers[i].dead || mTimers[i].paused || mTimers[i].fresh) continue;
        mTimers[i].elapsed += dt;
        for (;;) {
            TimerEntry& t = mTimers[i];
            if (t.dead) break;
            double due = t.inDelay ? t.delay : t.interval;
            if (t.elapsed + kTimeEpsilon < due) break;
            t.elapsed = due > 0 ? t.elapsed - due : 0;
            t.inDelay = false;
            bool last = t.repeat == 0;
            if (!last && t.repeat != kRepeatForever) --t.repeat;
            if (last) t.dead = true;
            Callback cb = t.callback;
            float interval = t.interval;
            cb(due > 0 ? static_cast<float>(due) : dt);
            // An every-frame timer fires once per frame; an interval timer catches up.
            if (last || interval <= 0.f) break;
        }
    }
    mInUpdate = false;
    for (auto& t : mTimers) t.fresh = false;
    purgeDead();
}

void Scheduler::purgeDead() {
    mUpdates.erase(std::remove_if(mUpdates.begin(), mUpdates.end(), [](const UpdateEntry& e) { return e.dead; }),
                   mUpdates.end());
    mTimers.erase(std::remove_if(mTimers.begin(), mTimers.end(), [](const TimerEntry& t) { return t.dead; }),
                  mTimers.end());
}

}  // namespace eng
