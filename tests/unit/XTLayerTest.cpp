// Gesture recognition of the touch layer: swipes by share of the window and time, long taps,
// immediate taps, and taps collected for a double tap, on a clock that the test steps.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/nodes/Node.h"
#include "world/XTLayer.h"

namespace {

int64_t gNow = 1000000;

class RecordingLayer : public XTLayer {
public:
    static RecordingLayer* create() { return eng::createNode<RecordingLayer>(); }
    std::vector<std::string> calls;
    XTTouchDirection direction = XTTouchDirection::Right;
    float distance = 0.f;
    float speed = 0.f;

    void xtTouchesBegan(const TouchList& touches, eng::Event*) override { calls.push_back("beganList"); }
    void xtTouchesMoved(const TouchList&, eng::Event*) override { calls.push_back("movedList"); }
    void xtTouchesEnded(const TouchList&, eng::Event*) override { calls.push_back("endedList"); }
    void xtTouchesBegan(const eng::Vec2&) override { calls.push_back("began"); }
    void xtTouchesMoved(const eng::Vec2&) override { calls.push_back("moved"); }
    void xtTouchesEnded(const eng::Vec2&) override { calls.push_back("ended"); }
    void xtTapGesture(const eng::Vec2&) override { calls.push_back("tap"); }
    void xtDoubleTapGesture(const eng::Vec2&) override { calls.push_back("doubleTap"); }
    void xtLongTapGesture(const eng::Vec2&) override { calls.push_back("longTap"); }
    void xtSwipeGesture(XTTouchDirection d, float dist, float sp) override {
        calls.push_back("swipe");
        direction = d;
        distance = dist;
        speed = sp;
    }
    // The gestures only, in order.
    std::vector<std::string> gestures() const {
        std::vector<std::string> out;
        for (const auto& c : calls) {
            if (c == "tap" || c == "doubleTap" || c == "longTap" || c == "swipe") out.push_back(c);
        }
        return out;
    }
};

class XTLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        XTLayer::setClock([] { return gNow; });
        auto& director = eng::Director::instance();
        director.setFrameSize(eng::Size(640, 960));
        director.setDesignResolutionSize(320, 480, eng::ResolutionPolicy::FixedWidth);
        mScene = eng::Scene::create();
        mLayer = RecordingLayer::create();
        mScene->addChild(mLayer);
        director.runWithScene(mScene);
        director.drawFrame(0.f);
    }
    void TearDown() override { XTLayer::setClock({}); }

    // A touch from `from` to `to` lasting `ms` milliseconds (one move half-way).
    void touch(const eng::Vec2& from, const eng::Vec2& to, int64_t ms, bool move = true) {
        auto* d = eng::Director::instance().getEventDispatcher();
        d->handleTouchBegan(0, from);
        gNow += ms / 2;
        if (move) d->handleTouchMoved(0, (from + to) * 0.5f);
        gNow += ms - ms / 2;
        d->handleTouchEnded(0, to);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            gNow += 16;
            eng::Director::instance().drawFrame(1.f / 60.f);
        }
    }

    eng::RefPtr<eng::Scene> mScene;
    eng::RefPtr<RecordingLayer> mLayer;
};

TEST_F(XTLayerTest, HandlersRunPointFormFirstThenTheListForm) {
    mLayer->setDoubleTapInterval(0);
    touch({100, 100}, {102, 101}, 50);
    EXPECT_EQ(mLayer->calls, (std::vector<std::string>{"began", "beganList", "moved", "movedList", "tap",
                                                       "ended", "endedList"}));
}

