// The simulation's clock: fixed 1/60 s steps whatever the frames take, the same generator formula
// as POSIX lrand48, and trigonometry of our own that agrees with the C library.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Random.h"
#include "engine/core/Scheduler.h"
#include "engine/core/StableMath.h"

namespace {

TEST(FixedStep, FramesOfAnyLengthAddUpToWholeStepsAndAStallIsDropped) {
    struct Case {
        const char* what;
        double frame;  // seconds per frame
        int frames;
        long steps;  // steps the frames must give in all
    };
    const Case cases[] = {
        {"a 60 Hz display", 1.0 / 60.0, 60, 60},
        {"a 60 Hz display whose frames come a little early", 1.0 / 60.0 - 5e-5, 60, 60},
        {"a 120 Hz display: a step every second frame", 1.0 / 120.0, 120, 60},
        {"a 30 Hz display: two steps a frame", 1.0 / 30.0, 30, 60},
        {"a 144 Hz display", 1.0 / 144.0, 144, 60},
        {"stalls of a second: four steps each, the rest dropped", 1.0, 3, 12},
    };
    eng::Director& director = eng::Director::instance();
    for (const Case& c : cases) {
        // Whatever an earlier case left owed is spent first by a frame of no time.
        while (director.advance(0.0) > 0) {
        }
        std::vector<float> dts;
        int id = 0;
        director.getScheduler()->schedule([&dts](float dt) { dts.push_back(dt); }, &id, 0.f,
                                          eng::Scheduler::kRepeatForever, 0.f, false, "probe");
        // A step scheduled now runs from the next step on.
        director.advance(eng::Director::kSimulationStep);
        dts.clear();
        const double gameTime = director.getGameTime();
        long steps = 0;
        for (int i = 0; i < c.frames; ++i) steps += director.advance(c.frame);
        director.getScheduler()->unscheduleAllForTarget(&id);
        EXPECT_NEAR(double(steps), double(c.steps), 1.0) << c.what;
        EXPECT_EQ(long(dts.size()), steps) << c.what;
        for (float dt : dts) ASSERT_EQ(dt, eng::Director::kSimulationStep) << c.what;
        EXPECT_NEAR(director.getGameTime() - gameTime, steps * double(eng::Director::kSimulationStep), 1e-9);
    }
}

TEST(FixedStep, TheGeneratorFollowsTheLrand48Formula) {
    for (uint32_t seed : {0u, 1u, 42u, 4242u, 0x7fffffffu, 0xffffffffu}) {
        ::srand48(static_cast<long>(seed));
        eng::Rand48 ours(seed);
        for (int i = 0; i < 2000; ++i)
            ASSERT_EQ(ours.next(), ::lrand48()) << "seed " << seed << " draw " << i;
    }
}

TEST(FixedStep, ARunSeedSetAheadIsTakenOnceThenTheProcessGeneratorSeeds) {
    eng::setNextRunSeed(77);
    EXPECT_EQ(eng::takeRunSeed(), 77u);
    eng::Rand48 copy = eng::processRandom48();
    EXPECT_EQ(eng::takeRunSeed(), static_cast<uint32_t>(copy.next()));
}

TEST(FixedStep, OurTrigonometryAgreesWithTheCLibrary) {
    // Game angles and distances: a few turns either way, and coordinates of a tall course.
    for (double x = -40.0; x <= 40.0; x += 0.0137) {
        ASSERT_NEAR(eng::smath::sin(x), std::sin(x), 1e-14) << x;
        ASSERT_NEAR(eng::smath::cos(x), std::cos(x), 1e-14) << x;
        ASSERT_NEAR(eng::smath::atan(x), std::atan(x), 1e-14) << x;
    }
    for (double x : {1e-300, 1e300, -1e300, 0.0, -0.0})
        EXPECT_NEAR(eng::smath::atan(x), std::atan(x), 1e-15) << x;
    EXPECT_NEAR(eng::smath::atan(INFINITY), M_PI / 2, 1e-15);
    const double points[][2] = {{1, 0},   {0, 1},  {-1, 0},    {0, -1},    {3, 4},      {-3, 4},
                                {-3, -4}, {3, -4}, {1e-8, -5}, {-7, 1e-9}, {-7, -1e-9}, {250, 8000}};
    for (const auto& p : points) {
        EXPECT_NEAR(eng::smath::atan2(p[1], p[0]), std::atan2(p[1], p[0]), 1e-14) << p[0] << "," << p[1];
        EXPECT_NEAR(eng::smath::hypot(p[0], p[1]), std::hypot(p[0], p[1]), 1e-12);
    }
    EXPECT_EQ(eng::smath::atan2(0.0, 0.0), 0.0);
    EXPECT_TRUE(std::isnan(eng::smath::sin(NAN)));
    EXPECT_TRUE(std::isnan(eng::smath::cos(INFINITY)));
}

}  // namespace
