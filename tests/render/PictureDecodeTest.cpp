// Pictures read from PNG files are decoded on helper threads while the main thread goes on: what
// they draw, whether they count as opaque, and what happens to a texture repainted or removed
// before its pixels were taken, must be as if each were decoded on the spot.
#include <sched.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "RenderFixture.h"
#include "engine/core/Log.h"
#include "engine/nodes/Sprite.h"
#include "platform/desktop/PictureCodec.h"

namespace {

class PictureDecodeTest : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        if (IsSkipped()) return;
        char dir[] = "/tmp/zw-picture-decode-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        mDir = dir;
        cpu_set_t set;
        CPU_ZERO(&set);
        ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
        mHelpersAvailable = CPU_COUNT(&set) > 1;
        // The process's first PNG is decoded on the main thread (SDL2_image sets itself up then).
        ASSERT_NE(eng::TextureCache::instance().addImage(write("first.png", picture(4, 4, 0))), nullptr);
    }
    void TearDown() override {
        eng::setLogSink(nullptr);
        RenderFixture::TearDown();
        std::error_code ignored;
        if (!mDir.empty()) std::filesystem::remove_all(mDir, ignored);
    }

    // A w x h picture: a clear margin of `margin` texels, then rings of colours and alphas (some
    // texels half transparent), so filtering, premultiplying and trimming all show.
    static std::vector<uint8_t> picture(int w, int h, int margin) {
        std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4, 0);
        for (int y = margin; y < h - margin; ++y)
            for (int x = margin; x < w - margin; ++x) {
                uint8_t* p = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
                p[0] = uint8_t(40 + 7 * x);
                p[1] = uint8_t(200 - 5 * y);
                p[2] = uint8_t((x * y) & 0xff);
                p[3] = margin == 0 ? 255 : uint8_t((x + y) % 3 == 0 ? 128 : 255);
            }
        return rgba;
    }
    std::string write(const std::string& name, const std::vector<uint8_t>& rgba, int w = 4, int h = 4) {
        const std::string path = mDir + "/" + name;
        EXPECT_TRUE(eng::encodePng(path, rgba.data(), w, h)) << path;
        return path;
    }
    // A scene with the textures side by side, 40 points apart, each at its own size.
    void drawSideBySide(const std::vector<eng::Texture*>& textures) {
        eng::Scene* scene = eng::Scene::create();
        float x = 30.f;
        for (eng::Texture* t : textures) {
            eng::Sprite* s = eng::Sprite::createWithTexture(t);
            ASSERT_NE(s, nullptr);
            s->setPosition(x, 240.f);
            scene->addChild(s);
            x += 80.f;
        }
        drawScene(scene);
    }
    // Whether the pixels around two places (boxes of 64 x 64 points) are the same.
    bool sameAround(int x0, int x1, int y) const {
        for (int dy = -32; dy < 32; ++dy)
            for (int dx = -32; dx < 32; ++dx) {
                const eng::Color4B a = px(x0 + dx, y + dy), b = px(x1 + dx, y + dy);
                if (a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a) return false;
            }
        return true;
    }

    std::string mDir;
    bool mHelpersAvailable = false;
};

TEST_F(PictureDecodeTest, PicturesDecodedOffTheMainThreadDrawAsPixelsMadeOnTheSpot) {
    struct Case {
        const char* name;
        int size, margin;
        bool opaque;
    } cases[] = {{"opaque.png", 48, 0, true}, {"margin.png", 48, 6, false}, {"sparse.png", 256, 100, false}};
    const long before = eng::GLRenderer::picturesDecodedLater();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> rgba = picture(c.size, c.size, c.margin);
        eng::Texture* fromFile = eng::TextureCache::instance().addImage(write(c.name, rgba, c.size, c.size));
        ASSERT_NE(fromFile, nullptr);
        // The size comes from the file's header, before any pixel is decoded.
        EXPECT_EQ(fromFile->getPixelsWide(), c.size);
        EXPECT_EQ(fromFile->getPixelsHigh(), c.size);
        EXPECT_EQ(fromFile->isOpaque(), c.opaque);
        eng::Texture* made = eng::Texture::createWithPixels(rgba.data(), c.size, c.size);
        ASSERT_NE(made, nullptr);
        drawSideBySide({fromFile, made});
        EXPECT_TRUE(sameAround(30, 110, 240));
        // Something was drawn at all (the test would pass on two empty boxes).
        EXPECT_FALSE(near(px(30, 240), {0, 0, 0, 255}, 0));
    }
    if (mHelpersAvailable) {
        EXPECT_EQ(eng::GLRenderer::picturesDecodedLater() - before, 3);
    }
}

TEST_F(PictureDecodeTest, APictureThatDoesNotDecodeDrawsNothingAndSaysWhich) {
    // A PNG whose header is whole but whose pixel data is not: its size is known, its pixels never.
    std::vector<uint8_t> bytes;
    {
        const std::string good = write("good.png", picture(32, 32, 0), 32, 32);
        bytes = eng::FileUtils::instance().getDataFromFile(good);
        ASSERT_GT(bytes.size(), 60u);
        for (size_t i = 41; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 31);
    }
    const std::string broken = mDir + "/broken.png";
    ASSERT_TRUE(eng::FileUtils::instance().writeDataToFile(bytes, broken));
    std::vector<std::string> errors;
    eng::setLogSink([&](eng::LogLevel level, const std::string& line) {
        if (level == eng::LogLevel::Error) errors.push_back(line);
    });
    eng::Texture* t = eng::TextureCache::instance().addImage(broken);
    if (t) {
        // Decoded later: the texture has the header's size, draws nothing and the log names it.
        EXPECT_EQ(t->getPixelsWide(), 32);
        EXPECT_FALSE(t->isOpaque());
        drawSideBySide({t});
        EXPECT_TRUE(near(px(30, 240), {0, 0, 0, 255}, 0));
    }
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.front().find("broken.png"), std::string::npos) << errors.front();
}

TEST_F(PictureDecodeTest, ATextureRepaintedOrRemovedBeforeItsPictureIsTakenKeepsItsNewPixels) {
    const std::vector<uint8_t> file = picture(16, 16, 0);
    // Repainted at once: the new pixels win over the decoded ones, whenever those arrive.
    eng::Texture* repainted = eng::TextureCache::instance().addImage(write("repainted.png", file, 16, 16));
    ASSERT_NE(repainted, nullptr);
    std::vector<uint8_t> red(16 * 16 * 4, 0);
    for (size_t i = 0; i < red.size(); i += 4) red[i] = red[i + 3] = 255;
    ASSERT_TRUE(repainted->updatePixels(red.data(), 16, 16));
    // Removed at once, and a new picture loaded (it may get the same GL name).
    eng::Texture* removed = eng::TextureCache::instance().addImage(write("removed.png", file, 16, 16));
    ASSERT_NE(removed, nullptr);
    eng::TextureCache::instance().removeTexture(removed);
    std::vector<uint8_t> green(16 * 16 * 4, 0);
    for (size_t i = 0; i < green.size(); i += 4) green[i + 1] = green[i + 3] = 255;
    eng::Texture* after = eng::TextureCache::instance().addImage(write("after.png", green, 16, 16));
    ASSERT_NE(after, nullptr);
    drawSideBySide({repainted, after});
    EXPECT_TRUE(near(px(30, 240), {255, 0, 0, 255}, 1));
    EXPECT_TRUE(near(px(110, 240), {0, 255, 0, 255}, 1));
}

}  // namespace