TEST_F(XTLayerTest, SwipesNeedShareOfTheWindowAndSpeed) {
    struct Case {
        eng::Vec2 from, to;
        int64_t ms;
        const char* gesture;  // nullptr: none
        XTLayer::XTTouchDirection direction;
    } cases[] = {
        // 100 of 320 points is 31 percent: a swipe to the right.
        {{50, 200}, {150, 210}, 400, "swipe", XTLayer::XTTouchDirection::Right},
        {{250, 200}, {150, 210}, 400, "swipe", XTLayer::XTTouchDirection::Left},
        // 95 points is under 30 percent.
        {{50, 200}, {145, 200}, 100, nullptr, XTLayer::XTTouchDirection::Right},
        // Too slow.
        {{50, 200}, {150, 200}, 500, nullptr, XTLayer::XTTouchDirection::Right},
        // Vertical: 30 percent of 480 is 144.
        {{100, 100}, {110, 250}, 200, "swipe", XTLayer::XTTouchDirection::Up},
        {{100, 300}, {110, 150}, 200, "swipe", XTLayer::XTTouchDirection::Down},
        {{100, 100}, {110, 240}, 200, nullptr, XTLayer::XTTouchDirection::Up},
    };
    mLayer->setDoubleTapInterval(0);
    mLayer->setLongTapTime(0);
    for (const auto& c : cases) {
        mLayer->calls.clear();
        touch(c.from, c.to, c.ms);
        std::vector<std::string> expected;
        expected.push_back(c.gesture ? c.gesture : "tap");
        EXPECT_EQ(mLayer->gestures(), expected)
            << c.from.x << "," << c.from.y << " -> " << c.to.x << "," << c.to.y;
        if (c.gesture) {
            EXPECT_EQ(mLayer->direction, c.direction);
        }
    }
    mLayer->calls.clear();
    touch({50, 200}, {150, 200}, 400);
    EXPECT_FLOAT_EQ(mLayer->distance, 100.f);
    EXPECT_FLOAT_EQ(mLayer->speed, 0.25f);
}

TEST_F(XTLayerTest, LongTapsFromTheirTimeOnUnlessDisabled) {
    mLayer->setDoubleTapInterval(0);
    touch({100, 100}, {100, 100}, 2000, false);
    touch({100, 100}, {100, 100}, 1999, false);
    mLayer->setLongTapTime(0);
    touch({100, 100}, {100, 100}, 5000, false);
    EXPECT_EQ(mLayer->gestures(), (std::vector<std::string>{"longTap", "tap", "tap"}));
}

TEST_F(XTLayerTest, TapsAreCollectedForADoubleTap) {
    // One tap is reported once the interval has passed.
    touch({100, 100}, {100, 100}, 30, false);
    EXPECT_TRUE(mLayer->gestures().empty());
    frames(20);
    EXPECT_EQ(mLayer->gestures(), (std::vector<std::string>{"tap"}));

    // Two taps within the interval make one double tap.
    mLayer->calls.clear();
    touch({100, 100}, {100, 100}, 30, false);
    frames(3);
    touch({100, 100}, {100, 100}, 30, false);
    frames(20);
    EXPECT_EQ(mLayer->gestures(), (std::vector<std::string>{"doubleTap"}));

    // A single tap whose finger moved is not a tap.
    mLayer->calls.clear();
    touch({100, 100}, {104, 100}, 30, true);
    frames(20);
    EXPECT_TRUE(mLayer->gestures().empty());
}

TEST_F(XTLayerTest, TheDefaultClockIsTheGameClock) {
    // Touch timing is part of a run: it follows the simulated steps, not the wall clock. A frame
    // that came late (a tenth of a second) still advances the clock by whole steps only.
    XTLayer::setClock({});
    eng::Director& director = eng::Director::instance();
    const double start = director.getGameTime();
    EXPECT_EQ(XTLayer::currentTimeMillis(), std::llround(start * 1000.0));
    EXPECT_EQ(director.advance(0.1), eng::Director::kMaxStepsPerFrame);
    EXPECT_NEAR(director.getGameTime() - start, 4.0 * eng::Director::kSimulationStep, 1e-9)
        << "four steps of 1/60 s at most in one frame; the rest of the stall is dropped";
    EXPECT_EQ(director.advance(0.005), 0) << "an early frame simulates nothing";
    EXPECT_EQ(XTLayer::currentTimeMillis(), std::llround(director.getGameTime() * 1000.0));
}

}  // namespace
