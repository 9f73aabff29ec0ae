// The desktop frame loop in a real (offscreen) window: losing focus stops frames and calls the
// background hook, regaining it resumes with a zero-length first frame; the mouse is a finger in
// design coordinates; Escape is the back key; a resize re-applies the design policy; closing
// the window ends runDesktop cleanly.
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Node.h"
#include "platform/desktop/DesktopPlatform.h"

using namespace eng;

namespace {

class LoopApp : public Application {
public:
    bool launched = false;
    int background = 0, foreground = 0;
    std::vector<float> dts;
    std::vector<uint64_t> frameAtDt;
    size_t resumeIndex = 0;
    std::vector<Vec2> began, ended;
    int backKeys = 0;
    std::thread poster;

    ~LoopApp() override {
        if (poster.joinable()) poster.join();
    }

    bool applicationDidFinishLaunching() override {
        launched = true;
        Director& d = Director::instance();
        d.setDesignResolutionSize(320.f, 480.f, ResolutionPolicy::FixedWidth);
        Scene* s = Scene::create();
        auto* touch = EventListenerTouchOneByOne::create();
        touch->onTouchBegan = [this](Touch* t, Event*) {
            began.push_back(t->getLocation());
            return true;
        };
        touch->onTouchEnded = [this](Touch* t, Event*) { ended.push_back(t->getLocation()); };
        d.getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, s);
        auto* keys = EventListenerKeyboard::create();
        keys->onKeyReleased = [this](KeyCode k, Event*) { backKeys += k == KeyCode::Back; };
        d.getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, s);
        s->schedule(
            [this](float dt) {
                dts.push_back(dt);
                const size_t n = dts.size();
                if (n == 3) postDesktopEvent(DesktopEvent::FocusLost);
                if (resumeIndex && n == resumeIndex + 3) {
                    // Window point (36, 64) of 360 x 640 is design (32, 512) at 1.125 pixels per point.
                    postDesktopEvent(DesktopEvent::MouseDown, 36.f, 64.f);
                    postDesktopEvent(DesktopEvent::MouseUp, 72.f, 64.f);
                    postDesktopEvent(DesktopEvent::BackKey);
                }
                if (resumeIndex && n == resumeIndex + 5)
                    postDesktopEvent(DesktopEvent::Resize, 720.f, 1280.f);
                if (resumeIndex && n == resumeIndex + 8) {
                    frameAfterResize = Director::instance().getFrameSize();
                    designAfterResize = Director::instance().getVisibleSize();
                    // The same place on the (bigger) window is the same design point.
                    postDesktopEvent(DesktopEvent::MouseDown, 72.f, 128.f);
                    postDesktopEvent(DesktopEvent::MouseUp, 72.f, 128.f);
                }
                if (resumeIndex && n == resumeIndex + 11) postDesktopEvent(DesktopEvent::Close);
                if (n > 600) postDesktopEvent(DesktopEvent::Close);  // never hang
            },
            "loop.test");
        d.runWithScene(s);
        return true;
    }
    void applicationDidEnterBackground() override {
        ++background;
        Application::applicationDidEnterBackground();
        const size_t before = dts.size();
        poster = std::thread([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            postDesktopEvent(DesktopEvent::FocusGained);
        });
        backgroundAt = before;
    }
    void applicationWillEnterForeground() override {
        ++foreground;
        framesWhileAway = dts.size() - backgroundAt;
        resumeIndex = dts.size() + 1;
        Application::applicationWillEnterForeground();
    }
    Size frameAfterResize, designAfterResize;
    size_t backgroundAt = 0;
    size_t framesWhileAway = 0;
};

