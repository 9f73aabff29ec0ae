// Segments of the ladder: identities, destinations along a slope, colours and the debug text.
#include <gtest/gtest.h>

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
