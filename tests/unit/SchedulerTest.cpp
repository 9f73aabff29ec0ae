// The scheduler on its own: update order, what changes mid-frame, timers, pauses, and that a
// dying target leaves nothing behind.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Scheduler.h"

using namespace eng;

namespace {

// Distinct addresses to stand for targets.
struct Targets {
    int t[8] = {};
    const void* operator[](int i) const { return &t[i]; }
};

TEST(Scheduler, UpdatesRunByPriorityThenSchedulingOrder) {
    Scheduler s;
    Targets t;
    std::string order;
    s.scheduleUpdate(t[0], 0, false, [&](float) { order += 'a'; });
    s.scheduleUpdate(t[1], -1, false, [&](float) { order += 'b'; });
    s.scheduleUpdate(t[2], 0, false, [&](float) { order += 'c'; });
    s.scheduleUpdate(t[3], 5, false, [&](float) { order += 'd'; });
    s.update(1.f / 60);
    EXPECT_EQ(order, "bacd");
    // A new priority for a scheduled target moves it; its place among equals stays its first.
    s.scheduleUpdate(t[3], -2, false, [&](float) { order += 'D'; });
    order.clear();
    s.update(1.f / 60);
    EXPECT_EQ(order, "Dbac");
}

// Whatever a callback schedules (before or after itself in the order) runs from the next frame,
// once per frame; nothing that already ran this frame runs again.
TEST(Scheduler, SchedulingMidFrameTakesPartFromTheNextFrameOnly) {
    struct Case {
        const char* what;
        int newPriority;
    };
    for (const Case& c : {Case{"ahead of the running one", -10}, Case{"behind the running one", 10},
                          Case{"beside the running one", 0}}) {
        SCOPED_TRACE(c.what);
        Scheduler s;
        Targets t;
        int runs = 0, added = 0;
        bool scheduled = false;
        s.scheduleUpdate(t[0], 0, false, [&](float) {
            ++runs;
            if (!scheduled) {
                scheduled = true;
                s.scheduleUpdate(t[1], c.newPriority, false, [&](float) { ++added; });
            }
        });
        s.update(1.f / 60);
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(added, 0);
        EXPECT_TRUE(s.isUpdateScheduled(t[1]));
        s.update(1.f / 60);
        EXPECT_EQ(runs, 2);
        EXPECT_EQ(added, 1);
    }
}

TEST(Scheduler, ACallbackMayReplaceOrRemoveItselfWhileRunning) {
    Scheduler s;
    Targets t;
    std::string log;
    s.scheduleUpdate(t[0], 0, false, [&](float) {
        log += '1';
        // Replacing destroys nothing that is running: the new one takes over next frame.
        s.scheduleUpdate(t[0], 0, false, [&](float) {
            log += '2';
            s.unscheduleUpdate(t[0]);
        });
        log += '!';
    });
    s.scheduleUpdate(t[1], 1, false, [&](float) { log += 'x'; });
    for (int i = 0; i < 4; ++i) s.update(1.f / 60);
    EXPECT_EQ(log, "1!x2xxx");
    EXPECT_FALSE(s.isUpdateScheduled(t[0]));
}

TEST(Scheduler, UnschedulingAnotherTargetMidFrameSkipsItThatFrame) {
    Scheduler s;
    Targets t;
    int later = 0;
    s.scheduleUpdate(t[0], 0, false, [&](float) { s.unscheduleAllForTarget(t[1]); });
    s.scheduleUpdate(t[1], 1, false, [&](float) { ++later; });
    s.update(1.f / 60);
    s.update(1.f / 60);
    EXPECT_EQ(later, 0);
}

TEST(Scheduler, TimersHonourDelayIntervalRepeatAndTimeScale) {
    Scheduler s;
    Targets t;
    std::vector<int> fires;  // frame numbers
    int frame = 0;
    // First after 0.5 s, then every 0.25 s, 3 times in all.
    s.schedule([&](float) { fires.push_back(frame); }, t[0], 0.25f, 2, 0.5f, false, "tick");
    for (frame = 1; frame <= 120; ++frame) s.update(1.f / 60);
    EXPECT_EQ(fires, (std::vector<int>{30, 45, 60}));
    EXPECT_FALSE(s.isScheduled("tick", t[0]));

    // At half speed a 1-s one-shot fires after two seconds of frames.
    fires.clear();
    s.setTimeScale(0.5f);
    s.scheduleOnce([&](float) { fires.push_back(frame); }, t[0], 1.f, false, "once");
    const int start = frame;
    for (int i = 0; i < 150; ++i) {
        ++frame;
        s.update(1.f / 60);
    }
    ASSERT_EQ(fires.size(), 1u);
    EXPECT_EQ(fires[0] - start, 120);
}

TEST(Scheduler, AnIntervalTimerCatchesUpAfterAStallAnEveryFrameOneDoesNot) {
    Scheduler s;
    Targets t;
    int interval = 0, everyFrame = 0;
    s.schedule([&](float) { ++interval; }, t[0], 0.1f, Scheduler::kRepeatForever, 0.f, false, "i");
    s.schedule([&](float) { ++everyFrame; }, t[1], 0.f, Scheduler::kRepeatForever, 0.f, false, "f");
    s.update(0.55f);
    EXPECT_EQ(interval, 5);
    EXPECT_EQ(everyFrame, 1);
}

TEST(Scheduler, SchedulingAKeyAgainReplacesItEvenFromItsOwnCallback) {
    Scheduler s;
    Targets t;
    std::string log;
    s.schedule(
        [&](float) {
            log += 'a';
            s.schedule([&](float) { log += 'b'; }, t[0], 0.f, 0, 0.f, false, "k");
        },
        t[0], 0.f, Scheduler::kRepeatForever, 0.f, false, "k");
    for (int i = 0; i < 3; ++i) s.update(1.f / 60);
    EXPECT_EQ(log, "ab");
    EXPECT_FALSE(s.isScheduled("k", t[0]));
}

TEST(Scheduler, PauseHoldsUpdatesAndTimersAndIsRememberedBeforeScheduling) {
    Scheduler s;
    Targets t;
    int updates = 0, timers = 0;
    s.pauseTarget(t[0]);  // paused before it schedules anything
    s.scheduleUpdate(t[0], 0, false, [&](float) { ++updates; });
    s.schedule([&](float) { ++timers; }, t[0], 0.f, Scheduler::kRepeatForever, 0.f, false, "t");
    s.update(1.f / 60);
    EXPECT_EQ(updates + timers, 0);
    EXPECT_TRUE(s.isTargetPaused(t[0]));
    s.resumeTarget(t[0]);
    s.update(1.f / 60);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(timers, 1);
}

// A target that dies and whose address is used again by a new object starts clean.
TEST(Scheduler, ATargetAddressUsedAgainStartsClean) {
    Scheduler s;
    Targets t;
    int old = 0, fresh = 0;
    s.pauseTarget(t[0]);
    s.scheduleUpdate(t[0], 0, false, [&](float) { ++old; });
    s.schedule([&](float) { ++old; }, t[0], 0.f, Scheduler::kRepeatForever, 0.f, false, "t");
    s.unscheduleAllForTarget(t[0]);
    EXPECT_FALSE(s.isTargetPaused(t[0]));
    EXPECT_FALSE(s.isUpdateScheduled(t[0]));
    EXPECT_FALSE(s.isScheduled("t", t[0]));
    s.scheduleUpdate(t[0], 0, false, [&](float) { ++fresh; });
    s.update(1.f / 60);
    EXPECT_EQ(old, 0);
    EXPECT_EQ(fresh, 1);
}

// Many targets come and go without a frame in between (a tool building screens, a course being
// generated): the survivors keep their order and run once each.
TEST(Scheduler, ChurnWithoutFramesKeepsTheSurvivorsInOrder) {
    Scheduler s;
    std::vector<int> targets(300);
    std::vector<int> ran;
    for (int round = 0; round < 10; ++round) {
        for (int i = 0; i < 300; ++i)
            s.scheduleUpdate(&targets[size_t(i)], i % 3, false, [&ran, i](float) { ran.push_back(i); });
        for (int i = 0; i < 300; ++i)
            if (round < 9 || i % 10 != 0) s.unscheduleAllForTarget(&targets[size_t(i)]);
    }
    s.update(1.f / 60);
    std::vector<int> expected;
    for (int p = 0; p < 3; ++p)
        for (int i = 0; i < 300; i += 10)
            if (i % 3 == p) expected.push_back(i);
    EXPECT_EQ(ran, expected);
}

// Entries that went are reused by later ones: what a callback captured still goes when its
// entry goes (at once between frames, at the frame's end when it went mid-frame), and a reused
// entry carries nothing of its last owner (its elapsed time, its key, its pause).
TEST(Scheduler, AGoneEntryLetsGoOfItsCapturesAndIsReusedClean) {
    Scheduler s;
    Targets t;
    auto held = std::make_shared<int>(0);
    s.scheduleUpdate(t[0], 0, false, [held](float) {});
    s.schedule([held](float) {}, t[1], 1.f, Scheduler::kRepeatForever, 0.f, false, "slow");
    EXPECT_EQ(held.use_count(), 3);
    s.update(0.6f);  // the timer is 0.6 s into its second
    s.unscheduleUpdate(t[0]);
    s.unschedule("slow", t[1]);
    EXPECT_EQ(held.use_count(), 1);

    // Mid-frame: the running callback removes itself and its target's timer; both captures go
    // once the frame is over, not while the callback runs.
    long seenDuring = 0;
    s.scheduleUpdate(t[2], 0, false, [&, held](float) {
        s.unscheduleAllForTarget(t[2]);
        seenDuring = held.use_count();
    });
    s.schedule([held](float) {}, t[2], 0.f, Scheduler::kRepeatForever, 0.f, false, "k");
    s.update(1.f / 60);
    EXPECT_EQ(seenDuring, 3);
    EXPECT_EQ(held.use_count(), 1);

    // The reused timer starts its own interval afresh, under its own key.
    int fired = 0;
    s.schedule([&](float) { ++fired; }, t[3], 1.f, Scheduler::kRepeatForever, 0.f, false, "fresh");
    s.update(0.5f);
    EXPECT_EQ(fired, 0);
    EXPECT_FALSE(s.isScheduled("slow", t[3]));
    EXPECT_TRUE(s.isScheduled("fresh", t[3]));
    s.update(0.5f);
    EXPECT_EQ(fired, 1);
    // A reused target record is not paused by its last owner's pause.
    s.pauseTarget(t[4]);
    s.resumeTarget(t[4]);
    int ran = 0;
    s.scheduleUpdate(t[5], 0, false, [&](float) { ++ran; });
    s.update(1.f / 60);
    EXPECT_EQ(ran, 1);
}

// A capture may hold the last reference to an object that unschedules itself (and others) as it
// dies: a node held by a timer's lambda. Letting go of it must leave the lists whole.
TEST(Scheduler, ACaptureThatUnschedulesAsItDiesLeavesTheListsWhole) {
    Scheduler s;
    Targets t;
    struct Unscheduler {
        Scheduler* s;
        const void* a;
        const void* b;
        ~Unscheduler() {
            s->unscheduleAllForTarget(a);
            s->unscheduleAllForTarget(b);
            s->scheduleUpdate(b, 0, false, [](float) {});  // and schedules something anew
        }
    };
    std::string order;
    for (bool midFrame : {false, true}) {
        SCOPED_TRACE(midFrame ? "mid-frame" : "between frames");
        order.clear();
        auto dying = std::make_shared<Unscheduler>(Unscheduler{&s, t[1], t[2]});
        s.scheduleUpdate(t[0], 0, false, [&, dying](float) {
            order += 'a';
            if (midFrame) s.unscheduleUpdate(t[0]);
        });
        s.scheduleUpdate(t[1], 1, false, [&](float) { order += 'b'; });
        s.schedule([&](float) { order += 'c'; }, t[2], 0.f, Scheduler::kRepeatForever, 0.f, false, "c");
        s.scheduleUpdate(t[3], 2, false, [&](float) { order += 'd'; });
        dying.reset();
        if (!midFrame) s.unscheduleUpdate(t[0]);  // the last holder goes here
        s.update(1.f / 60);
        s.update(1.f / 60);
        EXPECT_EQ(order, midFrame ? "abdcd" : "dd");
        EXPECT_FALSE(s.isUpdateScheduled(t[0]));
        EXPECT_FALSE(s.isUpdateScheduled(t[1]));
        EXPECT_TRUE(s.isUpdateScheduled(t[2]));
        EXPECT_FALSE(s.isScheduled("c", t[2]));
        s.unscheduleAll();
    }
}

}  // namespace
