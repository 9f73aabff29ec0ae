// Segments of the ladder: identities, destinations along a slope, colours and the debug text.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/core/Ref.h"

#include "ui/AnimationHelper.h"
#include "ui/GameUI.h"
#include "ui/PopTextAction.h"
#include "ui/ViewHelper.h"
#include "world/MapLine.h"

TEST(MapLineTest, IdsAreProcessWideAndClonesKeepThem) {
    MapLine* a = MapLine::create(MapLine::Type::Generated, 25, 100, 115, 100);
    MapLine* b = MapLine::create(MapLine::Type::UserSlope, 25, 100, 115, 160);
    EXPECT_EQ(b->getLineObjectID(), a->getLineObjectID() + 1);
    EXPECT_EQ(MapLine::getLastObjectID(), b->getLineObjectID());

    MapLine* copy = MapLine::create(b);
    EXPECT_EQ(copy->getLineObjectID(), b->getLineObjectID() + 1);
    EXPECT_EQ(copy->getLine(), b->getLine());
    EXPECT_EQ(copy->getType(), MapLine::Type::UserSlope);

    MapLine* clone = MapLine::cloneMapLine(b);
    EXPECT_EQ(clone->getLineObjectID(), b->getLineObjectID());
    EXPECT_EQ(clone->getLine(), b->getLine());
    EXPECT_EQ(MapLine::getLastObjectID(), copy->getLineObjectID());  // a clone takes no new ID
}

// Segments are made again from ones nobody holds any more: one still held, or made earlier in the
// same frame (held only by the frame's autorelease pool), is never changed by a later one.
TEST(MapLineTest, SegmentsLetGoAreMadeAgainButNeverOneStillHeldOrJustMade) {
    eng::RefPtr<MapLine> held = MapLine::create(MapLine::Type::UserSlope, 25, 100, 115, 160);
    held->setLineType(3);
    const int heldID = held->getLineObjectID();
    // More than are kept, so each round makes some again and some new.
    constexpr int kPerFrame = 300;
    for (int round = 0; round < 3; ++round) {
        std::vector<MapLine*> made;
        for (int i = 0; i < kPerFrame; ++i)
            made.push_back(MapLine::create(MapLine::Type::Generated, 25, float(i), 115, float(i) + 1));
        const std::set<MapLine*> distinct(made.begin(), made.end());
        ASSERT_EQ(distinct.size(), made.size()) << "round " << round;
        EXPECT_EQ(distinct.count(held.get()), 0u);
        for (int i = 0; i < kPerFrame; ++i) {
            ASSERT_EQ(made[i]->getStartPoint(), eng::Vec2(25, float(i))) << "round " << round;
            ASSERT_EQ(made[i]->getEndPoint(), eng::Vec2(115, float(i) + 1)) << "round " << round;
            ASSERT_EQ(made[i]->getType(), MapLine::Type::Generated);
            ASSERT_EQ(made[i]->getLineType(), 0) << "as new, whatever it was before";
            ASSERT_EQ(made[i]->getLineObjectID(), made[0]->getLineObjectID() + i);
            made[i]->setLineType(5);
        }
        eng::AutoreleasePool::instance().clear();  // the frame ends: nobody holds them any more
    }
    EXPECT_EQ(held->getLineObjectID(), heldID);
    EXPECT_EQ(held->getLineType(), 3);
    EXPECT_EQ(held->getType(), MapLine::Type::UserSlope);
    EXPECT_EQ(held->getEndPoint(), eng::Vec2(115, 160));
}

TEST(MapLineTest, SlopeDestinationsFollowTheDirectionOfTravel) {
    // Rising to the right.
    MapLine* up = MapLine::create(MapLine::Type::UserSlope, 25, 100, 115, 160);
    EXPECT_TRUE(up->isSlopeUpward());
    EXPECT_EQ(up->getSlopeDestinationPoint(Dir::Right), eng::Vec2(115, 160));
    EXPECT_EQ(up->getSlopeDestinationPoint(Dir::Left), eng::Vec2(25, 100));
    EXPECT_EQ(up->getSlopeDestinationPoint(Dir::Up), eng::Vec2(25, 100));
    EXPECT_TRUE(up->isMovingUpwardAlongSlopeLine(Dir::Right));
    EXPECT_FALSE(up->isMovingUpwardAlongSlopeLine(Dir::Left));
    EXPECT_TRUE(up->isMovingUpwardAlongSlopeLine(Dir::Down));

    // Drawn from right to left, falling toward its end.
    MapLine* down = MapLine::create(MapLine::Type::UserSlope, 205, 300, 115, 250);
    EXPECT_FALSE(down->isSlopeUpward());
    EXPECT_EQ(down->getSlopeDestinationPoint(Dir::Right), eng::Vec2(205, 300));
    EXPECT_EQ(down->getSlopeDestinationPoint(Dir::Left), eng::Vec2(115, 250));
    EXPECT_TRUE(down->isMovingUpwardAlongSlopeLine(Dir::Right));
    EXPECT_FALSE(down->isMovingUpwardAlongSlopeLine(Dir::Left));

    // Equal x: an upward segment gives its end for Left, its start for Right; a falling one the reverse.
    MapLine* vertUp = MapLine::create(MapLine::Type::UserSlope, 25, 0, 25, 50);
    EXPECT_EQ(vertUp->getSlopeDestinationPoint(Dir::Left), eng::Vec2(25, 50));
    EXPECT_EQ(vertUp->getSlopeDestinationPoint(Dir::Right), eng::Vec2(25, 0));
    MapLine* vertDown = MapLine::create(MapLine::Type::UserSlope, 25, 50, 25, 0);
    EXPECT_EQ(vertDown->getSlopeDestinationPoint(Dir::Left), eng::Vec2(25, 50));
    EXPECT_EQ(vertDown->getSlopeDestinationPoint(Dir::Right), eng::Vec2(25, 0));
}

TEST(MapLineTest, TypesColoursAndText) {
    MapLine* gen = MapLine::create(MapLine::Type::Generated, 25, 10, 115, 10);
    MapLine* hori = MapLine::create(MapLine::Type::UserHori, 25, 10, 115, 10);
    MapLine* slope = MapLine::create(MapLine::Type::UserSlope, 25, 10, 115, 20);
    EXPECT_FALSE(gen->isLineCreatedByUser());
    EXPECT_TRUE(hori->isLineCreatedByUser());
    EXPECT_FALSE(hori->isSlopeLine());
    EXPECT_TRUE(slope->isSlopeLine());
    EXPECT_EQ(hori->getLineColor(), eng::Color4F(0.f, 1.f, 0.7f, 1.f));
    EXPECT_EQ(gen->getLineColor(), eng::Color4F(50.f / 255.f, 215.f / 255.f, 210.f / 255.f, 1.f));
    EXPECT_EQ(slope->getLineColor(), gen->getLineColor());

    gen->setLineType(3);
    EXPECT_EQ(gen->toString(), "type=0 start=[25.000000,10.000000] end=[115.000000,10.000000] lineType=[3]");
}
