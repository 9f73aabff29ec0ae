// The game's random choices: rounding of a draw in single precision, bounds, shuffles.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>

#include "engine/core/Random.h"
#include "util/RandomHelper.h"

using kelvane::RandomHelper;

namespace {

TEST(RandomHelper, ScaleDrawRoundsInSinglePrecision) {
    struct Case {
        long draw;
        int low, high, out;
    };
    const Case cases[] = {
        {0, 0, 1, 0},
        {(1L << 30) - 64, 0, 1, 0},  // still below one half after the float conversion
        // 2^30 - 1 is not a float: it becomes 2^30, exactly one half, which rounds away from zero.
        // In double precision the same draw would give 0.
        {(1L << 30) - 1, 0, 1, 1},
        {1L << 30, 0, 1, 1},
        {(1L << 31) - 1, 0, 1, 1},
        {(1L << 31) - 1, -5, 5, 5},
        {0, -5, 5, -5},
        {1L << 30, -5, 5, 0},
        {1L << 29, 10, 14, 11},                       // a quarter of 4 is 1
        {3L << 28, 0, 3, 1},                          // 3/8 of 3 = 1.125
        {(1L << 31) - 1, INT_MIN, INT_MAX, INT_MAX},  // the float product rounds past the span
        {0, INT_MIN, INT_MAX, INT_MIN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RandomHelper::scaleDraw(c.draw, c.low, c.high), c.out)
            << "draw=" << c.draw << " [" << c.low << "," << c.high << "]";
    }
}

TEST(RandomHelper, EqualOrReversedBoundsReturnLowWithoutDrawing) {
    eng::seedRandom48(1234);
    const long expected = eng::random48();
    eng::seedRandom48(1234);
    EXPECT_EQ(RandomHelper::randomBetween(5, 5), 5);
    EXPECT_EQ(RandomHelper::randomBetween(7, 3), 7);
    EXPECT_EQ(eng::random48(), expected) << "no draw was consumed";
}

TEST(RandomHelper, BothBoundsOccurAtAboutHalfTheInnerRate) {
    eng::seedRandom48(42);
    std::map<int, int> counts;
    const int kDraws = 40000;
    for (int i = 0; i < kDraws; ++i) ++counts[RandomHelper::randomBetween(1, 4)];
    ASSERT_EQ(counts.size(), 4u);
    EXPECT_EQ(counts.begin()->first, 1);
    EXPECT_EQ(counts.rbegin()->first, 4);
    // Expected shares: 1/6, 1/3, 1/3, 1/6.
    EXPECT_NEAR(counts[1], kDraws / 6, 400);
    EXPECT_NEAR(counts[2], kDraws / 3, 400);
    EXPECT_NEAR(counts[3], kDraws / 3, 400);
    EXPECT_NEAR(counts[4], kDraws / 6, 400);
}

TEST(RandomHelper, SeededDrawsReplay) {
    eng::seedRandom48(7);
    std::vector<int> first;
    for (int i = 0; i < 20; ++i) first.push_back(RandomHelper::randomBetween(0, 1000));
    eng::seedRandom48(7);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(RandomHelper::randomBetween(0, 1000), first[static_cast<size_t>(i)]);
}

TEST(RandomHelper, ShuffleKeepsTheElements) {
    std::vector<int> empty;
    RandomHelper::shuffleVector(empty, 10);
    EXPECT_TRUE(empty.empty());

    std::vector<int> one{9};
    RandomHelper::shuffleVector(one, 10);
    EXPECT_EQ(one, std::vector<int>{9});

    // Two elements: every swap exchanges distinct indices, so the parity of the swap count shows.
    std::vector<int> two{1, 2};
    eng::seedRandom48(3);
    RandomHelper::shuffleVector(two, 3);
    EXPECT_EQ(two, (std::vector<int>{2, 1}));
    RandomHelper::shuffleVector(two, 4);
    EXPECT_EQ(two, (std::vector<int>{2, 1}));

    std::vector<int> many{1, 2, 3, 4, 5, 6, 7, 8};
    eng::seedRandom48(5);
    RandomHelper::shuffleVector(many, 15);
    std::vector<int> sorted = many;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_NE(many, sorted) << "15 swaps on 8 elements left them in order";
}

TEST(RandomHelper, EngineSourceIsSharedAndSeedable) {
    eng::seedRandomEngine(99);
    const auto a = eng::randomEngine()();
    eng::seedRandomEngine(99);
    EXPECT_EQ(eng::randomEngine()(), a);
}

}  // namespace
