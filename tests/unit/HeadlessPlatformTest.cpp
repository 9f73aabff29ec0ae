// Scripted input of the headless platform: which frame each event arrives on, and that it goes
// through the director's event pump into the dispatcher.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/View.h"
#include "engine/events/EventDispatcher.h"
#include "engine/nodes/Node.h"
#include "platform/headless/HeadlessPlatform.h"

using eng::Director;
using eng::Vec2;

namespace {

// Records each touch and key event that reaches a listener in the running scene, with the frame it
// arrived on. The cases then compare that list with the gesture they asked the platform for.
class HeadlessPlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        mPlatform.install();
        Director::instance().setView(eng::View::create("test"));
        Director::instance().setDesignResolutionSize(320.f, 480.f, eng::ResolutionPolicy::FixedWidth);
        eng::Scene* scene = eng::Scene::create();
        Director::instance().runWithScene(scene);
        // One frame makes the scene current before the listeners are attached and before the
        // starting frame is noted.
        mPlatform.step(1);
        auto* l = eng::EventListenerTouchOneByOne::create();
        // The comma records first and then returns true. That claims the touch; without it the
        // listener would get no moves and no end.
        l->onTouchBegan = [this](eng::Touch* t, eng::Event*) { return record("began", t), true; };
        l->onTouchMoved = [this](eng::Touch* t, eng::Event*) { record("moved", t); };
        l->onTouchEnded = [this](eng::Touch* t, eng::Event*) { record("ended", t); };
        Director::instance().getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, scene);
        auto* k = eng::EventListenerKeyboard::create();
        k->onKeyPressed = [this](eng::KeyCode c, eng::Event*) {
            // Keys use the same record: the id holds the key code, the position stays zero and the
            // frame is the director's total, not counted from mStart as for touches.
            mEvents.push_back({"down", frame(), {}, int(c)});
        };
        k->onKeyReleased = [this](eng::KeyCode c, eng::Event*) {
            mEvents.push_back({"up", frame(), {}, int(c)});
        };
        Director::instance().getEventDispatcher()->addEventListenerWithSceneGraphPriority(k, scene);
        // Taken last, so the first frame a case steps reads as 0 in the touch records.
        mStart = frame();
    }
    // The director goes with each case, so frame counts, scene and listeners do not carry over.
    void TearDown() override { Director::destroyInstance(); }

    struct Seen {
        std::string what;
        uint64_t frame;
        Vec2 at;
        int id;
    };
    static uint64_t frame() { return Director::instance().getTotalFrames(); }
    void record(const char* what, eng::Touch* t) {
        mEvents.push_back({what, frame() - mStart, t->getLocation(), t->getId()});
    }

    eng::HeadlessPlatform mPlatform;
    std::vector<Seen> mEvents;
    uint64_t mStart = 0;
};

TEST_F(HeadlessPlatformTest, TapIsDownOnOneFrameAndUpOnTheNext) {
    mPlatform.tap({100.f, 200.f});
    ASSERT_EQ(mEvents.size(), 2u);
    EXPECT_EQ(mEvents[0].what, "began");
    EXPECT_EQ(mEvents[0].frame, 0u);  // during the first frame stepped (its step 1)
    EXPECT_EQ(mEvents[0].at, (Vec2{100.f, 200.f}));
    EXPECT_EQ(mEvents[1].what, "ended");
    EXPECT_EQ(mEvents[1].frame, 1u);
    // The gesture ran its own two frames; the case never calls step() itself.
    EXPECT_EQ(frame() - mStart, 2u);
    EXPECT_EQ(mPlatform.pendingInputFrames(), 0u);
}

TEST_F(HeadlessPlatformTest, DragMovesEvenlyOneMovePerFrameAndEndsAtTheTarget) {
    // Four moves split the way into steps of (25, 12.5). With the press and the release that makes
    // six events on frames 0 to 5, and the release repeats the last move's point.
    mPlatform.drag({0.f, 0.f}, {100.f, 50.f}, 4);
    ASSERT_EQ(mEvents.size(), 6u);
    const char* kinds[] = {"began", "moved", "moved", "moved", "moved", "ended"};
    const Vec2 points[] = {{0, 0}, {25, 12.5f}, {50, 25}, {75, 37.5f}, {100, 50}, {100, 50}};
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(mEvents[i].what, kinds[i]);
        EXPECT_EQ(mEvents[i].frame, i);
        EXPECT_NEAR(mEvents[i].at.x, points[i].x, 1e-4);
        EXPECT_NEAR(mEvents[i].at.y, points[i].y, 1e-4);
        // One id through the whole drag: it is a single finger.
        EXPECT_EQ(mEvents[i].id, mEvents[0].id);
    }
}

TEST_F(HeadlessPlatformTest, HoldKeepsTheFingerDownForTheFramesAsked) {
    mPlatform.hold({5.f, 5.f}, 30);
    ASSERT_EQ(mEvents.size(), 2u);
    // 30 full frames lie between the press and the release, so the two are 31 frames apart.
    EXPECT_EQ(mEvents[1].frame - mEvents[0].frame, 31u);
    // Each gesture is a new finger.
    mPlatform.tap({1.f, 1.f});
    EXPECT_NE(mEvents[2].id, mEvents[0].id);
}

TEST_F(HeadlessPlatformTest, KeysAndTheStoppedLoop) {
    mPlatform.pressKey(eng::KeyCode::Back);
    ASSERT_EQ(mEvents.size(), 2u);
    EXPECT_EQ(mEvents[0].what, "down");
    EXPECT_EQ(mEvents[0].id, int(eng::KeyCode::Back));
    EXPECT_EQ(mEvents[1].what, "up");

    // While the loop is stopped input waits; it arrives with the first frame back.
    mEvents.clear();
    mPlatform.enterBackground();
    mPlatform.tap({1.f, 1.f});
    // Stopped, the loop runs none of the ten frames asked for, and the tap stays queued.
    EXPECT_EQ(mPlatform.step(10), 0);
    EXPECT_TRUE(mEvents.empty());
    mPlatform.enterForeground();
    // A tap needs two frames, one for the press and one for the release.
    mPlatform.step(2);
    ASSERT_EQ(mEvents.size(), 2u);
    // The frame time is an ordinary 1/60 s: the time in the background is not added to it.
    EXPECT_EQ(Director::instance().getDeltaTime(), 1.f / 60.f);
}

TEST_F(HeadlessPlatformTest, TheViewFollowsTheConfiguredFrameSize) {
    EXPECT_EQ(Director::instance().getView()->getFrameSize(), (eng::Size{640.f, 960.f}));
    mPlatform.setFrameSize({720.f, 1600.f});
    EXPECT_EQ(Director::instance().getFrameSize(), (eng::Size{720.f, 1600.f}));
    // The width stays 320 and the height follows the new shape: 1600 x 320 / 720 is 711.1, rounded
    // up. The design size is worked out again without a second call to set it.
    EXPECT_EQ(Director::instance().getDesignResolutionSize(), (eng::Size{320.f, 712.f}));  // 711.1 up
}

}  // namespace
