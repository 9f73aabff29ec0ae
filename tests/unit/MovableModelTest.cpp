// Line-following movement on a real GameMap: snapping onto segment ends, insertion-order precedence,
// walking horizontal and slope segments, climbing on, slope consumption by the first walker, walkers
// moving down, effect status.
#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/core/Ref.h"
#include "tests/support/LogCapture.h"
#include "world/GameMap.h"
#include "world/MapLine.h"
#include "world/MapTypes.h"
#include "world/MovableModel.h"

using eng::Vec2;

namespace {

constexpr float kFrame = 1.f / 60.f;

class Movement : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Director::instance().setDesignResolutionSize(320, 480, eng::ResolutionPolicy::FixedWidth);
        mMap = GameMap::create();
        ASSERT_TRUE(mMap);
    }

    // A climber on the map at p, moving in dir with speed v (both axes), resuming defaultDir.
    eng::RefPtr<MovableModel> walker(const Vec2& p, float v, Dir dir = Dir::Up, Dir defaultDir = Dir::Up) {
        eng::RefPtr<MovableModel> m = MovableModel::create();
        m->setGameMap(mMap.get());
        m->setPosition(p);
        m->setSpeed(v);
        m->setDir(dir);
        m->setDefaultDir(defaultDir);
        return m;
    }

    MapLine* addLine(MapLine::Type type, float x1, float y1, float x2, float y2) {
        MapLine* line = MapLine::create(type, x1, y1, x2, y2);
        mMap->addSlopeLine(line);
        return line;
    }

    bool onMap(int objectID) const {
        for (MapLine* line : mMap->getHoriLines())
            if (line->getLineObjectID() == objectID) return true;
        return false;
    }

    // Steps until the model's direction is back to `dir` after having left it, or maxFrames pass.
    int stepUntilDir(MovableModel* m, Dir dir, int maxFrames) {
        for (int i = 1; i <= maxFrames; ++i) {
            m->move(kFrame);
            if (m->getDir() == dir) return i;
        }
        return -1;
    }

    eng::RefPtr<GameMap> mMap;
};

TEST_F(Movement, SnapsOntoASegmentStartAndWalksRightOnTheNextFrame) {
    // 130 points/s climb a little over 2.17 points per frame: the start 1 point above must not be
    // overshot.
    MapLine* line = addLine(MapLine::Type::Generated, 115, 101, 205, 101);
    auto dog = walker({115, 100}, 130);
    dog->move(kFrame);
    EXPECT_EQ(dog->getPosition(), Vec2(115, 101));
    EXPECT_EQ(dog->getDir(), Dir::Up);
    EXPECT_EQ(dog->getNextDir(), Dir::Right);
    ASSERT_TRUE(dog->getHoriLine());
    EXPECT_EQ(dog->getHoriLine()->getLineObjectID(), line->getLineObjectID());
    EXPECT_NE(dog->getHoriLine(), line) << "the walker keeps a clone, not the map's segment";

    dog->move(kFrame);
    EXPECT_EQ(dog->getDir(), Dir::Right);
    EXPECT_FLOAT_EQ(dog->getPositionX(), 115 + 130 * kFrame);
    EXPECT_EQ(dog->getPositionY(), 101);
}

TEST_F(Movement, MeetingASegmentAtItsEndWalksLeft) {
    addLine(MapLine::Type::Generated, 25, 110, 115, 110);
    auto dog = walker({115, 109}, 130);
    dog->move(kFrame);
    EXPECT_EQ(dog->getPosition(), Vec2(115, 110));
    EXPECT_EQ(dog->getNextDir(), Dir::Left);
}

TEST_F(Movement, TwoSegmentsInOneStepTheEarlierInsertedWins) {
    // The farther one was inserted first: precedence is insertion order, not distance.
    MapLine* far = addLine(MapLine::Type::Generated, 115, 102, 205, 102);
    addLine(MapLine::Type::Generated, 25, 101, 115, 101);
    auto dog = walker({115, 100}, 130);
    dog->move(kFrame);
    EXPECT_EQ(dog->getPosition(), Vec2(115, 102));
    ASSERT_TRUE(dog->getHoriLine());
    EXPECT_EQ(dog->getHoriLine()->getLineObjectID(), far->getLineObjectID());
    EXPECT_EQ(dog->getNextDir(), Dir::Right);
}

