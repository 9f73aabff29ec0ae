// Pixel probes of the GL renderer under the offscreen driver: sprite placement and rotation,
// opacity cascade, additive blending, stencil pies at 0/50/100 percent, label wrapping, scissor
// clipping, custom programs, batching, and a render texture saved to PNG.
#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/DrawNode.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/ShaderProgram.h"
#include "tests/render/RenderFixture.h"

using namespace eng;

namespace {

const Color4B kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255},
    kBlack{0, 0, 0, 255};

class DrawingTest : public RenderFixture {};

TEST_F(DrawingTest, SpritePlacementScaleAndRotation) {
    // quadrants.png: top-left red, top-right green, bottom-left blue, bottom-right white.
    Scene* scene = Scene::create();
    Sprite* s = Sprite::create("quadrants.png");
    ASSERT_NE(s, nullptr);
    s->setPosition(100, 100);
    s->setScale(2.f);  // covers 68..132 on both axes
    scene->addChild(s);
    Sprite* turned = Sprite::create("quadrants.png");
    turned->setPosition(220, 100);
    turned->setScale(2.f);
    turned->setRotation(90.f);  // clockwise: top-left goes to top-right
    scene->addChild(turned);
    drawScene(scene);

    EXPECT_TRUE(near(px(84, 116), kRed));
    EXPECT_TRUE(near(px(116, 116), kGreen));
    EXPECT_TRUE(near(px(84, 84), kBlue));
    EXPECT_TRUE(near(px(116, 84), kWhite));
    EXPECT_TRUE(near(px(66, 100), kBlack));  // just outside
    EXPECT_TRUE(near(px(134, 100), kBlack));

    EXPECT_TRUE(near(px(236, 116), kRed));
    EXPECT_TRUE(near(px(236, 84), kGreen));
    EXPECT_TRUE(near(px(204, 116), kBlue));
    EXPECT_TRUE(near(px(204, 84), kWhite));
}

TEST_F(DrawingTest, SheetFramesDrawRotatedFramesUpright) {
    ASSERT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile("sheet.plist"));
    Scene* scene = Scene::create();
    // bar.png: a 32x16 picture, left half red, right half blue, stored turned in the sheet.
    Sprite* bar = Sprite::createWithSpriteFrameName("bar.png");
    ASSERT_NE(bar, nullptr);
    bar->setAnchorPoint(Vec2::ZERO);
    bar->setPosition(100, 100);  // trimmed rect at x 106..138, y 101..117
    scene->addChild(bar);
    drawScene(scene);
    EXPECT_TRUE(near(px(112, 109), kRed));
    EXPECT_TRUE(near(px(132, 109), kBlue));
    EXPECT_TRUE(near(px(103, 109), kBlack));
}

TEST_F(DrawingTest, OpacityCascadesToChildrenUnlessSwitchedOff) {
    Scene* scene = Scene::create();
    Node* parent = Node::create();
    parent->setOpacity(128);
    scene->addChild(parent);
    LayerColor* cascaded = LayerColor::create(Color4B(255, 255, 255, 255), 50, 50);
    cascaded->setPosition(20, 20);
    parent->addChild(cascaded);
    LayerColor* own = LayerColor::create(Color4B(255, 255, 255, 255), 50, 50);
    own->setPosition(120, 20);
    own->setCascadeOpacityEnabled(false);
    parent->addChild(own);
    LayerColor* tinted = LayerColor::create(Color4B(255, 255, 255, 255), 50, 50);
    tinted->setPosition(220, 20);
    parent->addChild(tinted);
    parent->setColor(Color3B(255, 0, 0));  // colour cascades too
    drawScene(scene);
    EXPECT_TRUE(near(px(45, 45), Color4B(128, 0, 0, 255)));
    EXPECT_TRUE(near(px(145, 45), Color4B(255, 0, 0, 255)));
    EXPECT_TRUE(near(px(245, 45), Color4B(128, 0, 0, 255)));
}

