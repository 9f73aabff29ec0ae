// A GL ES 2 context under SDL's offscreen driver (set by CTest) with the desktop renderer, a
// 320 x 480 pixel frame (one pixel per design point), and pixel probes in design coordinates
// (y up). Skips the test when no context can be created on this machine.
#pragma once

#include <gtest/gtest.h>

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

    eng::SurfaceAttributes mSurface;  // the game's (with a stencil buffer) unless a test sets other
    eng::GLRenderer mRenderer;
    eng::DesktopView* mView = nullptr;
    struct SDL_Window* mWindow = nullptr;
    void* mContext = nullptr;
};
