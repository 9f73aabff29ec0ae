// The progress ring's mask (CircularMaskNode) cuts its children's triangles to the pie instead of
// drawing the pie into the stencil: the pixels must be those a plain clipping node with the
// pie as its stencil draws, at every percentage and placement, and where the cut cannot stand for
// the stencil the mask must still clip right.
#include <cmath>
#include <vector>

#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/DrawNode.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Renderer.h"
#include "tests/render/RenderFixture.h"
#include "ui/CircularMaskNode.h"
#include "ui/ViewHelper.h"

using namespace eng;

namespace {

class RingMaskRenderTest : public RenderFixture {};

struct Ring {
    float x, y, percent, scale, rotation;
};
const Ring kRings[] = {
    {50.f, 420.f, 0.f, 1.f, 0.f},       {130.f, 420.f, 12.5f, 1.f, 0.f}, {210.f, 420.f, 37.f, 1.f, 0.f},
    {280.f, 420.f, 50.f, 1.3f, 0.f},    {50.f, 330.f, 62.f, 1.f, 0.f},   {130.f, 330.f, 100.f, 0.6f, 0.f},
    {210.f, 330.f, 73.5f, 1.f, 30.f},   {280.f, 330.f, 99.f, 1.1f, 0.f}, {60.f, 220.f, 12.f, 2.f, 0.f},
    {170.f, 220.f, 88.8f, 1.7f, -15.f}, {270.f, 220.f, -30.f, 1.f, 0.f},
};

// The scene with every ring drawn either by CircularMaskNode or, as the reference, by a plain
// clipping node whose stencil is the same pie (ViewHelper::drawPie at the mask's radius).
Scene* rings(bool reference, std::vector<CircularMaskNode*>* masks) {
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(20, 40, 60, 255), 320, 480));
    for (const Ring& r : kRings) {
        Sprite* ring = Sprite::create("res/guiImage/ui_meters_1.png");
        if (!ring) return nullptr;
        ClippingNode* clip = nullptr;
        if (reference) {
            DrawNode* pie = DrawNode::create(2.f);
            ViewHelper::drawPie(pie, 200.f, 0.f, r.percent * 3.6f, Color4F(1.f, 0.f, 0.f, 1.f), Vec2::ZERO);
            clip = ClippingNode::create(pie);
        } else {
            CircularMaskNode* mask = CircularMaskNode::create();
            mask->updateAngleByPercent(r.percent);
            if (masks) masks->push_back(mask);
            clip = mask;
        }
        clip->addChild(ring);
        clip->setPosition(r.x, r.y);
        clip->setScale(r.scale);
        clip->setRotation(r.rotation);
        scene->addChild(clip);
    }
    return scene;
}

TEST_F(RingMaskRenderTest, RingsCutToThePieDrawWhatTheStencilLetThrough) {
    Scene* reference = rings(true, nullptr);
    ASSERT_TRUE(reference) << "the meter ring's picture is missing";
    drawScene(reference);
    const std::vector<uint8_t> before = mRenderer.getCapture();
    const unsigned stencilDrawCalls = mRenderer.getLastFrameDrawCalls();

    std::vector<CircularMaskNode*> masks;
    Director::instance().replaceScene(rings(false, &masks));
    Director::instance().drawFrame(0.f);  // the scene change takes effect
    mRenderer.captureNextFrame();
    Director::instance().drawFrame(0.f);
    ASSERT_TRUE(mRenderer.hasCapture());
    for (CircularMaskNode* m : masks) EXPECT_TRUE(m->lastVisitWasCut());
    // No stencil pies: fewer draw calls (the rings share their texture).
    EXPECT_LT(mRenderer.getLastFrameDrawCalls(), stencilDrawCalls);

    const std::vector<uint8_t>& after = mRenderer.getCapture();
    ASSERT_EQ(before.size(), after.size());
    // The cut's new corners have their texture coordinates computed in floats, so the filtered
    // colour of a pixel near one may come out a level apart: that, and nothing more (no pixel
    // drawn that the stencil kept out, or left out that it let through).
    size_t differing = 0, firstDiffering = 0;
    int worst = 0;
    for (size_t i = 0; i < before.size(); ++i) {
        const int d = std::abs(int(before[i]) - int(after[i]));
        if (d == 0) continue;
        if (differing++ == 0) firstDiffering = i / 4;
        worst = std::max(worst, d);
    }
    EXPECT_LE(worst, 1) << "first at pixel " << firstDiffering % kWidth << ", row " << firstDiffering / kWidth
                        << " from the top";
    EXPECT_LE(differing, 100u);
    // The probe sees something: the half-filled ring at (280, 420) shows on its right only.
    auto drawnIn = [&](int x0, int x1, int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += !near(px(x, y), Color4B(20, 40, 60, 255), 8);
        return n;
    };
    EXPECT_GT(drawnIn(281, 320, 385, 455), 200);
    EXPECT_EQ(drawnIn(242, 279, 385, 455), 0);
}