TEST_F(DrawingTest, AdditiveBlendingAddsLight) {
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(0, 100, 0, 255), 320, 480));
    Sprite* glow = Sprite::create("white8.png");
    glow->setScale(10.f);
    glow->setPosition(100, 100);
    glow->setColor(Color3B(100, 0, 0));
    glow->setBlendFunc(BlendFunc::ADDITIVE);
    scene->addChild(glow);
    Sprite* normal = Sprite::create("white8.png");
    normal->setScale(10.f);
    normal->setPosition(220, 100);
    normal->setColor(Color3B(100, 0, 0));
    scene->addChild(normal);
    drawScene(scene);
    EXPECT_TRUE(near(px(100, 100), Color4B(100, 100, 0, 255)));
    EXPECT_TRUE(near(px(220, 100), Color4B(100, 0, 0, 255)));  // normal blending covers
}

// The progress ring's pie: bearing 0 up, clockwise, drawn into the stencil.
DrawNode* pie(float percent) {
    DrawNode* d = DrawNode::create();
    float range = percent * 3.6f;
    int segments = std::max(5, int(range * 0.5f));
    std::vector<Vec2> pts{Vec2::ZERO};
    for (int i = 0; i <= segments; ++i) {
        float b = degreesToRadians(range * float(i) / float(segments));
        pts.emplace_back(200.f * std::sin(b), 200.f * std::cos(b));
    }
    d->drawPolygon(pts, Color4F(1, 0, 0, 1), 0.f, Color4F(1, 0, 0, 1));
    return d;
}

TEST_F(DrawingTest, PieMaskClipsAtZeroHalfAndFull) {
    struct Case {
        float percent;
        bool right, left;
    } cases[] = {{0.f, false, false}, {50.f, true, false}, {100.f, true, true}};
    Scene* scene = Scene::create();
    float x = 60.f;
    for (const Case& c : cases) {
        ClippingNode* clip = ClippingNode::create(pie(c.percent));
        clip->setPosition(x, 240);
        LayerColor* content = LayerColor::create(Color4B(255, 255, 255, 255), 80, 80);
        content->setPosition(-40, -40);
        clip->addChild(content);
        scene->addChild(clip);
        x += 100.f;
    }
    // Inverted: shows outside the (half) mask only.
    ClippingNode* inv = ClippingNode::create(pie(50.f));
    inv->setInverted(true);
    inv->setPosition(160, 100);
    LayerColor* content = LayerColor::create(Color4B(0, 255, 0, 255), 80, 80);
    content->setPosition(-40, -40);
    inv->addChild(content);
    scene->addChild(inv);
    drawScene(scene);

    x = 60.f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        EXPECT_TRUE(near(px(int(x) + 20, 250), c.right ? kWhite : kBlack));
        EXPECT_TRUE(near(px(int(x) + 20, 225), c.right ? kWhite : kBlack));
        EXPECT_TRUE(near(px(int(x) - 20, 250), c.left ? kWhite : kBlack));
        EXPECT_TRUE(near(px(int(x) - 20, 225), c.left ? kWhite : kBlack));
        x += 100.f;
    }
    EXPECT_TRUE(near(px(180, 100), kBlack));
    EXPECT_TRUE(near(px(140, 100), kGreen));
}

TEST_F(DrawingTest, NestedClipsIntersect) {
    Scene* scene = Scene::create();
    DrawNode* outerMask = DrawNode::create();
    outerMask->drawSolidRect({0, 0}, {100, 100}, Color4F(1, 1, 1, 1));
    ClippingNode* outer = ClippingNode::create(outerMask);
    outer->setPosition(50, 50);
    DrawNode* innerMask = DrawNode::create();
    innerMask->drawSolidRect({50, 50}, {150, 150}, Color4F(1, 1, 1, 1));
    ClippingNode* inner = ClippingNode::create(innerMask);
    inner->addChild(LayerColor::create(Color4B(255, 255, 255, 255), 200, 200));
    outer->addChild(inner);
    scene->addChild(outer);
    // Drawn after the clips: must not be clipped any more.
    LayerColor* after = LayerColor::create(Color4B(0, 0, 255, 255), 20, 20);
    after->setPosition(250, 250);
    scene->addChild(after);
    drawScene(scene);
    EXPECT_TRUE(near(px(125, 125), kWhite));  // inside both
    EXPECT_TRUE(near(px(75, 75), kBlack));    // outer only
    EXPECT_TRUE(near(px(175, 175), kBlack));  // inner only
    EXPECT_TRUE(near(px(260, 260), kBlue));
}