TEST_F(Movement, WalksAHorizontalSegmentAndClimbsOnWithoutRedetectingIt) {
    MapLine* line = addLine(MapLine::Type::Generated, 115, 101, 205, 101);
    auto dog = walker({115, 100}, 130);
    dog->move(kFrame);  // snaps onto the start
    int frames = stepUntilDir(dog.get(), Dir::Right, 2);
    ASSERT_EQ(frames, 1);
    // 90 points at 130/s: the end is reached on the 42nd frame of walking and snapped exactly.
    frames = 1;
    while (dog->getNextDir() != Dir::Up && frames < 100) {
        dog->move(kFrame);
        ++frames;
    }
    EXPECT_EQ(frames, 42);
    EXPECT_EQ(dog->getPosition(), Vec2(205, 101));

    // Standing on the end point: the next step climbs straight up instead of meeting it again.
    dog->move(kFrame);
    EXPECT_EQ(dog->getDir(), Dir::Up);
    EXPECT_FLOAT_EQ(dog->getPositionY(), 101 + 130 * kFrame);
    EXPECT_EQ(dog->getPositionX(), 205);
    EXPECT_EQ(dog->getNextDir(), Dir::None);
    EXPECT_TRUE(onMap(line->getLineObjectID())) << "generated segments are never consumed";
}

TEST_F(Movement, SlopeDrawnRightToLeftMetAtItsStartIsWalkedLeftAndConsumed) {
    // Drawn from x 205 down-left to x 115: start (205, 110), end (115, 150).
    MapLine* slope = addLine(MapLine::Type::UserSlope, 205, 110, 115, 150);
    const int id = slope->getLineObjectID();
    auto dog = walker({205, 108}, 130);
    dog->move(kFrame);
    EXPECT_EQ(dog->getPosition(), Vec2(205, 110));
    EXPECT_EQ(dog->getNextDir(), Dir::Left);

    // Walk toward (115, 150) until it is reached, then one more frame on it consumes the segment.
    int frames = 0;
    while (dog->getPosition() != Vec2(115, 150) && frames < 200) {
        dog->move(kFrame);
        ++frames;
        EXPECT_EQ(dog->getDir(), Dir::Left);
    }
    ASSERT_EQ(dog->getPosition(), Vec2(115, 150));
    EXPECT_TRUE(onMap(id)) << "landing on the end is not yet finishing the slope";
    EXPECT_NE(mMap->getRouteLineNode(slope), nullptr);

    eng::RefPtr<MapLine> keep = slope;  // to ask the map about its drawing afterwards
    dog->move(kFrame);
    EXPECT_EQ(dog->getPosition(), Vec2(115, 150));
    EXPECT_FALSE(onMap(id));
    EXPECT_EQ(mMap->getRouteLineNode(keep.get()), nullptr) << "its route line went with it";
    EXPECT_EQ(dog->getHoriLine(), nullptr);
    EXPECT_EQ(dog->getNextDir(), Dir::Up);

    dog->move(kFrame);
    EXPECT_EQ(dog->getDir(), Dir::Up);
    EXPECT_FLOAT_EQ(dog->getPositionY(), 150 + 130 * kFrame);
}

TEST_F(Movement, RisingSlopeIsWalkedUpwardAndASecondWalkerClimbsPast) {
    MapLine* slope = addLine(MapLine::Type::UserSlope, 25, 200, 115, 260);
    const int id = slope->getLineObjectID();
    auto first = walker({25, 199}, 130);
    first->move(kFrame);
    EXPECT_EQ(first->getPosition(), Vec2(25, 200));
    EXPECT_EQ(first->getNextDir(), Dir::Right);

    float lastY = 200;
    int frames = 0;
    while (onMap(id) && frames < 200) {
        first->move(kFrame);
        ++frames;
        EXPECT_GE(first->getPositionY(), lastY);
        lastY = first->getPositionY();
    }
    ASSERT_FALSE(onMap(id));
    EXPECT_EQ(first->getPosition(), Vec2(115, 260));
    // sqrt(90^2 + 60^2) = 108.2 points at 130/s: 50 frames to land, one more on the end.
    EXPECT_EQ(frames, 51);

    // A second walker on the same line later finds nothing to cross.
    auto second = walker({115, 250}, 130);
    for (int i = 0; i < 10; ++i) second->move(kFrame);
    EXPECT_EQ(second->getDir(), Dir::Up);
    EXPECT_EQ(second->getPositionX(), 115);
    EXPECT_GT(second->getPositionY(), 260);
}

