// The progress ring's mask (CircularMaskNode) draws inside a scissor around its ring sprite, so
// its large stencil pie fills only the ring's box: the pixels must be the same as the plain
// clipping node drew them, for the ring and for a clip drawn after it elsewhere on the screen.
#include <vector>

#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/DrawNode.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Renderer.h"
#include "tests/render/RenderFixture.h"
#include "ui/CircularMaskNode.h"

using namespace eng;

namespace {

class RingMaskRenderTest : public RenderFixture {};

TEST_F(RingMaskRenderTest, RingsDrawTheSameInsideTheirScissor) {
    // Rings at several percentages and placements, then a clipping node whose pie covers where
    // the rings' stencils were written. First every ring also holds an empty draw node, which makes
    // it draw the whole pie without a scissor, as a plain clipping node; then without it.
    struct Ring {
        float x, y, percent, scale, rotation;
    };
    const Ring rings[] = {
        {60.f, 400.f, 0.f, 1.f, 0.f},    {160.f, 400.f, 37.f, 1.f, 0.f},   {260.f, 400.f, 50.f, 1.3f, 0.f},
        {60.f, 300.f, 100.f, 0.6f, 0.f}, {160.f, 300.f, 73.5f, 1.f, 30.f}, {260.f, 300.f, 12.f, 2.f, 0.f},
    };
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(20, 40, 60, 255), 320, 480));
    std::vector<Node*> unscissoring;
    for (const Ring& r : rings) {
        CircularMaskNode* mask = CircularMaskNode::create();
        Sprite* ring = Sprite::create("res/guiImage/ui_meters_1.png");
        ASSERT_TRUE(mask && ring) << "the meter ring's picture is missing";
        mask->addChild(ring);
        DrawNode* empty = DrawNode::create();
        mask->addChild(empty);
        unscissoring.push_back(empty);
        mask->setPosition(r.x, r.y);
        mask->setScale(r.scale);
        mask->setRotation(r.rotation);
        mask->updateAngleByPercent(r.percent);
        scene->addChild(mask);
    }
    // A clip after the rings, over the whole screen: its stencil level must start clear everywhere,
    // also outside the boxes the rings' scissors limited their stencil clears to.
    CircularMaskNode* late = CircularMaskNode::create();
    late->setContentSize(Size(320.f, 480.f));
    late->updateAngleByPercent(50.f);
    late->setPosition(160.f, 240.f);
    late->addChild(DrawNode::create());  // not only sprites: drawn without a scissor
    LayerColor* content = LayerColor::create(Color4B(255, 255, 255, 128), 320, 480);
    content->setPosition(-160.f, -240.f);
    late->addChild(content);
    scene->addChild(late);
    drawScene(scene);
    const std::vector<uint8_t> before = mRenderer.getCapture();

    for (Node* n : unscissoring) n->removeFromParent();
    mRenderer.captureNextFrame();
    Director::instance().drawFrame(0.f);
    ASSERT_TRUE(mRenderer.hasCapture());
    const std::vector<uint8_t>& after = mRenderer.getCapture();
    ASSERT_EQ(before.size(), after.size());
    size_t differing = 0, firstDiffering = 0;
    for (size_t i = 0; i < before.size(); ++i)
        if (before[i] != after[i] && differing++ == 0) firstDiffering = i / 4;
    EXPECT_EQ(differing, 0u) << "first at pixel " << firstDiffering % kWidth << ", row "
                             << firstDiffering / kWidth << " from the top";
    // The probe sees something: the half-filled ring at (260, 400) is drawn on its right, not on
    // its left, and the late clip's content shows right of the middle only.
    EXPECT_FALSE(near(px(260 + 30, 400), px(260 - 30, 400), 10));
    EXPECT_FALSE(near(px(240, 200), px(80, 200), 10));
}

// Which scissors the mask asks for, recorded without a GL context.
struct ScissorRecorder : Renderer {
    std::vector<Rect> pushed;
    int depth = 0, stencilMasks = 0;
    void pushScissor(const Rect& r) override {
        pushed.push_back(r);
        ++depth;
    }
    void popScissor() override { --depth; }
    void beginStencilMask(float) override { ++stencilMasks; }
};

TEST(RingMaskScissor, TheScissorIsTheRingsBoxWhereItIsKnown) {
    struct Case {
        const char* what;
        bool addDrawNode, hideRing;
        bool scissored;
    } cases[] = {
        {"a sprite: its box", false, false, true},
        {"a draw node may draw anywhere: no scissor", true, false, false},
        {"no visible child: no scissor, drawn as a clipping node", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CircularMaskNode* mask = CircularMaskNode::create();
        ASSERT_TRUE(mask);
        mask->retain();
        Sprite* ring = Sprite::create();
        ring->setContentSize(Size(56.f, 40.f));  // centred on the mask's origin (anchor 0.5)
        ring->setVisible(!c.hideRing);
        mask->addChild(ring);
        if (c.addDrawNode) mask->addChild(DrawNode::create());
        mask->setPosition(100.f, 200.f);
        mask->setScale(2.f);
        mask->updateAngleByPercent(40.f);
        ScissorRecorder r;
        mask->visit(r, AffineTransform::identity(), 255, Color3B::WHITE);
        EXPECT_EQ(r.depth, 0);
        EXPECT_EQ(r.stencilMasks, 1);
        if (c.scissored) {
            ASSERT_EQ(r.pushed.size(), 1u);
            // 56 x 40 scaled by 2 around (100, 200), a point of margin on every side.
            EXPECT_FLOAT_EQ(r.pushed[0].origin.x, 100.f - 56.f - 1.f);
            EXPECT_FLOAT_EQ(r.pushed[0].origin.y, 200.f - 40.f - 1.f);
            EXPECT_FLOAT_EQ(r.pushed[0].size.width, 112.f + 2.f);
            EXPECT_FLOAT_EQ(r.pushed[0].size.height, 80.f + 2.f);
        } else {
            EXPECT_TRUE(r.pushed.empty());
        }
        mask->release();
    }
}

}  // namespace
