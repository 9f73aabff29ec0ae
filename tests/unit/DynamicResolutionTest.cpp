// The dynamic resolution against simulated machines: the frame interval each frame is a function
// of the scale drawn at (the fill cost grows with the pixels, the square of the scale).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "engine/core/DynamicResolution.h"

using eng::DynamicResolution;

namespace {

constexpr float kFrame = 1.f / 60.f;

struct Trace {
    std::vector<float> scales;  // after each frame
    int changes = 0;
};

// Feeds `frames` intervals given by machine(scale, frame index).
Trace simulate(DynamicResolution& dr, int frames, const std::function<float(float, int)>& machine) {
    Trace run;
    for (int i = 0; i < frames; ++i) {
        if (dr.addFrame(machine(dr.scale(), i))) ++run.changes;
        run.scales.push_back(dr.scale());
    }
    return run;
}

// A machine that fills `pixelsPerFrame` scale-squared units within a 60 Hz frame: frames at a
// scale whose fill takes longer come at the next vertical blank that follows it.
std::function<float(float, int)> fillLimited(float holdsUpTo) {
    return [holdsUpTo](float scale, int) {
        const float cost = kFrame * (scale * scale) / (holdsUpTo * holdsUpTo);
        return cost <= kFrame ? kFrame : kFrame * std::ceil(cost / kFrame);
    };
}

TEST(DynamicResolution, FollowsWhatTheMachineCanFill) {
    struct Case {
        const char* what;
        float holdsUpTo;   // the highest scale the machine draws in a frame
        float settlesLow;  // the scale it must settle at, within
        float settlesHigh;
    };
    const Case cases[] = {
        {"a fast machine keeps the highest scale", 4.f, 2.f, 2.f},
        {"a slow one comes down to what it holds", 1.3f, 1.f, 1.3f},
        {"a very slow one stops at the lowest", 0.7f, 0.9f, 0.9f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DynamicResolution dr;
        dr.setRange(0.9f, 2.f);
        EXPECT_FLOAT_EQ(dr.scale(), 2.f);  // starts at the highest
        const Trace run = simulate(dr, 60 * 120, fillLimited(c.holdsUpTo));
        for (float s : run.scales) {
            ASSERT_GE(s, 0.9f);
            ASSERT_LE(s, 2.f);
        }
        // Over the last minute: inside the expected band, nearly always.
        int inside = 0;
        for (size_t i = run.scales.size() - 3600; i < run.scales.size(); ++i)
            inside += run.scales[i] >= c.settlesLow - 1e-4f && run.scales[i] <= c.settlesHigh + 1e-4f;
        EXPECT_GE(inside, 3500) << "changes " << run.changes;
    }
}

TEST(DynamicResolution, ARaiseThatFailsMakesTheNextOneWaitLonger) {
    DynamicResolution dr;
    dr.setRange(1.f, 2.f);
    // 1.25 holds, 1.5625 does not: every raise from 1.25 fails.
    const Trace run = simulate(dr, 60 * 600, fillLimited(1.4f));
    EXPECT_EQ(dr.raiseWait(), DynamicResolution::Config{}.maxRaiseWindows);
    // Ten minutes: the failed raises get rarer; at the longest wait (64 windows of 30 frames) a
    // raise comes about every 32 s, so a handful after the first minute.
    int changesAfterFirstMinute = 0;
    for (size_t i = 3600; i < run.scales.size(); ++i)
        changesAfterFirstMinute += run.scales[i] != run.scales[i - 1];
    EXPECT_LE(changesAfterFirstMinute, 2 * 20);
    EXPECT_GE(changesAfterFirstMinute, 2);  // it keeps trying, seldom
}

// The browser benchmark's machine: the lowest scale holds but for rare hiccups (a frame in 500
// late at random), the next step above it makes every other frame late, the rest every frame.
// Each raise tried there fails; the late frames those trials cost must stay a small share, or
// the player sees the stutter (and the p99 frame interval is two vsyncs). 20 seconds after 5 of
// settling, over 20 runs of hiccups: the trials used to cost 3 % of the frames.
TEST(DynamicResolution, RaisesThatFailCostFewLateFrames) {
    double lateShare = 0;
    int worst = 0;
    constexpr int kRuns = 20;
    for (unsigned seed = 1; seed <= kRuns; ++seed) {
        DynamicResolution dr;
        dr.setRange(0.89f, 2.f);
        std::mt19937 hiccups(seed);
        float seconds = 0.f;
        int late = 0, frames = 0;
        while (seconds < 25.f) {
            const float scale = dr.scale();
            const unsigned lateIn1000 = scale < 0.9f ? 2 : scale < 1.12f ? 500 : 1000;
            const float interval = hiccups() % 1000 < lateIn1000 ? 2.f * kFrame : kFrame;
            dr.addFrame(interval);
            seconds += interval;
            if (seconds > 5.f) {
                ++frames;
                late += interval > kFrame * 1.5f;
            }
        }
        lateShare += double(late) / frames / kRuns;
        worst = std::max(worst, late);
    }
    EXPECT_LT(lateShare, 0.01) << "worst run: " << worst << " late frames";
}

TEST(DynamicResolution, ARaiseThatHoldsShortensTheWaitAgain) {
    DynamicResolution dr;
    dr.setRange(1.f, 2.f);
    // A slow spell (failed raises lengthen the wait), then the machine is fast again.
    simulate(dr, 60 * 120, fillLimited(1.4f));
    const int longWait = dr.raiseWait();
    ASSERT_GT(longWait, DynamicResolution::Config{}.raiseWindows);
    simulate(dr, 60 * 300, fillLimited(4.f));
    EXPECT_FLOAT_EQ(dr.scale(), 2.f);
    EXPECT_LT(dr.raiseWait(), longWait);
}

TEST(DynamicResolution, StallsAndTheFramesAfterAChangeAreNotJudged) {
    DynamicResolution::Config config;
    config.windowSeconds = config.settleSeconds = 100.f;  // counted in frames only
    DynamicResolution dr(config);
    dr.setRange(1.f, 2.f);
    // Stalls only (a hidden tab, a long load): nothing changes.
    Trace run = simulate(dr, 600, [](float, int) { return 0.5f; });
    EXPECT_EQ(run.changes, 0);
    // Late frames: the first lowering needs the settling frames plus the late frames that lower a
    // window (a quarter of it), not the whole window.
    const int lateToLower = int(std::ceil(config.lowerAtLate * float(config.windowFrames)));
    dr.reset();
    run = simulate(dr, config.settleFrames + lateToLower - 1, [](float, int) { return 0.05f; });
    EXPECT_EQ(run.changes, 0);
    EXPECT_TRUE(dr.addFrame(0.05f));
    EXPECT_FLOAT_EQ(dr.scale(), 2.f * config.step);
    // Right after it, late frames again are not judged until the buffer settled.
    run = simulate(dr, config.settleFrames + lateToLower - 1, [](float, int) { return 0.05f; });
    EXPECT_EQ(run.changes, 0);
    EXPECT_TRUE(dr.addFrame(0.05f));
    // A few late frames in a window (under a quarter) lower nothing.
    dr.reset();
    run = simulate(dr, 30 * 20, [](float, int i) { return i % 5 == 0 ? 0.05f : kFrame; });
    EXPECT_EQ(run.changes, 0);
}

TEST(DynamicResolution, AVerySlowPhoneComesDownInAFewSeconds) {
    // Five frames a second at every scale: windows of half a second, not of 30 frames (six seconds).
    DynamicResolution dr;
    dr.setRange(0.8f, 2.f);
    float seconds = 0.f;
    while (dr.scale() > dr.lowest() && seconds < 60.f) {
        dr.addFrame(0.2f);
        seconds += 0.2f;
    }
    EXPECT_FLOAT_EQ(dr.scale(), 0.8f);
    EXPECT_LE(seconds, 5.f);
}

TEST(DynamicResolution, TheRangeKeepsTheScaleInside) {
    DynamicResolution dr;
    dr.setRange(2.f, 1.f);  // given the wrong way round
    EXPECT_FLOAT_EQ(dr.lowest(), 1.f);
    EXPECT_FLOAT_EQ(dr.highest(), 2.f);
    EXPECT_FLOAT_EQ(dr.scale(), 2.f);
    simulate(dr, 60 * 30, fillLimited(1.f));
    EXPECT_LT(dr.scale(), 1.5f);
    // A new range (the page grew, another screen's devicePixelRatio) clamps the scale it had.
    dr.setRange(1.5f, 3.f);
    EXPECT_FLOAT_EQ(dr.scale(), 1.5f);
    dr.setRange(0.5f, 1.f);
    EXPECT_FLOAT_EQ(dr.scale(), 1.f);
    // Nonsense is ignored.
    dr.setRange(0.f, -1.f);
    EXPECT_FLOAT_EQ(dr.highest(), 1.f);
    EXPECT_FALSE(dr.addFrame(-1.f));
}

}  // namespace