TEST_F(Movement, LevelSlopeIsWalkedNotJumped) {
    MapLine* slope = addLine(MapLine::Type::UserSlope, 115, 300, 205, 300);
    auto dog = walker({115, 299}, 130);
    dog->move(kFrame);
    EXPECT_EQ(dog->getPosition(), Vec2(115, 300));
    dog->move(kFrame);
    EXPECT_EQ(dog->getDir(), Dir::Right);
    EXPECT_FLOAT_EQ(dog->getPositionX(), 115 + 130 * kFrame);
    EXPECT_TRUE(onMap(slope->getLineObjectID()));
}

TEST_F(Movement, WalkersMovingDownCrossSegmentsToo) {
    addLine(MapLine::Type::Generated, 115, 400, 205, 400);
    auto enemy = walker({205, 401}, 100, Dir::Down, Dir::Down);
    enemy->move(kFrame);
    EXPECT_EQ(enemy->getPosition(), Vec2(205, 400));
    EXPECT_EQ(enemy->getNextDir(), Dir::Left);
    int frames = stepUntilDir(enemy.get(), Dir::Down, 200);
    EXPECT_GT(frames, 0);
    EXPECT_EQ(enemy->getPositionX(), 115);
    EXPECT_LT(enemy->getPositionY(), 400);
}

TEST_F(Movement, ZeroSpeedNeitherMovesNorDetects) {
    addLine(MapLine::Type::Generated, 115, 100, 205, 100);
    auto still = walker({115, 100 - 0.5f}, 0);
    for (int i = 0; i < 5; ++i) still->move(kFrame);
    EXPECT_EQ(still->getPosition(), Vec2(115, 99.5f));
    EXPECT_EQ(still->getNextDir(), Dir::None);
    EXPECT_EQ(still->getHoriLine(), nullptr);
}

TEST_F(Movement, SidewaysWithoutASegmentLogsAndKeepsGoing) {
    zwtest::LogCapture log(false);
    auto lost = walker({115, 100}, 60, Dir::Right);
    lost->move(kFrame);
    EXPECT_TRUE(log.contains("No horiLine found!!"));
    EXPECT_FLOAT_EQ(lost->getPositionX(), 116);
}

TEST_F(Movement, ResetReturnsToTheDefaultDirectionWithNothingPending) {
    addLine(MapLine::Type::Generated, 115, 101, 205, 101);
    auto dog = walker({115, 100}, 130);
    dog->move(kFrame);
    dog->move(kFrame);
    ASSERT_EQ(dog->getDir(), Dir::Right);
    dog->reset();
    EXPECT_EQ(dog->getDir(), Dir::Up);
    EXPECT_EQ(dog->getNextDir(), Dir::None);
    EXPECT_EQ(dog->getHoriLine(), nullptr);
}

TEST_F(Movement, DefaultsAndDebugText) {
    eng::RefPtr<MovableModel> m = MovableModel::create();
    EXPECT_EQ(m->getScaleX(), 0.5f);
    EXPECT_EQ(m->getSpeedX(), 100.f);
    EXPECT_EQ(m->getSpeedY(), 100.f);
    EXPECT_EQ(m->getDir(), Dir::Up);
    EXPECT_EQ(m->getDefaultDir(), Dir::None);
    EXPECT_EQ(m->getNextDir(), Dir::None);
    EXPECT_EQ(m->getSlowFactor(), 0.5f);
    EXPECT_EQ(m->getEffectStatus(), EffectStatus::None);
    m->setPosition(10, 20);
    EXPECT_EQ(
        m->toString(),
        "pos:(10.00,20.00) speed:(100.00,100.00) speedX=100.00 speedY=100.00 defaultDir:0 dir:1 nextDir:0");
}

TEST_F(Movement, MoveFreeIgnoresLines) {
    addLine(MapLine::Type::Generated, 115, 101, 205, 101);
    auto flyer = walker({115, 100}, 60);
    flyer->setSpeedX(-30);
    flyer->moveFree(0.5f);
    EXPECT_EQ(flyer->getPosition(), Vec2(100, 130));
    EXPECT_EQ(flyer->getHoriLine(), nullptr);
}

}  // namespace
