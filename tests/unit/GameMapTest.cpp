// The ladder map: vertical lines, crossing detection on exact snapped points, the nearest line,
// drag targets, tapped lines, route line pairing, scrolling and cleanup below the camera.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Texture.h"
#include "platform/headless/HeadlessTextures.h"
#include "tests/support/LogCapture.h"
#include "world/GameMap.h"
#include "world/RouteLineNode.h"

namespace {

class GameMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::installHeadlessTextures();
        eng::FileUtils::instance().setSearchPaths({std::string(ZW_SOURCE_ASSETS) + "/res/"});
        auto& director = eng::Director::instance();
        director.setFrameSize(eng::Size(640, 1136));
        director.setDesignResolutionSize(320, 480, eng::ResolutionPolicy::FixedWidth);
        mScene = eng::Scene::create();
        mMap = GameMap::create();
        ASSERT_TRUE(mMap);
        mScene->addChild(mMap);
        director.runWithScene(mScene);
        director.drawFrame(0.f);
    }
    void TearDown() override {
        eng::Director::instance().popToRootScene();
        eng::TextureCache::instance().removeAllTextures();
    }

    MapLine* addGenerated(float x1, float y1, float x2, float y2) {
        MapLine* line = MapLine::create(MapLine::Type::Generated, x1, y1, x2, y2);
        mMap->addSlopeLine(line);
        return line;
    }
    float height() const { return eng::Director::instance().getDesignResolutionSize().height; }

    eng::RefPtr<eng::Scene> mScene;
    eng::RefPtr<GameMap> mMap;
};

TEST_F(GameMapTest, FourVerticalLinesClampedByIndexAndDrawnTwiceTheScreenHigh) {
    EXPECT_EQ(mMap->getVertLines(), (std::vector<int>{25, 115, 205, 295}));
    EXPECT_EQ(mMap->getVertLineCount(), 4);
    EXPECT_EQ(mMap->getVertLineX(-1), 25);
    EXPECT_EQ(mMap->getVertLineX(2), 205);
    EXPECT_EQ(mMap->getVertLineX(9), 295);

    // Design height 568: 47-point dashes, n = ceil(568 / 47) = 13, L = 2 * 13 * 47 = 1222.
    ASSERT_EQ(height(), 568.f);
    const auto& nodes = mMap->getVertLineLayer()->getChildren();
    ASSERT_EQ(nodes.size(), 4u);
    for (size_t i = 0; i < nodes.size(); ++i) {
        auto* node = dynamic_cast<RouteLineNode*>(nodes[i]);
        ASSERT_TRUE(node);
        EXPECT_EQ(node->getPosition(), eng::Vec2(float(mMap->getVertLines()[i]), 0.f));
        EXPECT_FLOAT_EQ(node->getLength(), 1222.f);
        EXPECT_EQ(node->getSegmentCount(), 26);
        EXPECT_FLOAT_EQ(node->getSegmentLayer()->getRotation(), 0.f);
    }
    // The vertical lines draw over the segments.
    EXPECT_GT(mMap->getVertLineLayer()->getParent()->getChildren().indexOf(mMap->getVertLineLayer()),
              mMap->getVertLineLayer()->getParent()->getChildren().indexOf(mMap->getLineLayer()));
}

TEST_F(GameMapTest, ClosestLineTiesGoLeft) {
    struct Case {
        float x;
        float expected;
    } cases[] = {
        {-10, 25},  {0, 25},    {24.9f, 25},   {25, 25},   {69.9f, 25}, {70, 25},   {70.5f, 115},
        {115, 115}, {160, 115}, {160.5f, 205}, {250, 205}, {251, 295},  {295, 295}, {400, 295},
    };
    for (const auto& c : cases) EXPECT_EQ(mMap->getClostestLineX(c.x), c.expected) << "x=" << c.x;
}

