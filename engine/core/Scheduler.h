// Per-frame updates and timed callbacks.
//
// Each frame the director calls update(dt) once. Updates run first, ordered by priority (lower
// first; equal priorities in the order they were scheduled), then the timed callbacks in the order
// they were scheduled. dt is multiplied by the time scale. Anything scheduled while a frame's
// update is running starts taking part on the next frame (so does a new update callback for a
// target that already has one). Targets are not retained: an object
// must unschedule itself before it dies (Node does this in cleanup and in its destructor).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class Scheduler {
public:
    using Callback = std::function<void(float)>;
    static constexpr unsigned kRepeatForever = 0xffffffffu;

    // Calls target's update(dt) each frame through the given function.
    void scheduleUpdate(const void* target, int priority, bool paused, Callback update);
    void unscheduleUpdate(const void* target);

    // Calls the callback every `interval` seconds (0: every frame), first after `delay` seconds
    // when delay > 0 (else after one interval), `repeat` + 1 times in all (kRepeatForever: until
    // unscheduled). Scheduling an existing key of the same target replaces it.
    void schedule(Callback callback, const void* target, float interval, unsigned repeat, float delay,
                  bool paused, const std::string& key);
    void scheduleOnce(Callback callback, const void* target, float delay, bool paused,
                      const std::string& key) {
        schedule(std::move(callback), target, 0.f, 0, delay, paused, key);
    }
    void unschedule(const std::string& key, const void* target);
    // Timers and update of the target, and its pause mark (for targets that die).
    void unscheduleAllForTarget(const void* target);
    // Timers only; the update and the pause state stay.
    void unscheduleAllTimersForTarget(const void* target);
    void unscheduleAll();
    bool isScheduled(const std::string& key, const void* target) const;
    bool isUpdateScheduled(const void* target) const;
    // True while the target has an update, a timer or a pause mark here.
    bool hasEntriesFor(const void* target) const { return mTargets.count(target) != 0; }

    void pauseTarget(const void* target);
    void resumeTarget(const void* target);
    bool isTargetPaused(const void* target) const;

    void setTimeScale(float scale) { mTimeScale = scale; }
    float getTimeScale() const { return mTimeScale; }

    void update(float dt);

private:
    struct UpdateEntry {
        const void* target;
        int priority;
        uint64_t order;
        bool paused;
        bool dead;
        Callback callback;
        Callback replacement;  // a new callback given mid-frame, taken at the frame's end
    };
    struct TimerEntry {
        const void* target;
        std::string key;
        float interval;
        unsigned repeat;     // remaining repeats after the next fire
        double delay;        // time until the first fire
        double elapsed = 0;  // since the last fire (or since scheduling, during the delay)
        bool inDelay;
        bool paused;
        bool dead = false;
        Callback callback;
    };
    // What one target has scheduled, so the common calls (a node's cleanup, a pause) need no scan.
    struct TargetInfo {
        UpdateEntry* update = nullptr;
        unsigned timers = 0;  // live timers
        bool paused = false;
    };

    static bool runsBefore(const std::unique_ptr<UpdateEntry>& a, const std::unique_ptr<UpdateEntry>& b);
    void insertUpdate(std::unique_ptr<UpdateEntry> entry);
    // Entries and target records that went are kept for the next ones (a node scheduling its
    // update again, a timer restarted), so rescheduling in a steady frame allocates nothing.
    // A recycled entry keeps its callbacks until releaseSpareCallbacks empties them, which runs
    // once the lists are consistent again: a callback's captures may hold the last reference to an
    // object whose destructor unschedules itself here.
    std::unique_ptr<UpdateEntry> takeUpdateEntry();
    std::unique_ptr<TimerEntry> takeTimerEntry();
    void recycle(std::unique_ptr<UpdateEntry> entry);
    void recycle(std::unique_ptr<TimerEntry> entry);
    void releaseSpareCallbacks(size_t updatesFrom, size_t timersFrom);
    TargetInfo& infoFor(const void* target);
    void eraseTarget(std::unordered_map<const void*, TargetInfo>::iterator it);
    void killTimer(TimerEntry& timer);
    void forgetIfEmpty(const void* target);
    void dropUpdate(UpdateEntry* entry);
    void sweepTimersBetweenFrames();
    void sweepDeadTimers();
    void endFrame();

    // Entries live on the heap so that references stay valid while callbacks change the lists.
    std::vector<std::unique_ptr<UpdateEntry>> mUpdates;     // by priority, then scheduling order
    std::vector<std::unique_ptr<UpdateEntry>> mNewUpdates;  // scheduled mid-frame
    std::vector<std::unique_ptr<TimerEntry>> mTimers;       // in scheduling order
    std::unordered_map<const void*, TargetInfo> mTargets;
    std::vector<std::unique_ptr<UpdateEntry>> mSpareUpdates;
    std::vector<std::unique_ptr<TimerEntry>> mSpareTimers;
    std::vector<std::unordered_map<const void*, TargetInfo>::node_type> mSpareTargets;
    size_t mDeadUpdates = 0, mDeadTimers = 0;
    bool mResort = false;
    bool mReplacements = false;
    uint64_t mNextOrder = 0;
    float mTimeScale = 1.f;
    bool mInUpdate = false;
};

}  // namespace eng
