// Per-frame updates and timed callbacks.
//
// Each frame the director calls update(dt) once. Updates run first, ordered by priority (lower
// first; equal priorities in the order they were scheduled), then the timed callbacks in the order
// they were scheduled. dt is multiplied by the time scale. Anything scheduled while a frame's
// update is running starts taking part on the next frame. Targets are not retained: an object
// must unschedule itself before it dies (Node does this in cleanup and in its destructor).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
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
    void scheduleOnce(Callback callback, const void* target, float delay, bool paused, const std::string& key) {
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
        bool fresh = true;  // scheduled during the current frame: waits for the next
        Callback callback;
    };

    void purgeDead();

    std::vector<UpdateEntry> mUpdates;
    std::vector<TimerEntry> mTimers;
    std::vector<const void*> mPausedTargets;  // targets paused before they scheduled anything
    uint64_t mNextOrder = 0;
    float mTimeScale = 1.f;
    bool mInUpdate = false;
};

}  // namespace eng
