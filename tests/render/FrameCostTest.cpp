// What the renderer leaves out or takes a cheaper way for, drawn to prove the pixels stay right:
// sprites wholly outside the view are culled (partly visible ones are not), stencil clipping on a
// screen with a stencil buffer and on one without (drawn through the renderer's own target, before
// and after a clip in the same frame and on the frames after), opaque pictures drawn without
// blending, batches larger than the quad indices made at first, and stream buffers whose batches
// grow and shrink from frame to frame (their storage is kept and only grown).
#include <cmath>
#include <string>
#include <vector>

#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/DrawNode.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Sprite.h"
#include "tests/render/RenderFixture.h"

using namespace eng;

namespace {

const Color4B kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255},
    kBlack{0, 0, 0, 255};

class FrameCostTest : public RenderFixture {
protected:
    // quadrants.png: 32 x 32, top-left red, top-right green, bottom-left blue, bottom-right white.
    Sprite* quadrants(Node* parent, float x, float y) {
        Sprite* s = Sprite::create("quadrants.png");
        EXPECT_NE(s, nullptr);
        if (!s) return nullptr;
        s->setPosition(x, y);
        parent->addChild(s);
        return s;
    }
    void drawAgain() {
        mRenderer.captureNextFrame();
        Director::instance().drawFrame(0.f);
        ASSERT_TRUE(mRenderer.hasCapture());
    }
};

TEST_F(FrameCostTest, SpritesWhollyOutsideTheViewAreCulledPartlyVisibleOnesDrawn) {
    Scene* scene = Scene::create();
    // Wholly outside: left, right, above, below, and one turned so only its unturned box would
    // reach into the view.
    quadrants(scene, -17.f, 240.f);
    quadrants(scene, 337.f, 240.f);
    quadrants(scene, 160.f, 497.f);
    quadrants(scene, 160.f, -17.f);
    quadrants(scene, -40.f, 100.f)->setRotation(45.f);  // corners reach x = -40 + 22.6 < 0
    // Partly inside: the left edge (its right half shows) and the top-right corner.
    quadrants(scene, 0.f, 100.f);
    quadrants(scene, 320.f, 480.f);
    drawScene(scene);

    EXPECT_EQ(mRenderer.getLastFrameQuads(), 2u);
    EXPECT_TRUE(near(px(8, 108), kGreen));  // the right half of the sprite on the left edge
    EXPECT_TRUE(near(px(8, 92), kWhite));
    EXPECT_TRUE(near(px(312, 472), kBlue));  // the bottom-left quarter of the corner one
    EXPECT_TRUE(near(px(24, 100), kBlack));
    EXPECT_TRUE(near(px(160, 470), kBlack));
}

TEST_F(FrameCostTest, CullingFollowsTheRenderTargetDrawnInto) {
    // A render texture larger than the screen: a sprite beyond the screen's area but inside the
    // texture's is drawn into it.
    RenderTexture* rt = RenderTexture::create(400, 600);
    ASSERT_NE(rt, nullptr);
    Node* root = Node::create();
    quadrants(root, 370.f, 570.f);
    rt->render(root, Color4F(0, 0, 0, 1));
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(rt->readPixels(rgba));
    ASSERT_EQ(rgba.size(), size_t(400 * 600 * 4));
    auto at = [&](int x, int y) {  // y up
        const size_t i = (size_t(599 - y) * 400 + size_t(x)) * 4;
        return Color4B{rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    };
    EXPECT_TRUE(near(at(362, 578), kRed));
    EXPECT_TRUE(near(at(378, 562), kWhite));
    EXPECT_TRUE(near(at(300, 300), kBlack));
}

// The screen with the game's stencil buffer (true) and a colour-only one (false).
class ClipOnScreenTest : public FrameCostTest, public ::testing::WithParamInterface<bool> {
protected:
    ClipOnScreenTest() {
        if (!GetParam()) mSurface.depth = mSurface.stencil = 0;
    }
};
INSTANTIATE_TEST_SUITE_P(Screens, ClipOnScreenTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             return i.param ? "WithStencil" : "ColourOnly";
                         });

TEST_P(ClipOnScreenTest, ClipKeepsWhatWasDrawnAroundIt) {
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(0, 0, 255, 255), 320, 480));
    DrawNode* mask = DrawNode::create();
    mask->drawSolidRect({0, 0}, {100, 100}, Color4F(1, 1, 1, 1));
    ClippingNode* clip = ClippingNode::create(mask);
    clip->setPosition(100, 100);
    LayerColor* content = LayerColor::create(Color4B(255, 255, 255, 255), 200, 200);
    content->setPosition(-50, -50);
    clip->addChild(content);
    scene->addChild(clip);
    LayerColor* after = LayerColor::create(Color4B(255, 0, 0, 255), 20, 20);
    after->setPosition(250, 250);
    scene->addChild(after);

    // Colour-only: the first frame switches to the clipping target mid-frame, the next ones start
    // there; once the clip is gone the screen is drawn into directly again. With a stencil buffer
    // the screen is drawn into all along.
    drawScene(scene);
    EXPECT_EQ(mRenderer.isDrawingThroughClipTarget(), !GetParam());
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        if (frame > 0) drawAgain();
        EXPECT_TRUE(near(px(150, 150), kWhite));  // clipped content inside the mask
        EXPECT_TRUE(near(px(80, 150), kBlue));    // drawn before the clip, outside the mask
        EXPECT_TRUE(near(px(220, 150), kBlue));
        EXPECT_TRUE(near(px(260, 260), kRed));  // drawn after the clip
        EXPECT_TRUE(near(px(5, 5), kBlue));
    }
    clip->setVisible(false);
    drawAgain();
    EXPECT_TRUE(near(px(150, 150), kBlue));
    EXPECT_TRUE(near(px(260, 260), kRed));
}

