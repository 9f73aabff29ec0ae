// Route lines drawn as columns of dashed sprites: counts, the cut last piece, rotation into the
// line's direction and opacity forwarding.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/io/FileUtils.h"
#include "engine/nodes/DrawNode.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Texture.h"
#include "platform/headless/HeadlessTextures.h"
#include "world/RouteLineNode.h"

namespace {

class RouteLineNodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::installHeadlessTextures();
        eng::FileUtils::instance().setSearchPaths({std::string(ZW_SOURCE_ASSETS) + "/res/"});
    }
    void TearDown() override { eng::TextureCache::instance().removeAllTextures(); }

    RouteLineNode* makeLine(const eng::Vec2& end, float scale = 0.25f) {
        RouteLineNode* node = RouteLineNode::create();
        node->setSegmentScale(scale);
        node->setStart(eng::Vec2::ZERO);
        node->setEnd(end);
        node->setUseDrawNode(false);
        node->updateLine();
        return node;
    }
    static eng::Sprite* spriteAt(RouteLineNode* node, size_t i) {
        return dynamic_cast<eng::Sprite*>(node->getSegmentLayer()->getChildren().at(i));
    }
};

TEST_F(RouteLineNodeTest, ColumnOfSpritesWithTheLastOneCut) {
    struct Case {
        eng::Vec2 end;
        int count;
        float lastHeight;  // points on screen of the last sprite
    } cases[] = {
        {{90, 0}, 2, 43.f},                        // one full 47-point piece and one cut to 43
        {{94, 0}, 2, 47.f},                        // exactly two full pieces
        {{0, 47}, 1, 47.f}, {{0, 47.5f}, 2, 0.f},  // the half point is truncated away
        {{0, 10}, 1, 10.f},
    };
    for (const auto& c : cases) {
        RouteLineNode* node = makeLine(c.end);
        SCOPED_TRACE(c.end.x + c.end.y);
        ASSERT_EQ(node->getSegmentCount(), c.count);
        ASSERT_EQ(node->getSegmentLayer()->getChildrenCount(), size_t(c.count));
        EXPECT_EQ(node->getSegmentSize(), eng::Size(12, 47));
        EXPECT_EQ(node->getSegmentRect(), eng::Rect(0, 0, 48, 188));
        for (int i = 0; i < c.count; ++i) {
            eng::Sprite* s = spriteAt(node, size_t(i));
            EXPECT_EQ(s->getPosition(), eng::Vec2(0, 47.f * i));
            EXPECT_EQ(s->getAnchorPoint(), eng::Vec2(0.5f, 0.f));
            const float shown = s->getContentSize().height * s->getScaleY();
            if (i + 1 < c.count) {
                EXPECT_FLOAT_EQ(shown, 47.f);
            }
        }
        eng::Sprite* last = spriteAt(node, size_t(c.count - 1));
        EXPECT_FLOAT_EQ(last->getContentSize().height * last->getScaleY(), c.lastHeight);
        // A cut piece shows the lower part of the picture.
        EXPECT_FLOAT_EQ(last->getTextureRect().origin.y, 188.f - c.lastHeight * 4.f);
    }
}

TEST_F(RouteLineNodeTest, LayerIsRotatedTowardTheEnd) {
    struct Case {
        eng::Vec2 end;
        float rotation;
    } cases[] = {
        {{0, 100}, 0.f},   {{90, 0}, 90.f},   {{90, 60}, 56.31f},
        {{-90, 0}, 270.f}, {{0, -50}, 180.f}, {{-90, 60}, 303.69f},
    };
    for (const auto& c : cases) {
        RouteLineNode* node = makeLine(c.end);
        EXPECT_NEAR(node->getSegmentLayer()->getRotation(), c.rotation, 0.01) << c.end.x << "," << c.end.y;
        // The column's top lands on the end point.
        eng::Vec2 top =
            node->getSegmentLayer()->getNodeToParentTransform().apply(eng::Vec2(0, node->getLength()));
        EXPECT_NEAR(top.x, c.end.x, 1e-3);
        EXPECT_NEAR(top.y, c.end.y, 1e-3);
    }
}

