// Text on a window larger than the design is rasterised at the window's pixels per point: the
// edges of its glyphs rise from background to ink within about one device pixel, at every scale the
// window takes on (a text made at design size and scaled up has ramps as wide as the scale).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/nodes/Label.h"
#include "engine/render/Texture.h"
#include "platform/desktop/DesktopView.h"
#include "platform/desktop/GLRenderer.h"
#include "platform/headless/TtfTextRasterizer.h"

using namespace eng;

namespace {

constexpr int kWindowW = 1080;
constexpr int kWindowH = 1920;

// Widths (pixels) of the strong edges' ramps along the rows of a grey picture (top row first): each
// row is cut into runs that only rise or only fall, a run that steps at least half the picture's
// contrast is an edge, and its ramp goes from 10 % to 90 % of its step (linear between pixels).
std::vector<float> edgeRamps(const std::vector<float>& lum, int w, int h) {
    std::vector<float> sorted = lum;
    std::sort(sorted.begin(), sorted.end());
    const float contrast = sorted.empty() ? 0.f : sorted.back() - sorted.front();
    std::vector<float> ramps;
    if (contrast < 40.f) return ramps;
    auto crossing = [](const float* row, int a, int b, float level) {
        for (int i = a; i < b; ++i) {
            const float u = row[i], v = row[i + 1];
            if ((u - level) * (v - level) <= 0.f && u != v) return float(i) + (level - u) / (v - u);
        }
        return float(a);
    };
    for (int y = 0; y < h; ++y) {
        const float* row = lum.data() + size_t(y) * size_t(w);
        int start = 0;
        while (start < w - 1) {
            int end = start, dir = 0;
            while (end < w - 1) {
                const float diff = row[end + 1] - row[end];
                const int d = diff > 0.f ? 1 : diff < 0.f ? -1 : 0;
                if (dir == 0)
                    dir = d;
                else if (d != 0 && d != dir)
                    break;
                ++end;
            }
            const float step = row[end] - row[start];
            if (std::fabs(step) >= contrast / 2.f)
                ramps.push_back(crossing(row, start, end, row[start] + 0.9f * step) -
                                crossing(row, start, end, row[start] + 0.1f * step));
            start = end;
        }
    }
    return ramps;
}

float median(std::vector<float> v) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    return v[(v.size() - 1) / 2];
}

class TextSharpness : public ::testing::Test {
protected:
    void SetUp() override {
        mView = DesktopView::create("text sharpness", kWindowW, kWindowH, SurfaceAttributes{}, false);
        if (!mView) GTEST_SKIP() << "no GL ES 2 context under the offscreen video driver on this machine";
        mWindow = mView->getWindow();
        mContext = mView->getContext();
        Director& d = Director::instance();
        d.setView(mView);
        if (!mRenderer.init()) GTEST_SKIP() << "the GL context cannot build the renderer's programs";
        d.setRenderer(&mRenderer);
        d.setDesignResolutionSize(320.f, 480.f, ResolutionPolicy::FixedWidth);
        installTtfTextRasterizer();
        FileUtils::instance().setSearchPaths({std::string(ZW_SOURCE_ASSETS) + "/"});
    }

    void TearDown() override {
        if (!mWindow) return;
        Director::destroyInstance();
        AutoreleasePool::instance().clear();
        Label::purgeCache();
        mRenderer.shutdown();
        uninstallTtfTextRasterizer();
        DesktopView::destroyWindow(mWindow, mContext);
    }