TEST_F(GameMapTest, CrossingTakesTheFirstInsertedSegmentAndWhichEndWasMet) {
    MapLine* far = addGenerated(25, 200, 115, 200);   // inserted first, further up
    MapLine* near = addGenerated(25, 150, 115, 150);  // inserted later, nearer
    MapLine* fromRight = addGenerated(115, 300, 25, 320);

    bool atStart = false;
    EXPECT_EQ(mMap->willCrossAnyHoriLine({25, 140}, {25, 210}, atStart), far);
    EXPECT_TRUE(atStart);
    EXPECT_EQ(mMap->willCrossAnyHoriLine({25, 140}, {25, 160}, atStart), near);

    // On x = 25 the third segment is met at its end point.
    atStart = true;
    EXPECT_EQ(mMap->willCrossAnyHoriLine({25, 310}, {25, 320}, atStart), fromRight);
    EXPECT_FALSE(atStart);
    // On x = 115 at its start; the first segment at its end.
    EXPECT_EQ(mMap->willCrossAnyHoriLine({115, 290}, {115, 305}, atStart), fromRight);
    EXPECT_TRUE(atStart);
    EXPECT_EQ(mMap->willCrossAnyHoriLine({115, 199}, {115, 200}, atStart), far);
    EXPECT_FALSE(atStart);
}

TEST_F(GameMapTest, CrossingNeedsExactSnappingAndSkipsTheStartingPoint) {
    MapLine* line = addGenerated(25, 200, 115, 200);
    bool atStart = false;
    // Landing exactly on the point counts; standing on it does not count again.
    EXPECT_EQ(mMap->willCrossAnyHoriLine({25, 190}, {25, 200}, atStart), line);
    EXPECT_EQ(mMap->willCrossAnyHoriLine({25, 200}, {25, 210}, atStart), nullptr);
    // A walker off the line's x by a hair, or below the segment, meets nothing.
    EXPECT_EQ(mMap->willCrossAnyHoriLine({25.001f, 190}, {25.001f, 210}, atStart), nullptr);
    EXPECT_EQ(mMap->willCrossAnyHoriLine({25, 100}, {25, 199.99f}, atStart), nullptr);
    // Nothing hit leaves the flag alone.
    atStart = true;
    EXPECT_EQ(mMap->willCrossAnyHoriLine({205, 0}, {205, 1000}, atStart), nullptr);
    EXPECT_TRUE(atStart);
    // Moving down works the same way.
    EXPECT_EQ(mMap->willCrossAnyHoriLine({115, 250}, {115, 150}, atStart), line);
    EXPECT_FALSE(atStart);
}

TEST_F(GameMapTest, DragTargetIsTheNearestOtherLine) {
    struct Case {
        eng::Vec2 from, to, expected;
    } cases[] = {
        // Starting on 115 and ending past 205: 205, not 115 and not 295.
        {{115, 100}, {215, 140}, {205, 136}},
        {{115, 100}, {305, 195}, {205, 145}},
        // Leftwards.
        {{115, 100}, {10, 100}, {25, 100}},
        // Released exactly on the next line.
        {{25, 100}, {115, 130}, {115, 130}},
        // A few points short of it, either way: the line it was heading for, on the drag's course.
        {{25, 100}, {110, 130}, {115, 100 + 30.f * 90.f / 85.f}},
        {{205, 100}, {120, 100}, {115, 100}},
        // Too short to mean it.
        {{25, 100}, {100, 130}, {0, 0}},
        {{205, 100}, {130, 100}, {0, 0}},
        // Crossing nothing.
        {{115, 100}, {150, 300}, {0, 0}},
        // Vertical drags are parallel to the lines.
        {{115, 100}, {115, 300}, {0, 0}},
    };
    for (const auto& c : cases) {
        eng::Vec2 p = mMap->getIntersectPoint(c.from, c.to);
        EXPECT_NEAR(p.x, c.expected.x, 1e-3)
            << c.from.x << "," << c.from.y << " -> " << c.to.x << "," << c.to.y;
        EXPECT_NEAR(p.y, c.expected.y, 1e-3)
            << c.from.x << "," << c.from.y << " -> " << c.to.x << "," << c.to.y;
    }
}

TEST_F(GameMapTest, TappedLinesSpanTheGapOnTheLeftOfAnInnerLine) {
    mMap->setOffsetY(1000);
    mMap->addHoriLines(eng::Vec2(115, 50));
    mMap->addHoriLines(eng::Vec2(295, 50));
    mMap->addHoriLines(eng::Vec2(20, 50));
    mMap->addHoriLines(eng::Vec2(250, 60));
    const auto& lines = mMap->getHoriLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]->getLine(), LineSegment(25, 1050, 115, 1050));
    EXPECT_EQ(lines[0]->getType(), MapLine::Type::UserHori);
    EXPECT_EQ(lines[1]->getLine(), LineSegment(205, 1060, 295, 1060));
    // Tapped lines have no route line node; removing one says so.
    EXPECT_EQ(mMap->getRouteLineNode(lines[0]), nullptr);
    zwtest::LogCapture log(false);
    mMap->removeLineFromMap(lines[0]->getLineObjectID());
    EXPECT_TRUE(log.contains("error: no routeNode for [type=1 start=[25.000000,1050.000000]")) << log.text();
    EXPECT_EQ(mMap->getHoriLines().size(), 1u);
}

