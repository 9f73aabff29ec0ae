// Sprites, textures and sprite sheets without a GL context: sizes come from the picture files,
// sheet frames (rotated, trimmed, out of bounds) are read from a property list, and the quads a
// sprite hands the renderer carry the right corners and texture coordinates.
#include <gtest/gtest.h>

#include <vector>

#include "engine/io/FileUtils.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrame.h"
#include "platform/headless/HeadlessTextures.h"

using namespace eng;

namespace {

struct RecordingRenderer : Renderer {
    struct Call {
        DrawState state;
        std::vector<Vertex> vertices;
    };
    std::vector<Call> calls;
    void drawQuads(const DrawState& s, const Vertex* v, size_t n) override {
        calls.push_back({s, {v, v + 4 * n}});
    }
};

class SpriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        installHeadlessTextures();
        FileUtils::instance().setSearchPaths({std::string(ZW_TEST_FIXTURES) + "/render/"});
    }
    void TearDown() override {
        SpriteFrameCache::instance().removeSpriteFrames();
        TextureCache::instance().removeAllTextures();
    }
    // Draws the node at the origin and returns its one quad.
    std::vector<Vertex> quadOf(Node* n) {
        RecordingRenderer r;
        n->visit(r, AffineTransform::identity(), 255, Color3B::WHITE);
        EXPECT_EQ(r.calls.size(), 1u);
        return r.calls.empty() ? std::vector<Vertex>{} : r.calls[0].vertices;
    }
};

