// What is drawn after a clipping node in the same frame (the game screen's metre ring, then its
// energy bar): a progress bar, a sprite and a text show where they should on the first frame (which
// moves the frame into the renderer's stencil target half-way) and on the frames after (which start
// there), with the bar's percent held over frames, changed, and filled from the right.
#include <cmath>
#include <vector>

#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/DrawNode.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Sprite.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"
#include "tests/render/RenderFixture.h"

using namespace eng;

namespace {

const Color4B kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kWhite{255, 255, 255, 255}, kBlack{0, 0, 0, 255};

class ClipThenDrawTest : public RenderFixture {};

// The right half of a disc of radius 60 (bearings 0 to 180 degrees), as the metre ring's pie.
DrawNode* halfPie() {
    DrawNode* d = DrawNode::create();
    std::vector<Vec2> pts{{0.f, 0.f}};
    for (int i = 0; i <= 32; ++i) {
        const float b = float(M_PI) * float(i) / 32.f;
        pts.emplace_back(60.f * std::sin(b), 60.f * std::cos(b));
    }
    d->drawPolygon(pts, Color4F(1, 0, 0, 1), 0.f, Color4F(1, 0, 0, 1));
    return d;
}

TEST_F(ClipThenDrawTest, ABarASpriteAndATextAfterAClipShowOnEveryFrame) {
    Scene* scene = Scene::create();
    ClippingNode* ring = ClippingNode::create(halfPie());
    ring->setPosition(60, 300);
    LayerColor* inside = LayerColor::create(kWhite, 80, 80);
    inside->setPosition(-40, -40);
    ring->addChild(inside);
    scene->addChild(ring);
    // quadrants.png (top-left red, top-right green) stretched over 160 x 32 at (80, 100).
    ui::LoadingBar* bar = ui::LoadingBar::create("quadrants.png", 100.f);
    ASSERT_NE(bar, nullptr);
    bar->setAnchorPoint(Vec2::ZERO);
    bar->setContentSize(Size(160, 32));
    bar->setPosition(80, 100);
    scene->addChild(bar);
    Sprite* sprite = Sprite::create("quadrants.png");
    sprite->setPosition(260, 300);
    scene->addChild(sprite);
    ui::Text* text = ui::Text::create("Zig", "fonts/default.ttf", 24.f);
    ASSERT_NE(text, nullptr);
    text->setAnchorPoint(Vec2::ZERO);
    text->setPosition(140, 400);
    scene->addChild(text);

    // Frame by frame: the bar's percent and side, and the part of its 160 points that shows.
    const struct {
        float percent;
        bool fromRight;
        int x0, x1;
    } frames[] = {{75, false, 80, 200}, {75, false, 80, 200},  {75, false, 80, 200}, {40, false, 80, 144},
                  {40, false, 80, 144}, {100, false, 80, 240}, {75, true, 120, 240}, {75, true, 120, 240}};
    // The top row of the bar: red left of the picture's middle, green right of it.
    auto topRow = [](int x) { return x < 160 ? kRed : kGreen; };
    bool first = true;
    for (const auto& f : frames) {
        SCOPED_TRACE(testing::Message() << f.percent << (f.fromRight ? "% from the right" : "%"));
        bar->setPercent(f.percent);
        bar->setDirection(f.fromRight ? ui::LoadingBar::Direction::Right : ui::LoadingBar::Direction::Left);
        if (first) {
            drawScene(scene);
            first = false;
        } else {
            mRenderer.captureNextFrame();
            Director::instance().drawFrame(0.f);
            ASSERT_TRUE(mRenderer.hasCapture());
        }
        // The clip itself: the right half of its content shows.
        EXPECT_TRUE(near(px(80, 300), kWhite));
        EXPECT_TRUE(near(px(40, 300), kBlack));
        // The bar's shown part from end to end, and nothing beyond it.
        for (int x : {f.x0 + 3, (f.x0 + f.x1) / 2 + 3, f.x1 - 3}) {
            SCOPED_TRACE(x);
            EXPECT_TRUE(near(px(x, 126), topRow(x), 8));
        }
        if (f.x0 > 80) {
            EXPECT_TRUE(near(px(f.x0 - 3, 126), kBlack, 8));
        }
        if (f.x1 < 240) {
            EXPECT_TRUE(near(px(f.x1 + 3, 126), kBlack, 8));
        }
        EXPECT_TRUE(near(px(252, 308), kRed));
        EXPECT_TRUE(near(px(268, 292), kWhite));
        int ink = 0;
        for (int y = 400; y < 400 + int(text->getContentSize().height); ++y)
            for (int x = 140; x < 140 + int(text->getContentSize().width); ++x) ink += px(x, y).r > 128;
        EXPECT_GT(ink, 40);
    }
}

}  // namespace