TEST_F(RingMaskRenderTest, WhereTheCutCannotStandForTheStencilItStillClips) {
    struct Case {
        const char* what;
        bool nestedClip, inverted, hugeChild;
    } cases[] = {
        {"a child that clips itself", true, false, false},
        {"an inverted mask", false, true, false},
        {"a child reaching past the pie's rim", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene* scene = Scene::create();
        CircularMaskNode* mask = CircularMaskNode::create();
        mask->setContentSize(Size(40.f, 40.f));  // the pie reaches 80 points
        mask->updateAngleByPercent(50.f);
        mask->setInverted(c.inverted);
        mask->setPosition(160.f, 240.f);
        LayerColor* content =
            LayerColor::create(Color4B(255, 255, 255, 255), c.hugeChild ? 300.f : 60.f, 60.f);
        content->setPosition(c.hugeChild ? -150.f : -30.f, -30.f);
        if (c.nestedClip) {
            // A clip whose stencil covers its whole content: it lets everything through.
            DrawNode* all = DrawNode::create();
            all->drawSolidRect(Vec2(-30.f, -30.f), Vec2(30.f, 30.f), Color4F(1.f, 1.f, 1.f, 1.f));
            ClippingNode* inner = ClippingNode::create(all);
            inner->addChild(content);
            mask->addChild(inner);
        } else {
            mask->addChild(content);
        }
        scene->addChild(mask);
        Director::instance().replaceScene(scene);
        Director::instance().drawFrame(0.f);
        mRenderer.captureNextFrame();
        Director::instance().drawFrame(0.f);
        ASSERT_TRUE(mRenderer.hasCapture());
        EXPECT_FALSE(mask->lastVisitWasCut());
        // The right half shows (or, inverted, the left one).
        const Color4B white(255, 255, 255, 255), black(0, 0, 0, 255);
        EXPECT_TRUE(near(px(160 + 20, 240 + 10), c.inverted ? black : white));
        EXPECT_TRUE(near(px(160 - 20, 240 + 10), c.inverted ? white : black));
        // A quarter from straight up: the stencil follows the new angle.
        mask->updateAngleByPercent(25.f);
        mRenderer.captureNextFrame();
        Director::instance().drawFrame(0.f);
        ASSERT_TRUE(mRenderer.hasCapture());
        EXPECT_FALSE(mask->lastVisitWasCut());
        EXPECT_TRUE(near(px(160 + 20, 240 + 10), c.inverted ? black : white));
        EXPECT_TRUE(near(px(160 + 20, 240 - 10), c.inverted ? white : black));
    }
}

// The triangles the cut hands the renderer, recorded without a GL context.
struct TriangleRecorder : Renderer {
    std::vector<Vertex> corners;  // three a triangle
    int stencilMasks = 0;
    void drawTriangles(const DrawState&, const Vertex* v, size_t, const uint16_t* idx,
                       size_t count) override {
        for (size_t i = 0; i < count; ++i) corners.push_back(v[idx[i]]);
    }
    void beginStencilMask(float) override { ++stencilMasks; }
    double area() const {
        double a = 0;
        for (size_t i = 0; i + 2 < corners.size(); i += 3) {
            const Vertex &p = corners[i], &q = corners[i + 1], &r = corners[i + 2];
            a += std::fabs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) * 0.5;
        }
        return a;
    }
};

// The sprite's own quad, to map a point of it to its texture coordinates.
struct QuadRecorder : Renderer {
    std::vector<Vertex> corners;
    void drawQuads(const DrawState&, const Vertex* v, size_t n) override { corners.assign(v, v + 4 * n); }
};

TEST(RingMaskCut, PiecesCoverTheSectorOfTheSpriteAndCarryItsTextureCoordinates) {
    // The meter ring's size (56 x 56) centred on the mask at (100, 200): by the square's
    // symmetry, a sector from straight up over a multiple of an eighth of the circle covers that
    // share of it.
    const std::vector<uint8_t> white(56 * 56 * 4, 255);
    RefPtr<Texture> texture = Texture::createWithPixels(white.data(), 56, 56);
    ASSERT_TRUE(texture);
    for (float percent : {0.f, 12.5f, 25.f, 50.f, 62.5f, 75.f, 100.f, 150.f, -25.f}) {
        SCOPED_TRACE(percent);
        CircularMaskNode* mask = CircularMaskNode::create();
        ASSERT_TRUE(mask);
        mask->retain();
        Sprite* sprite = Sprite::createWithTexture(texture.get());
        ASSERT_TRUE(sprite);
        mask->addChild(sprite);
        mask->setPosition(100.f, 200.f);
        mask->updateAngleByPercent(percent);
        TriangleRecorder r;
        mask->visit(r, AffineTransform::identity(), 255, Color3B::WHITE);
        EXPECT_TRUE(mask->lastVisitWasCut());
        EXPECT_EQ(r.stencilMasks, 0);
        EXPECT_NEAR(r.area(), 56.0 * 56.0 * std::min(std::fabs(percent), 100.f) / 100.0, 0.05);
        // Every corner lies in the sprite, with the texture coordinates the sprite's quad gives
        // that point (an affine map from its bottom-left, bottom-right and top-left corners).
        QuadRecorder quad;
        sprite->visit(quad, AffineTransform::translation(100.f, 200.f), 255, Color3B::WHITE);
        ASSERT_EQ(quad.corners.size(), 4u);
        const Vertex &o = quad.corners[0], &ex = quad.corners[1], &ey = quad.corners[2];
        for (const Vertex& v : r.corners) {
            const float s = (v.x - o.x) / (ex.x - o.x), t = (v.y - o.y) / (ey.y - o.y);
            EXPECT_GE(s, -1e-4f);
            EXPECT_LE(s, 1.f + 1e-4f);
            EXPECT_GE(t, -1e-4f);
            EXPECT_LE(t, 1.f + 1e-4f);
            EXPECT_NEAR(v.u, o.u + s * (ex.u - o.u) + t * (ey.u - o.u), 1e-4f);
            EXPECT_NEAR(v.v, o.v + s * (ex.v - o.v) + t * (ey.v - o.v), 1e-4f);
        }
        mask->release();
    }
}

}  // namespace