TEST_F(SpriteTest, PictureSizesAreKnownWithoutGL) {
    Sprite* s = Sprite::create("quadrants.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(32, 32));
    EXPECT_EQ(s->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(Sprite::create("bunnies.png")->getContentSize(), Size(64, 96));
    // The same file is one texture.
    EXPECT_EQ(TextureCache::instance().addImage("quadrants.png"), s->getTexture());
    EXPECT_EQ(Sprite::create("missing.png"), nullptr);
}

TEST_F(SpriteTest, NonPngGarbageIsRejected) {
    std::vector<uint8_t> junk = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    EXPECT_EQ(TextureCache::instance().addImageData(junk, "junk"), nullptr);
    int w = 0, h = 0;
    EXPECT_FALSE(readPngSize(junk.data(), junk.size(), w, h));
}

TEST_F(SpriteTest, SheetFramesRotatedTrimmedAndRejected) {
    ASSERT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile("sheet.plist"));
    SpriteFrame* quad = SpriteFrameCache::instance().findSpriteFrame("quad.png");
    SpriteFrame* bar = SpriteFrameCache::instance().findSpriteFrame("bar.png");
    ASSERT_NE(quad, nullptr);
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(quad->isRotated());
    EXPECT_TRUE(bar->isRotated());
    EXPECT_EQ(bar->getRect(), Rect(32, 0, 32, 16));
    EXPECT_EQ(bar->getOriginalSize(), Size(40, 20));
    EXPECT_EQ(bar->getOffset(), Vec2(2, -1));
    // A frame reaching outside its texture is skipped instead of sampling garbage.
    EXPECT_EQ(SpriteFrameCache::instance().findSpriteFrame("bad.png"), nullptr);

    Sprite* s = Sprite::createWithSpriteFrameName("bar.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(40, 20));
    s->setAnchorPoint(Vec2::ZERO);
    auto q = quadOf(s);
    ASSERT_EQ(q.size(), 4u);
    // Trimmed 32x16 rect centred in 40x20, moved by the offset (2,-1): x 6..38, y 1..17.
    EXPECT_FLOAT_EQ(q[0].x, 6.f);
    EXPECT_FLOAT_EQ(q[0].y, 1.f);
    EXPECT_FLOAT_EQ(q[3].x, 38.f);
    EXPECT_FLOAT_EQ(q[3].y, 17.f);
    // Rotated storage: the picture's bottom-left is the sheet rectangle's top-left (u 0.5, v 0).
    EXPECT_FLOAT_EQ(q[0].u, 0.5f);
    EXPECT_FLOAT_EQ(q[0].v, 0.f);
    EXPECT_FLOAT_EQ(q[1].u, 0.5f);  // bottom-right: sheet bottom-left
    EXPECT_FLOAT_EQ(q[1].v, 1.f);
    EXPECT_FLOAT_EQ(q[2].u, 0.75f);  // top-left: sheet top-right
    EXPECT_FLOAT_EQ(q[2].v, 0.f);
}

TEST_F(SpriteTest, UnknownFrameNameFallsBackToTheFile) {
    Sprite* s = Sprite::createWithSpriteFrameName("white8.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(8, 8));
    EXPECT_EQ(Sprite::createWithSpriteFrameName("nothing-here.png"), nullptr);
    // A failed frame change keeps the current frame.
    s->setSpriteFrame("nothing-here.png");
    EXPECT_EQ(s->getContentSize(), Size(8, 8));
}

TEST_F(SpriteTest, TextureRectCutsTheLowerPart) {
    // As a route line cuts its last piece: keep the lower 10 rows of the 32-row picture.
    Sprite* s = Sprite::create("quadrants.png");
    s->setAnchorPoint({0.5f, 0.f});
    s->setTextureRect(Rect(0, 22, 32, 10));
    EXPECT_EQ(s->getContentSize(), Size(32, 10));
    auto q = quadOf(s);
    ASSERT_EQ(q.size(), 4u);
    EXPECT_FLOAT_EQ(q[0].x, -16.f);
    EXPECT_FLOAT_EQ(q[0].y, 0.f);
    EXPECT_FLOAT_EQ(q[3].y, 10.f);
    EXPECT_FLOAT_EQ(q[0].v, 1.f);          // bottom row of the picture
    EXPECT_FLOAT_EQ(q[2].v, 22.f / 32.f);  // cut edge
}

TEST_F(SpriteTest, TransformFlipAndOpacityReachTheQuad) {
    Sprite* s = Sprite::create("quadrants.png");
    Node* parent = Node::create();
    parent->addChild(s);
    parent->setOpacity(128);
    s->setPosition(100, 50);
    s->setRotation(90);  // clockwise
    s->setFlippedX(true);
    RecordingRenderer r;
    parent->visit(r, AffineTransform::identity(), 255, Color3B::WHITE);
    ASSERT_EQ(r.calls.size(), 1u);
    const auto& q = r.calls[0].vertices;
    // Bottom-left corner (-16,-16) turned clockwise by 90 degrees lands at (-16,+16).
    EXPECT_NEAR(q[0].x, 84.f, 1e-4);
    EXPECT_NEAR(q[0].y, 66.f, 1e-4);
    EXPECT_FLOAT_EQ(q[0].u, 1.f);  // flipped: the left corner samples the right edge
    // Premultiplied colour at half opacity.
    EXPECT_EQ(q[0].color.a, 128);
    EXPECT_EQ(q[0].color.r, 128);
    EXPECT_EQ(r.calls[0].state.blend, BlendFunc::ALPHA_PREMULTIPLIED);
}

TEST_F(SpriteTest, LayerColorFillsItsSize) {
    LayerColor* l = LayerColor::create(Color4B(10, 20, 30, 255), 50, 40);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->getContentSize(), Size(50, 40));
    auto q = quadOf(l);
    ASSERT_EQ(q.size(), 4u);
    EXPECT_FLOAT_EQ(q[3].x, 50.f);
    EXPECT_FLOAT_EQ(q[3].y, 40.f);
    EXPECT_EQ(q[0].color, Color4B(10, 20, 30, 255));
    l->setOpacity(0);
    RecordingRenderer r;
    l->visit(r, AffineTransform::identity(), 255, Color3B::WHITE);
    EXPECT_TRUE(r.calls.empty());
}

}  // namespace