TEST_F(DrawingTest, LabelWrapsAtItsMaximumWidth) {
    Scene* scene = Scene::create();
    Label* one = Label::createWithTTF("Collect some more stars", "fonts/default.ttf", 20.f);
    Label* wrapped = Label::createWithTTF("Collect some more stars", "fonts/default.ttf", 20.f, Size(100, 0),
                                          TextHAlignment::Left);
    ASSERT_GT(one->getContentSize().width, 100.f);
    EXPECT_LE(wrapped->getContentSize().width, 100.f);
    EXPECT_GE(wrapped->getLineCount(), 2);
    EXPECT_GE(wrapped->getContentSize().height, 2.f * one->getContentSize().height - 2.f);
    wrapped->setAnchorPoint(Vec2::ZERO);
    wrapped->setPosition(10, 200);
    scene->addChild(wrapped);
    drawScene(scene);
    // Ink in the top line and in the bottom line, none right of the maximum width.
    auto inkInRows = [&](int y0, int y1, int x0, int x1) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (px(x, y).r > 100) return true;
        return false;
    };
    const int h = int(wrapped->getContentSize().height);
    const int line = int(wrapped->getLineHeight());
    EXPECT_TRUE(inkInRows(200 + h - line, 200 + h, 10, 110));
    EXPECT_TRUE(inkInRows(200, 200 + line, 10, 110));
    EXPECT_FALSE(inkInRows(200, 200 + h, 111, 320));
}

class ScissorNode : public Node {
public:
    static ScissorNode* create() { return createNode<ScissorNode>(); }
    Rect clip;
    void visit(Renderer& r, const AffineTransform& t, uint8_t o, const Color3B& c) override {
        r.pushScissor(clip);
        Node::visit(r, t, o, c);
        r.popScissor();
    }
};

TEST_F(DrawingTest, ScissorClipsAndNests) {
    Scene* scene = Scene::create();
    ScissorNode* outer = ScissorNode::create();
    outer->clip = Rect(50, 50, 100, 100);
    ScissorNode* inner = ScissorNode::create();
    inner->clip = Rect(100, 0, 200, 200);  // intersected: 100..150
    inner->addChild(LayerColor::create(Color4B(255, 255, 255, 255), 320, 480));
    outer->addChild(inner);
    scene->addChild(outer);
    LayerColor* after = LayerColor::create(Color4B(0, 0, 255, 255), 20, 20);
    after->setPosition(250, 250);
    scene->addChild(after);
    drawScene(scene);
    EXPECT_TRUE(near(px(125, 125), kWhite));
    EXPECT_TRUE(near(px(75, 125), kBlack));
    EXPECT_TRUE(near(px(125, 160), kBlack));
    EXPECT_TRUE(near(px(260, 260), kBlue));
}