TEST_F(FrameCostTest, OpaquePicturesReplaceAtFullAlphaAndStillBlendWhenFaded) {
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(0, 0, 255, 255), 320, 480));
    quadrants(scene, 100.f, 240.f);
    quadrants(scene, 200.f, 240.f)->setOpacity(128);
    LayerColor* faded = LayerColor::create(Color4B(255, 0, 0, 128), 20, 20);
    faded->setPosition(250, 50);
    scene->addChild(faded);
    drawScene(scene);

    EXPECT_TRUE(near(px(92, 248), kRed));
    EXPECT_TRUE(near(px(108, 232), kWhite));
    // Half red over blue.
    EXPECT_TRUE(near(px(192, 248), Color4B(128, 0, 127, 255)));
    EXPECT_TRUE(near(px(208, 248), Color4B(0, 128, 127, 255)));  // half green over blue
    EXPECT_TRUE(near(px(260, 60), Color4B(128, 0, 127, 255)));
    EXPECT_TRUE(near(px(150, 400), kBlue));
}

TEST_F(FrameCostTest, ABatchOfThousandsOfQuadsDrawsEveryOne) {
    // More quads than the quad indices first cover, and more than a batch takes before the driver
    // is handed them: the batch goes on in a second draw call, and the last ones still draw.
    Scene* scene = Scene::create();
    const int columns = 80, rows = 60;  // 4800 squares of 4 x 4 points
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) {
            const bool last = x == columns - 1 && y == rows - 1;
            LayerColor* square = LayerColor::create(last ? kRed : kWhite, 4, 4);
            square->setPosition(float(x * 4), float(y * 4));
            scene->addChild(square);
        }
    drawScene(scene);
    EXPECT_EQ(mRenderer.getLastFrameDrawCalls(), 2u);
    EXPECT_EQ(mRenderer.getLastFrameQuads(), unsigned(columns * rows));
    EXPECT_TRUE(near(px(1, 1), kWhite));
    EXPECT_TRUE(near(px(318, 238), kRed));
    EXPECT_TRUE(near(px(314, 234), kWhite));
    EXPECT_TRUE(near(px(160, 300), kBlack));
}

TEST_F(FrameCostTest, BatchesThatGrowAndShrinkFromFrameToFrameDrawWhole) {
    // Every stream buffer meets batches larger and smaller than the one it held before: squares
    // (quads, one or two batches) and a filled polygon (a triangle list with indices of its own),
    // their counts changing every frame.
    const int counts[] = {3000, 12, 4500, 40, 2000, 4200, 7, 3900, 1, 4800, 300, 4100, 64, 2500, 4700, 5};
    const int columns = 80;
    int frame = 0;
    for (int n : counts) {
        SCOPED_TRACE("frame " + std::to_string(frame) + ": " + std::to_string(n) + " squares");
        Scene* scene = Scene::create();
        for (int i = 0; i < n; ++i) {
            LayerColor* square = LayerColor::create(i == n - 1 ? kRed : kWhite, 4, 4);
            square->setPosition(float(i % columns * 4), float(i / columns * 4));
            scene->addChild(square);
        }
        // A polygon of 8 to 248 corners around (160, 400).
        const int corners = 8 + (frame * 37) % 241;
        std::vector<Vec2> ring;
        for (int k = 0; k < corners; ++k) {
            const float a = 6.2831853f * float(k) / float(corners);
            ring.push_back(Vec2(160.f + 40.f * std::cos(a), 400.f + 40.f * std::sin(a)));
        }
        DrawNode* polygon = DrawNode::create();
        polygon->drawSolidPoly(ring, Color4F(0.f, 0.f, 1.f, 1.f));
        scene->addChild(polygon);
        drawScene(scene);

        EXPECT_EQ(mRenderer.getLastFrameQuads(), unsigned(n));
        const int last = n - 1, x = last % columns * 4, y = last / columns * 4;
        EXPECT_TRUE(near(px(x + 2, y + 2), kRed));
        if (n > 1) {
            EXPECT_TRUE(near(px(2, 2), kWhite));
        }
        // The slot after the last square stays clear: nothing of a larger batch before is drawn.
        const int next = n, nx = next % columns * 4, ny = next / columns * 4;
        EXPECT_TRUE(near(px(nx + 2, ny + 2), kBlack));
        EXPECT_TRUE(near(px(160, 400), kBlue));
        EXPECT_TRUE(near(px(160, 430), kBlue));
        ++frame;
    }
}

}  // namespace