TEST_F(RouteLineNodeTest, OpacityReachesEverySprite) {
    RouteLineNode* node = makeLine({0, 200});
    node->setOpacity(125);
    EXPECT_EQ(node->getOpacity(), 125);
    ASSERT_EQ(node->getSegmentCount(), 5);
    for (eng::Node* s : node->getSegmentLayer()->getChildren()) EXPECT_EQ(s->getOpacity(), 125);
    // A rebuilt line keeps it.
    node->setEnd({0, 100});
    node->updateLine();
    for (eng::Node* s : node->getSegmentLayer()->getChildren()) EXPECT_EQ(s->getOpacity(), 125);
    EXPECT_EQ(node->info(), "segmentSize=(12.0000,47.0000");
}

// Redrawing refits the sprites it has: piece for piece the same as a node drawn afresh, a cut
// last piece made whole again when the line grows, surplus pieces gone when it shrinks.
TEST_F(RouteLineNodeTest, RedrawnLineMatchesAFreshOne) {
    RouteLineNode* node = makeLine({90, 0});  // one whole piece and a cut one
    for (const eng::Vec2& end : {eng::Vec2(0, 200), eng::Vec2(0, 47), eng::Vec2(-90, 60), eng::Vec2(0, 10)}) {
        SCOPED_TRACE(testing::Message() << end.x << "," << end.y);
        node->setEnd(end);
        node->updateLine();
        RouteLineNode* fresh = makeLine(end);
        ASSERT_EQ(node->getSegmentLayer()->getChildrenCount(), fresh->getSegmentLayer()->getChildrenCount());
        EXPECT_EQ(node->getSegmentCount(), fresh->getSegmentCount());
        EXPECT_FLOAT_EQ(node->getSegmentLayer()->getRotation(), fresh->getSegmentLayer()->getRotation());
        for (size_t i = 0; i < fresh->getSegmentLayer()->getChildrenCount(); ++i) {
            eng::Sprite* a = spriteAt(node, i);
            eng::Sprite* b = spriteAt(fresh, i);
            EXPECT_EQ(a->getPosition(), b->getPosition()) << i;
            EXPECT_EQ(a->getContentSize(), b->getContentSize()) << i;
            EXPECT_EQ(a->getTextureRect(), b->getTextureRect()) << i;
            EXPECT_EQ(a->getScale(), b->getScale()) << i;
        }
    }
}

TEST_F(RouteLineNodeTest, LineStartsWherePlaced) {
    RouteLineNode* node = RouteLineNode::create();
    node->setStart({10, 20});
    node->setEnd({10, 120});
    node->setUseDrawNode(false);
    node->updateLine();
    EXPECT_EQ(node->getSegmentLayer()->getPosition(), eng::Vec2(10, 20));
    EXPECT_FLOAT_EQ(node->getLength(), 100.f);
    EXPECT_EQ(node->getSegmentCount(), 2);  // default scale 0.4: 75.2 points per piece
}

}  // namespace

namespace {

TEST(RouteLineNodeDebugTest, DrawNodeModeDrawsOnePlainLine) {
    RouteLineNode* node = RouteLineNode::create();
    EXPECT_TRUE(node->getUseDrawNode());
    node->setEnd({0, 100});
    node->updateLine();
    ASSERT_TRUE(node->getDrawNode());
    EXPECT_TRUE(node->getDrawNode()->isVisible());
    EXPECT_FALSE(node->getDrawNode()->isEmpty());
    EXPECT_FALSE(node->getSegmentLayer()->isVisible());
    EXPECT_EQ(node->getSegmentLayer()->getChildrenCount(), 0u);
    node->setOpacity(40);
    EXPECT_EQ(node->getDrawNode()->getOpacity(), 40);

    // Switching to sprites hides the debug line.
    eng::installHeadlessTextures();
    eng::FileUtils::instance().setSearchPaths({std::string(ZW_SOURCE_ASSETS) + "/res/"});
    node->setUseDrawNode(false);
    node->updateLine();
    EXPECT_FALSE(node->getDrawNode()->isVisible());
    EXPECT_TRUE(node->getSegmentLayer()->isVisible());
    eng::TextureCache::instance().removeAllTextures();
}

}  // namespace