// A clip at fractional pixels lets through exactly the pixels a quad of the same rectangle covers
// (those whose centres lie inside it): no column or row lost at a far edge, none added at a near
// one, and nothing at all for a clip narrower than a pixel between two centres.
TEST_F(DrawingTest, ScissorAtFractionalPixelsMatchesTheRectangleDrawn) {
    const struct {
        const char* name;
        Rect clip;
        bool nested;  // inside an outer clip reaching half a pixel past it on every side
    } cases[] = {
        {"whole pixels", Rect(50, 50, 100, 100), false},
        {"far edges past a pixel centre", Rect(10.75f, 20.25f, 10.f, 15.f), false},
        {"near edges past a pixel centre", Rect(30.2f, 40.6f, 20.4f, 12.2f), false},
        {"both edges in one pixel's far half", Rect(60.6f, 70.6f, 0.3f, 20.f), false},
        {"narrower than a pixel across a centre", Rect(80.3f, 90.2f, 0.4f, 0.5f), false},
        {"nested, intersected at fractions", Rect(100.25f, 100.75f, 30.5f, 30.5f), true},
    };
    auto frame = [&](Node* content) {
        Scene* scene = Scene::create();
        scene->addChild(content);
        drawScene(scene);
        return mRenderer.getCapture();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScissorNode* clip = ScissorNode::create();
        clip->clip = c.clip;
        Node* inside = clip;
        if (c.nested) {
            clip->clip = Rect(c.clip.origin.x - 0.5f, c.clip.origin.y - 0.5f, c.clip.size.width + 1.f,
                              c.clip.size.height + 1.f);
            ScissorNode* inner = ScissorNode::create();
            inner->clip = c.clip;
            clip->addChild(inner);
            inside = inner;
        }
        inside->addChild(LayerColor::create(kWhite, float(kWidth), float(kHeight)));
        const std::vector<uint8_t> clipped = frame(clip);

        LayerColor* rect = LayerColor::create(kWhite, c.clip.size.width, c.clip.size.height);
        rect->setPosition(c.clip.origin);
        const std::vector<uint8_t> drawn = frame(rect);

        ASSERT_EQ(clipped.size(), drawn.size());
        int differing = 0, firstX = -1, firstY = -1;
        for (size_t i = 0; i < drawn.size(); i += 4) {
            if (std::equal(&drawn[i], &drawn[i] + 4, &clipped[i])) continue;
            if (differing++ == 0) {
                firstX = int((i / 4) % kWidth);
                firstY = kHeight - 1 - int((i / 4) / kWidth);
            }
        }
        EXPECT_EQ(differing, 0) << "first at pixel (" << firstX << ", " << firstY << "), y up";
    }
    // The far column and row of the second case are there (not only equal to an empty frame).
    ScissorNode* clip = ScissorNode::create();
    clip->clip = cases[1].clip;
    clip->addChild(LayerColor::create(kWhite, float(kWidth), float(kHeight)));
    frame(clip);
    EXPECT_TRUE(near(px(20, 30), kWhite));
    EXPECT_TRUE(near(px(15, 34), kWhite));
    EXPECT_TRUE(near(px(21, 30), kBlack));
    EXPECT_TRUE(near(px(10, 30), kBlack));
    EXPECT_TRUE(near(px(15, 35), kBlack));
}

TEST_F(DrawingTest, CustomProgramOnADrawNodeAndAFailedBuild) {
    const std::string magenta =
        "precision mediump float;\n"
        "varying vec4 v_color;\n"
        "void main() { gl_FragColor = vec4(1.0, 0.0, 1.0, 1.0) * v_color.a; }\n";
    ShaderProgram* good = ShaderProgram::create(ShaderProgram::defaultVertexSource(), magenta);
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(ShaderProgram::create(ShaderProgram::defaultVertexSource(), "void main() { syntax error }"),
              nullptr);
    Scene* scene = Scene::create();
    DrawNode* d = DrawNode::create();
    d->drawSolidRect({20, 20}, {80, 80}, Color4F(0, 1, 0, 1));
    d->setProgram(good);
    scene->addChild(d);
    DrawNode* plain = DrawNode::create();
    plain->drawSolidRect({120, 20}, {180, 80}, Color4F(0, 1, 0, 1));
    scene->addChild(plain);
    drawScene(scene);
    EXPECT_TRUE(near(px(50, 50), Color4B(255, 0, 255, 255)));
    EXPECT_TRUE(near(px(150, 50), kGreen));
}

TEST_F(DrawingTest, SpritesOfOneTextureAreOneDrawCall) {
    Scene* scene = Scene::create();
    for (int i = 0; i < 500; ++i) {
        Sprite* s = Sprite::create("quadrants.png");
        s->setPosition(float(i % 300), float(i % 400));
        scene->addChild(s);
    }
    drawScene(scene);
    EXPECT_EQ(mRenderer.getLastFrameDrawCalls(), 1u);
    EXPECT_EQ(mRenderer.getLastFrameQuads(), 500u);
    // A blend change in between splits the run.
    Sprite* add = Sprite::create("quadrants.png");
    add->setBlendFunc(BlendFunc::ADDITIVE);
    scene->addChild(add);
    Sprite* last = Sprite::create("quadrants.png");
    scene->addChild(last);
    mRenderer.captureNextFrame();
    Director::instance().drawFrame(0.f);
    EXPECT_EQ(mRenderer.getLastFrameDrawCalls(), 3u);
}