    // Draws a frame at this frame size (inside the window) and returns its grey levels, top row
    // first, of the box of the label.
    std::vector<float> drawAndRead(const Size& frame, Label* label, int& w, int& h) {
        Director& d = Director::instance();
        d.setFrameSize(frame);
        mRenderer.setClearColor(Color4F(0.f, 0.f, 0.f, 1.f));
        mRenderer.captureNextFrame();
        d.drawFrame(1.f / 60.f);
        std::vector<float> lum;
        if (!mRenderer.hasCapture()) return lum;
        const auto& c = mRenderer.getCapture();
        const int fw = mRenderer.getCaptureWidth();
        const float s = d.getScaleFactor();
        const Vec2 lo = label->convertToWorldSpace(Vec2(0.f, 0.f));
        const Vec2 hi =
            label->convertToWorldSpace(Vec2(label->getContentSize().width, label->getContentSize().height));
        const int fh = mRenderer.getCaptureHeight();
        const int x0 = std::max(0, int(std::floor(lo.x * s)) - 2),
                  x1 = std::min(fw, int(std::ceil(hi.x * s)) + 2);
        const int top = std::max(0, fh - int(std::ceil(hi.y * s)) - 2);
        const int bottom = std::min(fh, fh - int(std::floor(lo.y * s)) + 2);
        w = x1 - x0;
        h = bottom - top;
        for (int y = top; y < bottom; ++y)
            for (int x = x0; x < x1; ++x) {
                const size_t i = (size_t(y) * size_t(fw) + size_t(x)) * 4;
                lum.push_back(0.299f * c[i] + 0.587f * c[i + 1] + 0.114f * c[i + 2]);
            }
        return lum;
    }

    GLRenderer mRenderer;
    DesktopView* mView = nullptr;
    SDL_Window* mWindow = nullptr;
    void* mContext = nullptr;
};

TEST_F(TextSharpness, GlyphEdgesRiseWithinAboutOnePixelAtEveryWindowScale) {
    Scene* scene = Scene::create();
    Label* label = Label::createWithTTF("HIH ill", "Caviar_Dreams_Bold.ttf", 24.f);
    ASSERT_NE(label, nullptr);
    label->setPosition(160.f, 200.f);
    scene->addChild(label);
    Director::instance().runWithScene(scene);

    struct Case {
        Size frame;
        float scale;
    };
    // Large, then larger (the picture is made again), then the design size itself.
    const Case cases[] = {{{720.f, 1280.f}, 2.25f}, {{1080.f, 1920.f}, 3.375f}, {{320.f, 480.f}, 1.f}};
    Size designSize;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame.width << " x " << c.frame.height);
        int w = 0, h = 0;
        const std::vector<float> lum = drawAndRead(c.frame, label, w, h);
        ASSERT_FALSE(lum.empty());
        ASSERT_FLOAT_EQ(Director::instance().getScaleFactor(), c.scale);
        EXPECT_FLOAT_EQ(label->getPictureScale(), c.scale);
        ASSERT_NE(label->getTexture(), nullptr);
        EXPECT_NEAR(float(label->getTexture()->getPixelsWide()), label->getContentSize().width * c.scale,
                    1.f);
        const std::vector<float> ramps = edgeRamps(lum, w, h);
        ASSERT_GE(ramps.size(), 40u);
        EXPECT_LE(median(ramps), 1.7f) << ramps.size() << " edges";
        // The layout in points hardly moves with the scale (hinting rounds a little differently).
        if (designSize.width > 0.f) {
            EXPECT_NEAR(label->getContentSize().width, designSize.width, designSize.width * 0.03f);
            EXPECT_NEAR(label->getContentSize().height, designSize.height, 1.5f);
        }
        designSize = label->getContentSize();
    }
}

TEST_F(TextSharpness, AnUnchangedLabelKeepsItsPictureFromFrameToFrame) {
    Scene* scene = Scene::create();
    Label* label = Label::createWithTTF("1234 m", "Caviar_Dreams_Bold.ttf", 20.f);
    ASSERT_NE(label, nullptr);
    label->setPosition(100.f, 300.f);
    scene->addChild(label);
    Director& d = Director::instance();
    d.runWithScene(scene);
    d.setFrameSize({720.f, 1280.f});
    d.drawFrame(1.f / 60.f);
    const Texture* first = label->getTexture();
    ASSERT_NE(first, nullptr);
    for (int i = 0; i < 5; ++i) d.drawFrame(1.f / 60.f);
    EXPECT_EQ(label->getTexture(), first);
    // Another text and back: the first one's picture comes from the cache, at the same scale.
    label->setString("1235 m");
    d.drawFrame(1.f / 60.f);
    label->setString("1234 m");
    d.drawFrame(1.f / 60.f);
    EXPECT_EQ(label->getTexture(), first);
}

}  // namespace
