// Texts whose pictures are made when they are first drawn: the SDL2_ttf rasteriser's measurement
// is the size of the picture it renders, and a label that defers its picture has the size, line
// height and picture it would have had at once, rasterising nothing until it is drawn or its
// texture is asked for.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Node.h"
#include "engine/render/TextRasterizer.h"
#include "engine/render/Texture.h"
#include "platform/headless/HeadlessTextures.h"
#include "platform/headless/TtfTextRasterizer.h"

using namespace eng;

namespace {

// The SDL2_ttf rasteriser, counting what it rasterises.
class CountingRasterizer : public TextRasterizer {
public:
    explicit CountingRasterizer(std::unique_ptr<TextRasterizer> inner) : mInner(std::move(inner)) {}
    bool render(const std::string& utf8, const TextStyle& style, TextBitmap& out) override {
        if (!utf8.empty()) rendered.push_back(utf8);  // "" is the line-height probe: no pixels
        return mInner->render(utf8, style, out);
    }
    bool measure(const std::string& utf8, const TextStyle& style, int& width, int& height) override {
        return mInner->measure(utf8, style, width, height);
    }
    std::vector<std::string> rendered;

private:
    std::unique_ptr<TextRasterizer> mInner;
};

const char* const kBold = "Caviar_Dreams_Bold.ttf";

class TextWhenDrawn : public ::testing::Test {
protected:
    void SetUp() override {
        installHeadlessTextures();
        FileUtils::instance().setSearchPaths(
            {std::string(ZW_TEST_FIXTURES) + "/render/", std::string(ZW_SOURCE_ASSETS) + "/"});
        Director::instance().setDesignResolutionSize(320, 480, ResolutionPolicy::FixedWidth);
        std::unique_ptr<TextRasterizer> ttf = makeTtfTextRasterizer();
        ASSERT_NE(ttf, nullptr);
        auto counting = std::make_unique<CountingRasterizer>(std::move(ttf));
        mCounting = counting.get();
        TextRasterizer::setInstance(std::move(counting));
        Label::purgeCache();
    }
    void TearDown() override {
        Label::setRasterWhenDrawn(false);
        Label::purgeCache();
        Director::destroyInstance();
        AutoreleasePool::instance().clear();
        TextureCache::instance().removeAllTextures();
        uninstallTtfTextRasterizer();
    }
    CountingRasterizer* mCounting = nullptr;
};

TEST_F(TextWhenDrawn, MeasuredSizeIsTheRenderedPictures) {
    const std::string font = FileUtils::instance().fullPathForFilename(std::string("fonts/") + kBold);
    ASSERT_FALSE(font.empty());
    const struct {
        const char* text;
        float size;
    } cases[] = {
        {"0", 40.f},          {"1234 m", 40.f},     {"  padded  ", 40.f},
        {"AVAWAY To", 48.f},  {"Écran été", 36.5f}, {"x", 45.25f},
        {"9999999 m", 160.f}, {"Stars: 7", 18.f},   {"\xe2\x98\x83", 40.f},  // a glyph the font lacks
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TextStyle style;
        style.fontPath = font;
        style.fontSize = c.size;
        int w = 0, h = 0;
        ASSERT_TRUE(mCounting->measure(c.text, style, w, h));
        TextBitmap bmp;
        ASSERT_TRUE(mCounting->render(c.text, style, bmp));
        EXPECT_EQ(w, bmp.width);
        EXPECT_EQ(h, bmp.height);
    }
    // Texts sized by where their lines break, and the empty text, are not measured.
    TextStyle style;
    style.fontPath = font;
    style.fontSize = 40.f;
    int w = 0, h = 0;
    EXPECT_FALSE(mCounting->measure("two\nlines", style, w, h));
    EXPECT_FALSE(mCounting->measure("", style, w, h));
    style.maxLineWidth = 100.f;
    EXPECT_FALSE(mCounting->measure("wraps at a width", style, w, h));
    style.maxLineWidth = 0.f;
    style.fontPath = "/no/such/font.ttf";
    EXPECT_FALSE(mCounting->measure("no font", style, w, h));
}

TEST_F(TextWhenDrawn, ALabelRasterisesOnlyWhenItsPictureIsNeeded) {
    const char* const texts[] = {"0 m", "1234 m", "Not enough energy!", "two\nlines", ""};
    // Each text as a label rasterises it at once.
    std::vector<Size> sizes;
    std::vector<float> lineHeights;
    for (const char* text : texts) {
        Label* at = Label::createWithTTF(text, kBold, 24.f);
        sizes.push_back(at->getContentSize());
        lineHeights.push_back(at->getLineHeight());
    }
    Label::purgeCache();
    Label::setRasterWhenDrawn(true);
    for (size_t i = 0; i < std::size(texts); ++i) {
        const std::string text = texts[i];
        SCOPED_TRACE(text);
        mCounting->rendered.clear();
        Label* later = Label::createWithTTF(text, kBold, 24.f);
        EXPECT_EQ(later->getContentSize().width, sizes[i].width);
        EXPECT_EQ(later->getContentSize().height, sizes[i].height);
        EXPECT_EQ(later->getLineHeight(), lineHeights[i]);
        const bool measured = text.find('\n') == std::string::npos && !text.empty();
        EXPECT_EQ(mCounting->rendered.size(), measured ? 0u : (text.empty() ? 0u : 1u));
        Texture* picture = later->getTexture();
        if (text.empty()) {
            EXPECT_EQ(picture, nullptr);
            continue;
        }
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->getPixelsWide(), int(sizes[i].width));
        EXPECT_EQ(picture->getPixelsHigh(), int(sizes[i].height));
        EXPECT_EQ(mCounting->rendered.size(), 1u);
        EXPECT_EQ(later->getTexture(), picture);  // made once
        EXPECT_EQ(mCounting->rendered.size(), 1u);
    }
}