TEST_F(DrawingTest, RenderTextureSavesWhatWasDrawnAsPng) {
    RenderTexture* rt = RenderTexture::create(64, 64);
    ASSERT_NE(rt, nullptr);
    ASSERT_TRUE(rt->hasTarget());
    Node* root = Node::create();
    Sprite* s = Sprite::create("quadrants.png");
    s->setAnchorPoint(Vec2::ZERO);
    root->addChild(s);  // 0..32 in the lower-left of the target
    LayerColor* half = LayerColor::create(Color4B(0, 0, 255, 128), 32, 32);
    half->setPosition(32, 32);  // a translucent square top-right
    root->addChild(half);
    rt->render(root, Color4F(0, 0, 0, 0));
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(rt->readPixels(pixels));
    ASSERT_EQ(pixels.size(), 64u * 64u * 4u);
    auto at = [&](const std::vector<uint8_t>& p, int x, int yFromTop) {
        size_t i = (size_t(yFromTop) * 64 + size_t(x)) * 4;
        return Color4B(p[i], p[i + 1], p[i + 2], p[i + 3]);
    };
    // Top row first: the sprite's red quadrant is at rows 32..47 from the top, left.
    EXPECT_TRUE(near(at(pixels, 8, 40), kRed));
    EXPECT_TRUE(near(at(pixels, 8, 56), kBlue));
    EXPECT_TRUE(near(at(pixels, 48, 16), Color4B(0, 0, 255, 128)));
    EXPECT_TRUE(near(at(pixels, 48, 48), Color4B(0, 0, 0, 0), 0));

    // Shown on screen through its sprite, the picture is the right way up too.
    Scene* scene = Scene::create();
    rt->setPosition(100, 100);
    scene->addChild(rt);
    drawScene(scene);
    EXPECT_TRUE(near(px(108, 124), kRed));
    EXPECT_TRUE(near(px(108, 108), kBlue));
    EXPECT_TRUE(near(px(148, 148), Color4B(0, 0, 128, 255)));

    char dir[] = "/tmp/zw-render-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    FileUtils::instance().setWritablePath(dir);
    ASSERT_TRUE(rt->saveToFile("shot.png"));
    EXPECT_FALSE(rt->saveToFile("../escape.png"));
    std::string path = std::string(dir) + "/shot.png";
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int w = 0, h = 0;
    ASSERT_TRUE(readPngSize(bytes.data(), bytes.size(), w, h));
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 64);
    EXPECT_EQ(bytes[25], 6);  // colour type RGBA: the alpha channel is kept

    // Loaded back and drawn again, the picture gives the same pixels.
    Texture* back = TextureCache::instance().addImage(path);
    ASSERT_NE(back, nullptr);
    RenderTexture* again = RenderTexture::create(64, 64);
    Sprite* copy = Sprite::createWithTexture(back);
    copy->setAnchorPoint(Vec2::ZERO);
    again->render(copy, Color4F(0, 0, 0, 0));
    std::vector<uint8_t> round;
    ASSERT_TRUE(again->readPixels(round));
    for (int y = 0; y < 64; y += 4)
        for (int x = 0; x < 64; x += 4) ASSERT_TRUE(near(at(round, x, y), at(pixels, x, y))) << x << "," << y;
    std::remove(path.c_str());
    rmdir(dir);
}

TEST_F(DrawingTest, ParticlesFromTheGameFilesDraw) {
    Scene* scene = Scene::create();
    FileUtils::instance().addSearchPath(std::string(ZW_SOURCE_ASSETS) + "/res/");
    ParticleSystem* ps = ParticleSystem::create("particle_magnet.plist");
    if (!ps) GTEST_SKIP() << "the game's particle files are not in the assets";
    ps->setPosition(160, 240);
    scene->addChild(ps);
    Director::instance().runWithScene(scene);
    for (int i = 0; i < 30; ++i) Director::instance().drawFrame(1.f / 60.f);
    EXPECT_GT(ps->getParticleCount(), 0);
    EXPECT_GE(mRenderer.getLastFrameQuads(), unsigned(ps->getParticleCount()));
}

}  // namespace