TEST(DesktopLoop, FocusFreezesAndResumesInputResizeAndCleanClose) {
    LoopApp app;
    DesktopOptions o;
    o.vsync = false;
    int rc = runDesktop(app, o);
    if (!app.launched) GTEST_SKIP() << "no window or GL context under the offscreen video driver";
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(app.background, 1);
    EXPECT_EQ(app.foreground, 1);
    EXPECT_EQ(app.framesWhileAway, 0u);
    ASSERT_GE(app.dts.size(), app.resumeIndex);
    // The simulation runs in fixed steps whatever the frames took, and the time away is not
    // simulated: no step is longer than 1/60 s, however long the window was away.
    for (float dt : app.dts) ASSERT_EQ(dt, Director::kSimulationStep);
    ASSERT_EQ(app.began.size(), 2u);
    ASSERT_EQ(app.ended.size(), 2u);
    EXPECT_NEAR(app.began[0].x, 32.f, 0.5f);
    EXPECT_NEAR(app.began[0].y, 512.f, 0.5f);
    EXPECT_NEAR(app.ended[0].x, 64.f, 0.5f);
    // A click reads as the middle of the window point under the pointer, not its corner: the
    // corner put every release up to a point short of a line on the right (and past one on the left).
    EXPECT_NEAR(app.began[0].x, 36.5f / 1.125f, 0.01f);
    EXPECT_NEAR(app.ended[0].x, 72.5f / 1.125f, 0.01f);
    EXPECT_EQ(app.backKeys, 1);
    // A resize re-applies the fixed-width policy: 320 points across, the height follows.
    EXPECT_EQ(app.frameAfterResize, Size(720.f, 1280.f));
    EXPECT_EQ(app.designAfterResize, Size(320.f, std::ceil(1280.f / 2.25f)));
    EXPECT_NEAR(app.began[1].x, 32.f, 0.5f);
    EXPECT_NEAR(app.began[1].y, 512.f, 0.5f);
    // The loop ended by closing the window: everything was torn down.
    EXPECT_FALSE(Director::hasInstance());
}

// Fast-forward plays fixed steps of the animation interval, one per presented frame, and tells
// the caller of every frame: a fast-forwarded autoplay's game time is its frame count.
TEST(DesktopLoop, FastForwardStepsTheAnimationIntervalEveryFrame) {
    class StepApp : public Application {
    public:
        std::vector<float> dts;
        bool applicationDidFinishLaunching() override {
            Director& d = Director::instance();
            d.setDesignResolutionSize(320.f, 480.f, ResolutionPolicy::FixedWidth);
            Scene* s = Scene::create();
            s->schedule([this](float dt) { dts.push_back(dt); }, "loop.steps");
            d.runWithScene(s);
            return true;
        }
    } app;
    DesktopOptions o;
    o.fastForward = true;
    o.frames = 40;
    std::vector<long> presented;
    o.onFrame = [&](long n) { presented.push_back(n); };
    const int rc = runDesktop(app, o);
    if (presented.empty()) GTEST_SKIP() << "no window or GL context under the offscreen video driver";
    EXPECT_EQ(rc, 0);
    ASSERT_EQ(presented.size(), 40u);
    for (size_t i = 0; i < presented.size(); ++i) EXPECT_EQ(presented[i], long(i + 1));
    // The scene's first update comes with the first frame it is on; every step is one interval.
    ASSERT_GE(app.dts.size(), 38u);
    for (float dt : app.dts) EXPECT_FLOAT_EQ(dt, 1.f / 60.f);
}

// A screenshot whose game ends before the frame asked for keeps the last frame it drew (it used to
// exit 1 with no picture and no word).
TEST(DesktopLoop, AScreenshotOfAGameThatEndsEarlyIsItsLastFrame) {
    class EndingApp : public Application {
    public:
        int frames = 0;
        bool applicationDidFinishLaunching() override {
            Director& d = Director::instance();
            d.setDesignResolutionSize(320.f, 480.f, ResolutionPolicy::FixedWidth);
            Scene* s = Scene::create();
            LayerColor* fill = LayerColor::create(Color4B(200, 30, 30, 255));
            s->addChild(fill);
            s->schedule(
                [this, fill](float) {
                    ++frames;
                    if (frames == 3) fill->setColor(Color3B(30, 200, 30));  // drawn in frames 3 and 4
                    if (frames == 5) Director::instance().end();
                },
                "loop.ending");
            d.runWithScene(s);
            return true;
        }
    } app;
    char path[] = "/tmp/zw-early-shot-XXXXXX.png";
    const int fd = ::mkstemps(path, 4);
    ASSERT_GE(fd, 0);
    ::close(fd);
    ::unlink(path);
    DesktopOptions o;
    o.windowWidth = 64;
    o.windowHeight = 96;
    o.frames = 60;
    o.screenshotPath = path;
    const int rc = runDesktop(app, o);
    if (app.frames == 0) GTEST_SKIP() << "no window or GL context under the offscreen video driver";
    EXPECT_EQ(rc, 0);
    EXPECT_LT(app.frames, 60) << "the game ended early";
    SDL_Surface* loaded = IMG_Load(path);
    ASSERT_NE(loaded, nullptr) << "a picture was saved";
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(rgba, nullptr);
    const uint8_t* p =
        static_cast<const uint8_t*>(rgba->pixels) + (rgba->h / 2) * rgba->pitch + (rgba->w / 2) * 4;
    EXPECT_LT(p[0], 80) << "the last frame's colour, not the first one's";
    EXPECT_GT(p[1], 150);
    SDL_FreeSurface(rgba);
    ::unlink(path);
}

}  // namespace
