/*
 * Calls per-frame update callbacks in priority order and then keyed timers, grouped by an opaque
 * target pointer. A record per target holds its update entry, its count of live timers and its
 * pause flag, and changes to the entries have to keep that record in step. While update() walks
 * the lists, entries are only marked dead, new updates wait aside and replaced callbacks are
 * parked; endFrame() then settles all this. Between frames changes take effect at once. Used
 * entries and map nodes are kept as spares, so steady scheduling allocates little.
 */
#include "engine/core/Scheduler.h"

#include <algorithm>

namespace eng {

namespace {
// Absorbs the rounding of summed frame times, so that 60 frames of 1/60 s make one second.
constexpr double kTimeEpsilon = 1e-6;
// At most this many spare entries of each kind are kept; beyond that they are freed.
constexpr size_t kMaxSpare = 1024;
}  // namespace

std::unique_ptr<Scheduler::UpdateEntry> Scheduler::takeUpdateEntry() {
    if (mSpareUpdates.empty()) return std::make_unique<UpdateEntry>();
    std::unique_ptr<UpdateEntry> e = std::move(mSpareUpdates.back());
    mSpareUpdates.pop_back();
    return e;
}

std::unique_ptr<Scheduler::TimerEntry> Scheduler::takeTimerEntry() {
    if (mSpareTimers.empty()) return std::make_unique<TimerEntry>();
    std::unique_ptr<TimerEntry> e = std::move(mSpareTimers.back());
    mSpareTimers.pop_back();
    return e;
}

void Scheduler::recycle(std::unique_ptr<UpdateEntry> entry) {
    if (mSpareUpdates.size() < kMaxSpare) mSpareUpdates.push_back(std::move(entry));
}

void Scheduler::recycle(std::unique_ptr<TimerEntry> entry) {
    if (mSpareTimers.size() < kMaxSpare) mSpareTimers.push_back(std::move(entry));
}

// Empties the callbacks of entries recycled since the caller noted the two list sizes, so older
// spares are not visited again. Callers do this last, when their own lists are settled, because
// destroying a capture can run code that calls back into the scheduler.
void Scheduler::releaseSpareCallbacks(size_t updatesFrom, size_t timersFrom) {
    // Indexed afresh each time: a dying capture may schedule or unschedule, which takes or adds
    // spare entries. Swapping leaves the entry's callback empty before the old one dies.
    for (size_t i = updatesFrom; i < mSpareUpdates.size(); ++i) {
        UpdateEntry* e = mSpareUpdates[i].get();
        Callback dying, dyingReplacement;
        dying.swap(e->callback);
        dyingReplacement.swap(e->replacement);
    }
    for (size_t i = timersFrom; i < mSpareTimers.size(); ++i) {
        TimerEntry* t = mSpareTimers[i].get();
        Callback dying;
        dying.swap(t->callback);
    }
}

Scheduler::TargetInfo& Scheduler::infoFor(const void* target) {
    // The reference stays good when other targets are added, as an unordered_map does not move its
    // elements, but not once this target is erased.
    if (auto it = mTargets.find(target); it != mTargets.end()) return it->second;
    if (mSpareTargets.empty()) return mTargets[target];
    auto node = std::move(mSpareTargets.back());
    mSpareTargets.pop_back();
    // Only an extracted node lets its key be changed. The record is reset as well, so nothing of
    // the former target, such as its pause, carries over.
    node.key() = target;
    node.mapped() = TargetInfo{};
    return mTargets.insert(std::move(node)).position->second;
}

void Scheduler::eraseTarget(std::unordered_map<const void*, TargetInfo>::iterator it) {
    if (mSpareTargets.size() < kMaxSpare)
        mSpareTargets.push_back(mTargets.extract(it));
    else
        mTargets.erase(it);
}

bool Scheduler::runsBefore(const std::unique_ptr<UpdateEntry>& a, const std::unique_ptr<UpdateEntry>& b) {
    // Lower priority numbers run first, equal ones in the order their entries were made. Each
    // entry gets its own order value, so no two tie, which lets dropUpdate() find one by binary
    // search.
    return a->priority != b->priority ? a->priority < b->priority : a->order < b->order;
}

void Scheduler::insertUpdate(std::unique_ptr<UpdateEntry> entry) {
    auto pos = std::upper_bound(mUpdates.begin(), mUpdates.end(), entry, runsBefore);
    mUpdates.insert(pos, std::move(entry));
}

void Scheduler::scheduleUpdate(const void* target, int priority, bool paused, Callback update) {
    TargetInfo& info = infoFor(target);
    if (UpdateEntry* e = info.update) {
        if (mInUpdate) {
            // The running callback may be this one: swap it in once the frame is over.
            e->replacement = std::move(update);
            mReplacements = true;
        } else {
            e->callback = std::move(update);
        }
        if (e->priority != priority) {
            e->priority = priority;
            mResort = true;
        }
        // Sorts again now if the priority changed: dropUpdate() searches between frames and needs
        // a sorted list.
        if (!mInUpdate) endFrame();
        return;
    }
    std::unique_ptr<UpdateEntry> entry = takeUpdateEntry();
    entry->target = target;
    entry->priority = priority;
    entry->order = mNextOrder++;
    entry->paused = paused || info.paused;
    entry->dead = false;
    entry->callback = std::move(update);
    entry->replacement = nullptr;
    // A raw pointer to an entry owned by one of the lists. Moving the unique_ptr between lists
    // leaves the address unchanged, but this pointer must be cleared before the entry is recycled.
    info.update = entry.get();
    if (mInUpdate)
        mNewUpdates.push_back(std::move(entry));
    else
        insertUpdate(std::move(entry));
}

void Scheduler::unscheduleUpdate(const void* target) {
    auto it = mTargets.find(target);
    if (it == mTargets.end() || !it->second.update) return;
    UpdateEntry* update = it->second.update;
    it->second.update = nullptr;
    // The record is settled before the entry goes: its dying callback may schedule again.
    forgetIfEmpty(target);
    dropUpdate(update);
}

void Scheduler::dropUpdate(UpdateEntry* e) {
    e->dead = true;
    if (!mInUpdate) {
        // Between frames the list is sorted and nothing waits to join it: the entry is found by
        // its place and goes at once, so nothing of a dead target lingers until a next frame.
        auto it = std::lower_bound(mUpdates.begin(), mUpdates.end(), e,
                                   [](const std::unique_ptr<UpdateEntry>& a, const UpdateEntry* b) {
                                       return a->priority != b->priority ? a->priority < b->priority
                                                                         : a->order < b->order;
                                   });
        if (it != mUpdates.end() && it->get() == e) {
            // Taken out and erased before its callback dies, so that code run by a dying capture
            // meets a complete list.
            std::unique_ptr<UpdateEntry> gone = std::move(*it);
            mUpdates.erase(it);
            const size_t spare = mSpareUpdates.size();
            recycle(std::move(gone));
            releaseSpareCallbacks(spare, mSpareTimers.size());
            return;
        }
    }
    // The count is only tested against zero, so an entry still waiting in mNewUpdates may be
    // included; endFrame() discards that one separately.
    ++mDeadUpdates;  // swept at the frame's end
}

void Scheduler::sweepTimersBetweenFrames() {
    // Timers are few; between frames a dead one goes at once (during a frame, at its end).
    if (mInUpdate || mDeadTimers == 0) return;
    const size_t spare = mSpareTimers.size();
    sweepDeadTimers();
    releaseSpareCallbacks(mSpareUpdates.size(), spare);
}

void Scheduler::sweepDeadTimers() {
    // Kept timers close up in order; dead ones go to the spares.
    size_t kept = 0;
    for (size_t i = 0; i < mTimers.size(); ++i) {
        if (mTimers[i]->dead)
            recycle(std::move(mTimers[i]));
        else if (kept != i)
            mTimers[kept++] = std::move(mTimers[i]);
        else
            ++kept;
    }
    mTimers.resize(kept);
    mDeadTimers = 0;
}

void Scheduler::killTimer(TimerEntry& timer) {
    if (timer.dead) return;
    timer.dead = true;
    ++mDeadTimers;
    auto it = mTargets.find(timer.target);
    if (it != mTargets.end() && it->second.timers > 0) --it->second.timers;
}

void Scheduler::forgetIfEmpty(const void* target) {
    auto it = mTargets.find(target);
    // A paused target keeps its record even with nothing scheduled, so that what is scheduled
    // later starts out paused.
    if (it != mTargets.end() && !it->second.update && it->second.timers == 0 && !it->second.paused)
        eraseTarget(it);
}

void Scheduler::schedule(Callback callback, const void* target, float interval, unsigned repeat, float delay,
                         bool paused, const std::string& key) {
    TargetInfo& info = infoFor(target);
    if (info.timers > 0) {
        for (auto& t : mTimers)
            if (!t->dead && t->target == target && t->key == key) killTimer(*t);
    }
    std::unique_ptr<TimerEntry> entry = takeTimerEntry();
    entry->target = target;
    entry->key.assign(key);  // a spare entry keeps its key's storage
    entry->elapsed = 0;
    entry->dead = false;
    entry->interval = std::max(0.f, interval);
    entry->repeat = repeat;
    entry->delay = std::max(0.f, delay);
    // With a delay, the first firing is due after the delay and not after the interval. The repeat
    // value counts the firings after the first: delay 1, interval 0.5 and repeat 2 fire at 1, 1.5
    // and 2 seconds.
    entry->inDelay = delay > 0.f;
    entry->paused = paused || info.paused;
    entry->callback = std::move(callback);
    mTimers.push_back(std::move(entry));
    ++info.timers;
    // Comes last, because it may destroy captures that schedule or unschedule, after which info
    // could be gone.
    sweepTimersBetweenFrames();
}

void Scheduler::unschedule(const std::string& key, const void* target) {
    auto it = mTargets.find(target);
    if (it == mTargets.end() || it->second.timers == 0) return;
    for (auto& t : mTimers)
        if (!t->dead && t->target == target && t->key == key) killTimer(*t);
    forgetIfEmpty(target);
    sweepTimersBetweenFrames();
}

void Scheduler::unscheduleAllForTarget(const void* target) {
    auto it = mTargets.find(target);
    if (it == mTargets.end()) return;
    if (it->second.timers > 0) {
        for (auto& t : mTimers)
            if (!t->dead && t->target == target) killTimer(*t);
    }
    // Read out first, as erasing the record loses it. The record goes even when the target is
    // paused, so its pause is forgotten too.
    UpdateEntry* update = it->second.update;
    eraseTarget(it);
    if (update) dropUpdate(update);
    sweepTimersBetweenFrames();
}

void Scheduler::unscheduleAllTimersForTarget(const void* target) {
    auto it = mTargets.find(target);
    if (it == mTargets.end() || it->second.timers == 0) return;
    for (auto& t : mTimers)
        if (!t->dead && t->target == target) killTimer(*t);
    forgetIfEmpty(target);
    sweepTimersBetweenFrames();
}

void Scheduler::unscheduleAll() {
    for (auto& t : mTimers)
        if (!t->dead) {
            t->dead = true;
            ++mDeadTimers;
        }
    for (auto* list : {&mUpdates, &mNewUpdates})
        for (auto& e : *list)
            if (!e->dead) {
                e->dead = true;
                ++mDeadUpdates;
            }
    mTargets.clear();
    if (!mInUpdate) endFrame();
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    auto it = mTargets.find(target);
    if (it == mTargets.end() || it->second.timers == 0) return false;
    return std::any_of(mTimers.begin(), mTimers.end(), [&](const std::unique_ptr<TimerEntry>& t) {
        return !t->dead && t->target == target && t->key == key;
    });
}

bool Scheduler::isUpdateScheduled(const void* target) const {
    auto it = mTargets.find(target);
    return it != mTargets.end() && it->second.update;
}

void Scheduler::pauseTarget(const void* target) {
    // Creates a record for an unknown target, so a pause can come before any scheduling.
    TargetInfo& info = infoFor(target);
    info.paused = true;
    if (info.update) info.update->paused = true;
    if (info.timers > 0) {
        for (auto& t : mTimers)
            if (t->target == target && !t->dead) t->paused = true;
    }
}

void Scheduler::resumeTarget(const void* target) {
    auto it = mTargets.find(target);
    if (it == mTargets.end()) return;
    TargetInfo& info = it->second;
    info.paused = false;
    if (info.update) info.update->paused = false;
    if (info.timers > 0) {
        for (auto& t : mTimers)
            if (t->target == target && !t->dead) t->paused = false;
    }
    forgetIfEmpty(target);
}

bool Scheduler::isTargetPaused(const void* target) const {
    auto it = mTargets.find(target);
    return it != mTargets.end() && it->second.paused;
}

void Scheduler::update(float rawDt) {
    // A time scale of 0 stops interval timers from advancing, yet unpaused updates and every-frame
    // timers are still called, with 0.
    const float dt = rawDt * mTimeScale;
    mInUpdate = true;
    // Nothing is inserted into either list while it is walked (new updates wait in mNewUpdates, new
    // timers are appended past `timerCount`); unscheduling only marks entries dead.
    const size_t timerCount = mTimers.size();
    for (size_t i = 0; i < mUpdates.size(); ++i) {
        UpdateEntry& e = *mUpdates[i];
        if (!e.dead && !e.paused) e.callback(dt);
    }
    for (size_t i = 0; i < timerCount && i < mTimers.size(); ++i) {
        TimerEntry& t = *mTimers[i];
        if (t.dead || t.paused) continue;
        t.elapsed += dt;
        while (!t.dead) {
            // This value also goes to the callback as its time step, so an interval timer gets its
            // nominal period and not the time that really passed.
            const double due = t.inDelay ? t.delay : t.interval;
            if (t.elapsed + kTimeEpsilon < due) break;
            // Subtracting keeps the surplus for the next firing, so timers do not drift: interval
            // 0.1 with a frame of 0.35 fires three times and leaves 0.05. A firing let through by
            // the epsilon leaves a tiny negative rest.
            t.elapsed = due > 0 ? t.elapsed - due : 0;
            t.inDelay = false;
            const bool last = t.repeat == 0;
            if (!last && t.repeat != kRepeatForever) --t.repeat;
            // Killed before the call, so the callback finds its key free and may schedule it again
            // without the new timer being touched.
            if (last) killTimer(t);
            // The entry stays alive until endFrame, even if the callback replaces or unschedules it.
            t.callback(due > 0 ? static_cast<float>(due) : dt);
            // An every-frame timer fires once per frame; an interval timer catches up.
            if (last || t.interval <= 0.f) break;
        }
    }
    mInUpdate = false;
    endFrame();
}

// Applies what a frame put off, in an order that matters: dead entries leave first, the rest is
// sorted if needed, and only then are new updates inserted, since that insertion's binary search
// needs a sorted list. It also runs between frames, after an update is rescheduled or
// unscheduleAll().
void Scheduler::endFrame() {
    const size_t spareUpdates = mSpareUpdates.size(), spareTimers = mSpareTimers.size();
    if (mDeadUpdates > 0) {
        size_t kept = 0;
        for (size_t i = 0; i < mUpdates.size(); ++i) {
            if (mUpdates[i]->dead)
                recycle(std::move(mUpdates[i]));
            else if (kept != i)
                mUpdates[kept++] = std::move(mUpdates[i]);
            else
                ++kept;
        }
        mUpdates.resize(kept);
        mDeadUpdates = 0;
    }
    if (mResort) {
        std::stable_sort(mUpdates.begin(), mUpdates.end(), runsBefore);
        mResort = false;
    }
    for (auto& e : mNewUpdates) {
        if (!e->dead)
            insertUpdate(std::move(e));
        else
            recycle(std::move(e));
    }
    mNewUpdates.clear();
    // Done after the insertion, so an update scheduled twice in the same frame also receives its
    // second callback.
    if (mReplacements) {
        for (auto& e : mUpdates) {
            if (e->replacement) {
                e->callback = std::move(e->replacement);
                e->replacement = nullptr;
            }
        }
        mReplacements = false;
    }
    if (mDeadTimers > 0) sweepDeadTimers();
    releaseSpareCallbacks(spareUpdates, spareTimers);
}

}  // namespace eng