TEST_F(GameMapTest, SlopeLinesGetRouteNodesAndAreRemovedById) {
    mMap->setOffsetY(200);
    MapLine* slope = mMap->addSlopeLine(eng::Vec2(25, 100), eng::Vec2(115, 160));
    ASSERT_TRUE(slope);
    EXPECT_EQ(slope->getType(), MapLine::Type::UserSlope);
    EXPECT_EQ(slope->getLine(), LineSegment(25, 300, 115, 360));
    RouteLineNode* node = mMap->getRouteLineNode(slope);
    ASSERT_TRUE(node);
    EXPECT_EQ(node->getParent(), mMap->getLineLayer());
    EXPECT_EQ(node->getPosition(), eng::Vec2(25, 300));
    EXPECT_EQ(node->getEnd(), eng::Vec2(90, 60));
    EXPECT_FALSE(node->getUseDrawNode());
    EXPECT_FLOAT_EQ(node->getSegmentScale(), 0.25f);

    MapLine* other = addGenerated(25, 400, 115, 400);
    mMap->removeLineFromMap(999999);  // unknown: ignored
    EXPECT_EQ(mMap->getHoriLines().size(), 2u);

    eng::RefPtr<RouteLineNode> keep(node);
    mMap->removeLineFromMap(MapLine::cloneMapLine(slope)->getLineObjectID());
    EXPECT_EQ(mMap->getHoriLines().size(), 1u);
    EXPECT_EQ(mMap->getHoriLines()[0], other);
    EXPECT_EQ(node->getParent(), nullptr);
    EXPECT_EQ(mMap->getLineLayer()->getChildrenCount(), 1u);
}

// The route node of a removed segment draws a later one, unless somebody still holds it.
TEST_F(GameMapTest, RemovedSegmentsLendTheirRouteNodesToNewOnes) {
    MapLine* first = addGenerated(25, 400, 115, 460);
    eng::Node* firstNode = mMap->getRouteLineNode(first);
    ASSERT_TRUE(firstNode);
    eng::Director::instance().drawFrame(1.f / 60.f);  // the frame that made it has ended
    mMap->removeLineFromMap(first->getLineObjectID());
    MapLine* second = addGenerated(115, 500, 25, 700);
    RouteLineNode* secondNode = mMap->getRouteLineNode(second);
    ASSERT_EQ(secondNode, firstNode);
    EXPECT_EQ(secondNode->getParent(), mMap->getLineLayer());
    EXPECT_EQ(secondNode->getPosition(), eng::Vec2(115, 500));
    EXPECT_EQ(secondNode->getEnd(), eng::Vec2(-90, 200));
    EXPECT_EQ(mMap->getLineLayer()->getChildrenCount(), 1u);
    // As many pieces as a node made for it now.
    RouteLineNode* fresh = RouteLineNode::create();
    fresh->setSegmentScale(secondNode->getSegmentScale());
    fresh->setEnd(secondNode->getEnd());
    fresh->setUseDrawNode(false);
    fresh->updateLine();
    EXPECT_EQ(secondNode->getSegmentLayer()->getChildrenCount(),
              fresh->getSegmentLayer()->getChildrenCount());

    eng::RefPtr<RouteLineNode> held(secondNode);
    eng::Director::instance().drawFrame(1.f / 60.f);
    mMap->removeLineFromMap(second->getLineObjectID());
    MapLine* third = addGenerated(25, 800, 115, 800);
    EXPECT_NE(mMap->getRouteLineNode(third), secondNode) << "a node somebody holds is not taken";
    EXPECT_EQ(held->getParent(), nullptr);
}

