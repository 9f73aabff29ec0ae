// Action recipes on frame-stepped nodes: the opacity blink's cycles and callback, jelly and
// bobbing that come back to where they started, and the curved flight's ends.
#include <gtest/gtest.h>

#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/nodes/Node.h"
#include "ui/AnimationHelper.h"

namespace {

// Runs animation recipes on one node and reads its opacity, scale and position after a known
// number of frames. SetUp puts the node in a scene and hands that scene to the shared director;
// frames() then moves the director on in steps of 1/60 s, so 30 frames stand for half a second.
// The tests count frames to land on the moment where one step of a recipe ends.
class AnimationHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& director = eng::Director::instance();
        director.setFrameSize(eng::Size(640, 960));
        director.setDesignResolutionSize(320, 480, eng::ResolutionPolicy::FixedWidth);
        mScene = eng::Scene::create();
        mNode = eng::Node::create();
        mScene->addChild(mNode);
        director.runWithScene(mScene);
        director.drawFrame(0.f);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) eng::Director::instance().drawFrame(1.f / 60.f);
    }
    eng::RefPtr<eng::Scene> mScene;
    eng::RefPtr<eng::Node> mNode;
};

TEST_F(AnimationHelperTest, AlphaBlinkEightCyclesInFourSecondsThenFullOpacityAndCallback) {
    int called = 0;
    // Eight cycles in 4 s give 0.5 s per cycle, which is two fades of 0.25 s or 15 frames: first
    // to 50, then to 150.
    AnimationHelper::setAlphaBlink(mNode, 4.f, 8, 50, 150, [&] { ++called; });
    frames(15);  // 0.25 s
    EXPECT_EQ(mNode->getOpacity(), 50);
    frames(15);
    EXPECT_EQ(mNode->getOpacity(), 150);
    frames(15 * 13);  // 3.75 s: the eighth cycle's fade to 50 is done
    EXPECT_EQ(mNode->getOpacity(), 50);
    EXPECT_EQ(called, 0);
    frames(14);
    EXPECT_EQ(called, 0);
    // Brings the total to 241 frames, one past the 240 that make 4 s, so rounding in the summed
    // frame times can't push the callback past the check.
    frames(2);  // 4 s have passed
    EXPECT_EQ(called, 1);
    EXPECT_EQ(mNode->getOpacity(), 255);
    frames(60);
    EXPECT_EQ(called, 1);
    EXPECT_EQ(mNode->getNumberOfRunningActions(), 0u);
}

TEST_F(AnimationHelperTest, AlphaBlinkOnceUsesHalfTheDurationPerFade) {
    int called = 0;
    AnimationHelper::setAlphaBlink(mNode, 1.f, 1, 0, 200, [&] { ++called; });
    frames(30);
    EXPECT_EQ(mNode->getOpacity(), 0);
    frames(31);
    EXPECT_EQ(called, 1);
    EXPECT_EQ(mNode->getOpacity(), 255);
}

TEST_F(AnimationHelperTest, AlphaBlinkWithoutCyclesRunsForeverWithoutCallback) {
    int called = 0;
    AnimationHelper::setAlphaBlink(mNode, 1.f, 0, 0, 200, [&] { ++called; });
    frames(600);
    EXPECT_EQ(called, 0);
    EXPECT_EQ(mNode->getNumberOfRunningActions(), 1u);
    AnimationHelper::setAlphaBlink(nullptr, 1.f, 1, 0, 200, [&] { ++called; });  // ignored
}

TEST_F(AnimationHelperTest, JellyAndBobbingReturnToTheStart) {
    mNode->setPosition(10, 20);
    // The duration counts per swell here: the scale peaks at 30 frames, and two swells of 1 s end
    // after 120.
    AnimationHelper::setJellyEffect(mNode, 1.f, 1.2f, 2);
    frames(30);
    EXPECT_NEAR(mNode->getScale(), 1.2f, 1e-4);
    frames(90);
    EXPECT_NEAR(mNode->getScale(), 1.f, 1e-4);
    EXPECT_EQ(mNode->getNumberOfRunningActions(), 0u);

    // The offset is subtracted from y, so -8 lifts the node from 20 to 28, and the 8 further down
    // lowers it to 12. The 0.5 s cover one leg, so out and back take 60 frames.
    AnimationHelper::setMoveUpEffect(mNode, 0.5f, -8.f, true, 1);
    frames(30);
    EXPECT_NEAR(mNode->getPositionY(), 28.f, 1e-3);
    frames(30);
    EXPECT_NEAR(mNode->getPositionY(), 20.f, 1e-3);

    AnimationHelper::setMoveUpEffect(mNode, 0.5f, 8.f, false, 0);
    frames(30);
    EXPECT_NEAR(mNode->getPositionY(), 12.f, 1e-3);
    EXPECT_EQ(mNode->getNumberOfRunningActions(), 1u);  // forever
}

TEST_F(AnimationHelperTest, CurveLeavesHorizontallyAndLands) {
    mNode->setPosition(0, 0);
    mNode->runAction(AnimationHelper::getCurveAction({0, 0}, {100, 200}, 1.f));
    frames(6);
    // Early on the flight has moved mostly sideways.
    EXPECT_GT(mNode->getPositionX(), 2.f * mNode->getPositionY());
    frames(54);
    EXPECT_EQ(mNode->getPosition(), eng::Vec2(100, 200));
}

TEST_F(AnimationHelperTest, ScaleUpThenFadeOut) {
    mNode->runAction(AnimationHelper::getScaleUpAction(2.f, 0.5f, 0.5f));
    frames(30);
    EXPECT_NEAR(mNode->getScale(), 2.f, 1e-4);
    EXPECT_EQ(mNode->getOpacity(), 255);
    frames(30);
    EXPECT_EQ(mNode->getOpacity(), 0);
}

}  // namespace