TEST_F(TextWhenDrawn, TextsReplacedSharedOrEvictedBeforeTheyAreDrawn) {
    Label::setRasterWhenDrawn(true);
    Scene* scene = Scene::create();
    Director::instance().runWithScene(scene);
    Label* counter = Label::createWithTTF("0 m", kBold, 24.f);
    scene->addChild(counter);
    // Replaced within one update: only the last text is ever rasterised, when the frame draws.
    for (int i = 1; i <= 30; ++i) counter->setString(std::to_string(i) + " m");
    EXPECT_TRUE(mCounting->rendered.empty());
    Director::instance().drawFrame(1.f / 60.f);
    EXPECT_EQ(mCounting->rendered, std::vector<std::string>{"30 m"});

    // Two labels showing one text share one picture, made by whichever needs it first.
    mCounting->rendered.clear();
    Label* other = Label::createWithTTF("31 m", kBold, 24.f);
    counter->setString("31 m");
    Texture* shared = other->getTexture();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(counter->getTexture(), shared);
    EXPECT_EQ(mCounting->rendered, std::vector<std::string>{"31 m"});

    // A measured text the cache let go before it was drawn is still drawn, at its measured size.
    counter->setString("evicted 0");
    const Size measured = counter->getContentSize();
    for (int i = 0; i < 600; ++i) Label::createWithTTF("filler " + std::to_string(i), kBold, 24.f);
    mCounting->rendered.clear();
    Texture* picture = counter->getTexture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(mCounting->rendered, std::vector<std::string>{"evicted 0"});
    EXPECT_EQ(picture->getPixelsWide(), int(measured.width));
    EXPECT_EQ(counter->getContentSize().width, measured.width);
    // It is cached again like any other text.
    Label* again = Label::createWithTTF("evicted 0", kBold, 24.f);
    EXPECT_EQ(again->getTexture(), picture);
    EXPECT_EQ(mCounting->rendered.size(), 1u);
}

}  // namespace
