// A GL ES 2 context under SDL's offscreen driver (set by CTest) with the desktop renderer, a
// 320 x 480 pixel frame (one pixel per design point), and pixel probes in design coordinates
// (y up). Skips the test when no context can be created on this machine.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Node.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture.h"
#include "platform/desktop/DesktopView.h"
#include "platform/desktop/GLRenderer.h"
#include "platform/headless/TtfTextRasterizer.h"

class RenderFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 480;

    void SetUp() override {
        mView = eng::DesktopView::create("render test", kWidth, kHeight, mSurface, false);
        if (!mView) GTEST_SKIP() << "no GL ES 2 context under the offscreen video driver on this machine";
        mWindow = mView->getWindow();
        mContext = mView->getContext();
        eng::Director& d = eng::Director::instance();
        d.setView(mView);
        if (!mRenderer.init()) GTEST_SKIP() << "the GL context cannot build the renderer's programs";
        d.setRenderer(&mRenderer);
        d.setDesignResolutionSize(320.f, 480.f, eng::ResolutionPolicy::FixedWidth);
        eng::installTtfTextRasterizer();
        eng::FileUtils::instance().setSearchPaths(
            {std::string(ZW_TEST_FIXTURES) + "/render/", std::string(ZW_SOURCE_ASSETS) + "/"});
    }

    void TearDown() override {
        if (!mWindow) return;
        eng::Director::destroyInstance();
        eng::AutoreleasePool::instance().clear();
        eng::SpriteFrameCache::instance().removeSpriteFrames();
        eng::Label::purgeCache();
        mRenderer.shutdown();
        eng::uninstallTtfTextRasterizer();
        eng::DesktopView::destroyWindow(mWindow, mContext);
    }

    // Runs the scene for one frame and keeps what it drew.
    void drawScene(eng::Scene* scene) {
        eng::Director& d = eng::Director::instance();
        d.runWithScene(scene);
        mRenderer.setClearColor(eng::Color4F(0.f, 0.f, 0.f, 1.f));
        mRenderer.captureNextFrame();
        d.drawFrame(0.f);
        ASSERT_TRUE(mRenderer.hasCapture());
        ASSERT_EQ(mRenderer.getCaptureWidth(), kWidth);
        ASSERT_EQ(mRenderer.getCaptureHeight(), kHeight);
    }

    // The pixel at design point (x, y), y up.
    eng::Color4B px(int x, int y) const {
        const auto& c = mRenderer.getCapture();
        size_t i = (size_t(kHeight - 1 - y) * kWidth + size_t(x)) * 4;
        return {c[i], c[i + 1], c[i + 2], c[i + 3]};
    }

    static ::testing::AssertionResult near(const eng::Color4B& got, const eng::Color4B& want, int tol = 3) {
        auto d = [](int a, int b) { return a > b ? a - b : b - a; };
        if (d(got.r, want.r) <= tol && d(got.g, want.g) <= tol && d(got.b, want.b) <= tol &&
            d(got.a, want.a) <= tol)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "got (" << int(got.r) << "," << int(got.g) << "," << int(got.b) << "," << int(got.a)
               << ") want (" << int(want.r) << "," << int(want.g) << "," << int(want.b) << "," << int(want.a)
               << ")";
    }

    // Draws one more frame of the running scene and keeps it.
    void redraw() {
        mRenderer.captureNextFrame();
        eng::Director::instance().drawFrame(0.f);
        ASSERT_TRUE(mRenderer.hasCapture());
    }

    // WCAG's relative luminance of an sRGB colour.
    static double luminance(const eng::Color4B& c) {
        auto channel = [](int v) {
            const double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
    }

    // The contrast of a text with what lies behind it, inside `box`'s bounds: the frame is drawn
    // with the text and again without it (`show(false)`); the pixels the text changed most are its
    // letters, as drawn, and the same pixels of the second frame are what is behind them. 0 when
    // the text drew nothing.
    double textContrast(const eng::Node* box, const std::function<void(bool)>& show) {
        redraw();
        const std::vector<uint8_t> with = mRenderer.getCapture();
        show(false);
        redraw();
        show(true);
        const std::vector<uint8_t>& without = mRenderer.getCapture();
        const eng::Size size = box->getContentSize();
        const eng::Vec2 a = box->convertToWorldSpace({0.f, 0.f});
        const eng::Vec2 b = box->convertToWorldSpace({size.width, size.height});
        const int x0 = std::clamp(static_cast<int>(std::min(a.x, b.x)), 0, kWidth - 1);
        const int x1 = std::clamp(static_cast<int>(std::max(a.x, b.x)), 0, kWidth - 1);
        const int y0 = std::clamp(static_cast<int>(std::min(a.y, b.y)), 0, kHeight - 1);
        const int y1 = std::clamp(static_cast<int>(std::max(a.y, b.y)), 0, kHeight - 1);
        auto at = [](const std::vector<uint8_t>& c, int x, int y) {
            const size_t i = (size_t(kHeight - 1 - y) * kWidth + size_t(x)) * 4;
            return eng::Color4B{c[i], c[i + 1], c[i + 2], 255};
        };
        struct Change {
            int amount;
            double text, behind;
        };
        std::vector<Change> changes;
        int most = 0;
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const eng::Color4B t = at(with, x, y), u = at(without, x, y);
                const int amount = std::abs(t.r - u.r) + std::abs(t.g - u.g) + std::abs(t.b - u.b);
                most = std::max(most, amount);
                changes.push_back({amount, luminance(t), luminance(u)});
            }
        }
        if (most < 30) return 0.0;
        // The letters' cores, not their smoothed edges.
        double text = 0.0, behind = 0.0;
        int n = 0;
        for (const Change& c : changes) {
            if (c.amount < most * 0.7) continue;
            text += c.text;
            behind += c.behind;
            ++n;
        }
        text /= n;
        behind /= n;
        return (std::max(text, behind) + 0.05) / (std::min(text, behind) + 0.05);
    }

    eng::SurfaceAttributes mSurface;  // the game's (with a stencil buffer) unless a test sets other
    eng::GLRenderer mRenderer;
    eng::DesktopView* mView = nullptr;
    struct SDL_Window* mWindow = nullptr;
    void* mContext = nullptr;
};