namespace {

TEST_F(DrawingTest, QuadsAndTrianglesShareABatch) {
    // Colour layers (quads) and draw-node shapes (triangles) have the same state: one draw call,
    // and each lands where it belongs.
    Scene* scene = Scene::create();
    LayerColor* a = LayerColor::create(Color4B(255, 0, 0, 255), 40, 40);
    a->setPosition(10, 10);
    scene->addChild(a);
    DrawNode* d = DrawNode::create();
    d->drawSolidRect({60, 10}, {100, 50}, Color4F(0, 1, 0, 1));
    d->drawDot({130, 30}, 15, Color4F(0, 0, 1, 1));
    scene->addChild(d);
    LayerColor* b = LayerColor::create(Color4B(255, 255, 255, 255), 40, 40);
    b->setPosition(160, 10);
    scene->addChild(b);
    drawScene(scene);
    EXPECT_EQ(mRenderer.getLastFrameDrawCalls(), 1u);
    EXPECT_TRUE(near(px(30, 30), kRed));
    EXPECT_TRUE(near(px(80, 30), kGreen));
    EXPECT_TRUE(near(px(130, 30), kBlue));
    EXPECT_TRUE(near(px(180, 30), kWhite));
    EXPECT_TRUE(near(px(150, 30), kBlack));
}

}  // namespace

namespace {

TEST_F(DrawingTest, AlphaThresholdCutsATexturedStencil) {
    // particle.png: opaque in the middle, fading to transparent at the rim.
    Scene* scene = Scene::create();
    for (float threshold : {0.05f, 0.6f}) {
        Sprite* mask = Sprite::create("particle.png");
        ASSERT_NE(mask, nullptr);
        mask->setScale(8.f);  // 128 points across
        ClippingNode* clip = ClippingNode::create(mask);
        clip->setAlphaThreshold(threshold);
        clip->setPosition(threshold < 0.5f ? 80.f : 240.f, 240.f);
        LayerColor* content = LayerColor::create(Color4B(255, 255, 255, 255), 140, 140);
        content->setPosition(-70, -70);
        clip->addChild(content);
        scene->addChild(clip);
    }
    drawScene(scene);
    // Centre kept by both; a point half way to the rim (alpha about 0.4) only by the low threshold.
    EXPECT_TRUE(near(px(80, 240), kWhite));
    EXPECT_TRUE(near(px(240, 240), kWhite));
    EXPECT_TRUE(near(px(80 + 38, 240), kWhite));
    EXPECT_TRUE(near(px(240 + 38, 240), kBlack));
}

}  // namespace

// Quads of a picture with a transparent margin are cut to what can show: the bunny's one-texel
// clear border is left out of the rasterising. Drawn at fractional places, scaled, turned and
// tinted over a coloured layer, with the premultiplied and the additive blend, every pixel is the
// same as when the quads are drawn whole (a program of the caller's, even with the default shader
// code, is never cut).
TEST_F(DrawingTest, PicturesWithATransparentMarginDrawTheSameWhenTheirQuadsAreCut) {
    ShaderProgram* whole =
        ShaderProgram::create(ShaderProgram::defaultVertexSource(), ShaderProgram::defaultFragmentSource());
    ASSERT_NE(whole, nullptr);
    whole->retain();
    auto draw = [&](bool cut) {
        Scene* scene = Scene::create();
        scene->addChild(LayerColor::create(Color4B(40, 90, 160, 255)));
        const struct {
            float x, y, scale, rotation;
            uint8_t opacity;
            bool additive;
        } cases[] = {{20.3f, 30.7f, 1.f, 0.f, 255, false},    {60.5f, 40.25f, 2.37f, 0.f, 255, false},
                     {120.8f, 60.1f, 0.61f, 0.f, 255, false}, {180.4f, 90.6f, 3.1f, 27.f, 255, false},
                     {240.2f, 70.9f, 1.7f, 0.f, 128, false},  {60.6f, 200.3f, 2.2f, 0.f, 255, true},
                     {200.1f, 220.8f, 4.3f, 12.f, 200, true}};
        for (const auto& c : cases) {
            Sprite* s = Sprite::create("bunny.png");
            EXPECT_NE(s, nullptr);
            if (!s) return;
            s->setPosition(c.x, c.y);
            s->setScale(c.scale);
            s->setRotation(c.rotation);
            s->setOpacity(c.opacity);
            s->setColor(Color3B(255, 200, 120));
            if (c.additive) s->setBlendFunc(BlendFunc::ADDITIVE);
            if (!cut) s->setProgram(whole);
            scene->addChild(s);
        }
        drawScene(scene);
    };
    draw(false);
    const std::vector<uint8_t> reference = mRenderer.getCapture();
    draw(true);
    const std::vector<uint8_t>& got = mRenderer.getCapture();
    ASSERT_EQ(got.size(), reference.size());
    size_t differing = 0, worst = 0;
    for (size_t i = 0; i < got.size(); ++i) {
        const size_t d = size_t(std::abs(int(got[i]) - int(reference[i])));
        differing += d > 1;
        worst = std::max(worst, d);
    }
    EXPECT_EQ(differing, 0u) << "largest difference " << worst;
    whole->release();
}