// Spare nodes go to the segments they fit: a long drawn segment gets the longest column (no pieces
// made), a short one the shortest that is long enough.
TEST_F(GameMapTest, ALongSegmentTakesTheSpareWithTheLongestColumn) {
    MapLine* shortLine = addGenerated(25, 400, 115, 400);
    MapLine* longLine = addGenerated(25, 500, 115, 900);
    eng::RefPtr<RouteLineNode> shortNode = mMap->getRouteLineNode(shortLine);
    eng::RefPtr<RouteLineNode> longNode = mMap->getRouteLineNode(longLine);
    const size_t shortPieces = shortNode->getSegmentLayer()->getChildrenCount();
    const size_t longPieces = longNode->getSegmentLayer()->getChildrenCount();
    ASSERT_GT(longPieces, shortPieces + 2);
    eng::RefPtr<eng::Node> lastPiece = longNode->getSegmentLayer()->getChildren().back();
    eng::Director::instance().drawFrame(1.f / 60.f);
    // The long one leaves first, so the short one is the newest spare.
    mMap->removeLineFromMap(longLine->getLineObjectID());
    mMap->removeLineFromMap(shortLine->getLineObjectID());
    const RouteLineNode* longSpare = longNode.get();
    const RouteLineNode* shortSpare = shortNode.get();
    longNode = nullptr;
    shortNode = nullptr;

    MapLine* drawn = addGenerated(115, 1000, 25, 1390);
    ASSERT_EQ(mMap->getRouteLineNode(drawn), longSpare);
    EXPECT_EQ(longSpare->getSegmentLayer()->getChildrenCount(), longPieces);
    EXPECT_EQ(longSpare->getSegmentLayer()->getChildren().back(), lastPiece.get())
        << "its own pieces, refitted";
    MapLine* tapped = addGenerated(25, 1500, 115, 1500);
    EXPECT_EQ(mMap->getRouteLineNode(tapped), shortSpare);
    EXPECT_EQ(shortSpare->getSegmentLayer()->getChildrenCount(), shortPieces);
}

TEST_F(GameMapTest, CleanupKeepsASegmentExactlyAtTheLimit) {
    MapLine* atLimit = addGenerated(25, 700, 115, 700);
    MapLine* justBelow = addGenerated(25, 699.99f, 115, 699.99f);
    // A slope counts by its higher end.
    MapLine* slopeUp = addGenerated(115, 600, 205, 700);
    MapLine* slopeDown = addGenerated(205, 699, 295, 650);
    RouteLineNode* belowNode = mMap->getRouteLineNode(justBelow);
    eng::RefPtr<RouteLineNode> keep(belowNode);

    mMap->setOffsetY(1000);
    const auto& lines = mMap->getHoriLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], atLimit);
    EXPECT_EQ(lines[1], slopeUp);
    EXPECT_EQ(belowNode->getParent(), nullptr);
    EXPECT_EQ(mMap->getRouteLineNode(slopeDown), nullptr);
    EXPECT_EQ(mMap->getLineLayer()->getChildrenCount(), 2u);
}

TEST_F(GameMapTest, CameraScrollsSegmentsExactlyAndWrapsTheVerticalLines) {
    mMap->setOffsetY(1300);
    EXPECT_FLOAT_EQ(mMap->getLineLayer()->getPositionY(), -1300.f);
    EXPECT_FLOAT_EQ(mMap->getVertLineLayer()->getPositionY(), -(1300.f - 2 * 568.f));
    EXPECT_FLOAT_EQ(mMap->getOffsetY(), 1300.f);
}

TEST_F(GameMapTest, ClearDataDropsSegmentsButKeepsVerticalLines) {
    addGenerated(25, 100, 115, 100);
    mMap->addHoriLines(eng::Vec2(120, 10));
    mMap->clearData();
    EXPECT_TRUE(mMap->getHoriLines().empty());
    EXPECT_EQ(mMap->getLineLayer()->getChildrenCount(), 0u);
    EXPECT_EQ(mMap->getVertLineLayer()->getChildrenCount(), 4u);
}

TEST_F(GameMapTest, SegmentsBreatheWithAThreeSecondPeriod) {
    MapLine* line = addGenerated(25, 100, 115, 100);
    RouteLineNode* node = mMap->getRouteLineNode(line);
    auto& director = eng::Director::instance();
    for (int i = 0; i < 90; ++i) director.drawFrame(1.f / 60.f);
    EXPECT_EQ(mMap->getLineLayer()->getOpacity(), 125);
    eng::Node* sprite = node->getSegmentLayer()->getChildren().front();
    EXPECT_EQ(sprite->getDisplayedOpacity(), 125);
    for (int i = 0; i < 90; ++i) director.drawFrame(1.f / 60.f);
    EXPECT_EQ(mMap->getLineLayer()->getOpacity(), 255);
    // Vertical lines do not pulse.
    EXPECT_EQ(mMap->getVertLineLayer()->getOpacity(), 255);
}

}  // namespace