// A big picture that is mostly transparent (a star field) is drawn tile by tile, only where its
// texels show. Small stars (some half transparent, some across the tiles' borders, one in a corner)
// drawn whole, scaled, at fractional places, turned, tinted, faded, additive, and a frame of half the
// picture: every pixel is the same as when the quads are drawn whole (a program of the caller's).
TEST_F(DrawingTest, AMostlyTransparentPictureDrawsTheSameTileByTile) {
    const int w = 300, h = 260;
    std::vector<uint8_t> rgba(size_t(w) * h * 4, 0);
    auto star = [&](int x, int y, int size, uint8_t alpha) {
        for (int dy = 0; dy < size; ++dy)
            for (int dx = 0; dx < size; ++dx) {
                uint8_t* p = &rgba[(size_t(y + dy) * w + size_t(x + dx)) * 4];
                p[0] = uint8_t(200 + 5 * dx);
                p[1] = uint8_t(180 + 7 * dy);
                p[2] = 90;
                p[3] = alpha;
            }
    };
    star(0, 0, 2, 255);    // the corner
    star(31, 31, 3, 255);  // across four tiles
    star(63, 10, 2, 128);  // across a tile's side, half transparent
    star(100, 200, 5, 255);
    star(150, 64, 1, 255);   // one texel on a tile's edge
    star(297, 257, 3, 200);  // the opposite corner
    star(220, 120, 4, 60);
    Texture* field = Texture::createWithPixels(rgba.data(), w, h);
    ASSERT_NE(field, nullptr);
    field->retain();
    ShaderProgram* whole =
        ShaderProgram::create(ShaderProgram::defaultVertexSource(), ShaderProgram::defaultFragmentSource());
    ASSERT_NE(whole, nullptr);
    whole->retain();
    auto draw = [&](bool cut) {
        Scene* scene = Scene::create();
        scene->addChild(LayerColor::create(Color4B(40, 90, 160, 255)));
        const struct {
            float x, y, scale, rotation;
            uint8_t opacity;
            bool additive, half;
        } cases[] = {{160.f, 240.f, 1.f, 0.f, 255, false, false},
                     {150.3f, 250.7f, 1.37f, 0.f, 255, false, false},
                     {170.6f, 230.2f, 0.73f, 21.f, 200, false, false},
                     {120.4f, 140.9f, 1.f, 0.f, 255, true, false},
                     {200.5f, 300.5f, 2.1f, 0.f, 255, false, true}};
        for (const auto& c : cases) {
            Sprite* s = c.half ? Sprite::createWithTexture(field, Rect(0, 0, 200, 260))
                               : Sprite::createWithTexture(field);
            ASSERT_NE(s, nullptr);
            s->setPosition(c.x, c.y);
            s->setScale(c.scale);
            s->setRotation(c.rotation);
            s->setOpacity(c.opacity);
            if (c.additive) s->setBlendFunc(BlendFunc::ADDITIVE);
            if (c.rotation != 0.f) s->setColor(Color3B(255, 200, 120));
            if (!cut) s->setProgram(whole);
            scene->addChild(s);
        }
        drawScene(scene);
    };
    draw(false);
    const std::vector<uint8_t> reference = mRenderer.getCapture();
    draw(true);
    const std::vector<uint8_t>& got = mRenderer.getCapture();
    ASSERT_EQ(got.size(), reference.size());
    size_t differing = 0, worst = 0, lit = 0;
    for (size_t i = 0; i < got.size(); ++i) {
        const size_t d = size_t(std::abs(int(got[i]) - int(reference[i])));
        differing += d > 1;
        worst = std::max(worst, d);
        lit += i % 4 == 0 && reference[i] > 150;  // star pixels (the layer's red is 40)
    }
    EXPECT_GT(lit, 100u) << "the stars were drawn";
    EXPECT_EQ(differing, 0u) << "largest difference " << worst;
    whole->release();
    field->release();
}
