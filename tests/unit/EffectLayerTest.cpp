// The effect layer: map-space and screen-space placement under a moved camera, the energy number,
// capsule pickups, the not-enough-energy alert, caution signs and their pause, particle bursts.
#include <gtest/gtest.h>

#include <functional>

#include <string>

#include "app/AppDelegate.h"
#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "engine/ui/Text.h"
#include "tests/support/DesignScene.h"
#include "tests/support/LogCapture.h"
#include "world/EffectLayer.h"
#include "world/EnergyEffectNode.h"

using eng::Vec2;

namespace {

// Frame counts below turn into time through this step: 60 frames are about one second. The step is
// a rounded float, so the checks that an effect has ended allow some frames beyond the nominal
// length.
constexpr float kFrame = 1.f / 60.f;

// Each test gets a new fixture object and so its own scene and layer, while FileUtils and Director
// are shared singletons that SetUp configures again before every test.
class EffectLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::FileUtils& files = eng::FileUtils::instance();
        files.setAssetsRoot(ZW_SOURCE_ASSETS);
        setupSearchPath();
        files.addSearchPath(std::string(ZW_TEST_FIXTURES) + "/models");
        scene = zwtest::runDesignScene();
        layer = EffectLayer::create();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests use `layer`
        // without checking it again.
        ASSERT_TRUE(layer);
        // The layer has to hang in the running scene, because the effects advance through the
        // frames the Director draws.
        scene->addChild(layer.get());
    }

    // Steps a fixed time instead of measuring the clock, so the opacities and callbacks seen after
    // n frames do not depend on how fast the test machine is.
    void frames(int n) {
        for (int i = 0; i < n; ++i) eng::Director::instance().drawFrame(kFrame);
    }

    // New effects are appended, so the last child is the effect shown most recently. An empty
    // layer gives nullptr, which the callers check before using the result.
    eng::Node* lastScreenChild() const {
        const auto& children = layer->getScreenLayer()->getChildren();
        return children.empty() ? nullptr : children.back();
    }

    eng::RefPtr<eng::Scene> scene;
    eng::RefPtr<EffectLayer> layer;
    zwtest::LogCapture log{false};
};

TEST_F(EffectLayerTest, MapSpaceMovesWithTheCameraScreenSpaceStays) {
    layer->setOffsetY(1000);
    // The screen height is the map height less the offset: 1100 - 1000 = 100. The x stays as it
    // was.
    EXPECT_EQ(layer->toScreenPosition({50, 1100}), Vec2(50, 100));
    layer->showDoubleStarEffect({50, 1100});
    ASSERT_EQ(layer->getScrollLayer()->getChildrenCount(), 1u);
    eng::Node* badge = layer->getScrollLayer()->getChildren().back();
    EXPECT_FLOAT_EQ(badge->getScale(), 0.3f);
    const Vec2 onScreen = badge->convertToWorldSpaceAR(Vec2::ZERO);
    EXPECT_FLOAT_EQ(onScreen.x, 50);
    EXPECT_FLOAT_EQ(onScreen.y, 100);

    layer->showDeduceEnergyEffect(7);
    auto* number = dynamic_cast<EnergyEffectNode*>(lastScreenChild());
    ASSERT_NE(number, nullptr);
    // The offset is still 1000 here, yet the number stands at its fixed place, so the screen layer
    // does not follow the camera.
    EXPECT_EQ(number->convertToWorldSpaceAR(Vec2::ZERO), Vec2(220, 45));
    EXPECT_FLOAT_EQ(number->getScale(), 0.8f);
    EXPECT_EQ(number->getEnergyText(), "7");

    // Both fade out over a second and remove themselves.
    frames(30);
    EXPECT_LT(number->getOpacity(), 255);
    ASSERT_NE(dynamic_cast<eng::ui::Text*>(number->getEnergyLabel()), nullptr);
    EXPECT_EQ(number->getEnergyLabel()->getOpacity(), number->getOpacity()) << "the fade reaches the text";
    // 30 + 31 = 61 frames, one more than the nominal second, so the rounding of kFrame cannot
    // leave an effect a hair short of its end. The raw pointers are not used after this.
    frames(31);
    EXPECT_EQ(layer->getScrollLayer()->getChildrenCount(), 0u);
    EXPECT_EQ(layer->getScreenLayer()->getChildrenCount(), 0u);
}

// Numbers are reused once their fade is over: a reused one must look like a new one, and numbers
// still fading are never taken.
TEST_F(EffectLayerTest, EnergyNumbersAreReusedOnlyOnceTheirFadeIsOver) {
    layer->showDeduceEnergyEffect(3);
    auto* first = dynamic_cast<EnergyEffectNode*>(lastScreenChild());
    ASSERT_NE(first, nullptr);
    // The ages overlap on purpose: after these 30 frames and the 40 below, the first number is 70
    // frames old and past its 60, while the second is 40 frames old and still fading.
    frames(30);
    layer->showDeduceEnergyEffect(4);
    auto* second = dynamic_cast<EnergyEffectNode*>(lastScreenChild());
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first) << "the first is still fading";
    EXPECT_EQ(layer->getScreenLayer()->getChildrenCount(), 2u);
    frames(40);  // the first is gone, the second half way
    ASSERT_EQ(first->getParent(), nullptr);
    // Compared again after the third number is shown. No frame runs in between, so any difference
    // would mean that the reuse touched the number still fading.
    const uint8_t secondOpacity = second->getOpacity();

    layer->showDeduceEnergyEffect(9);
    auto* third = dynamic_cast<EnergyEffectNode*>(lastScreenChild());
    ASSERT_EQ(third, first) << "the faded number is shown again";
    EXPECT_EQ(third->getEnergyText(), "9");
    EXPECT_EQ(third->getOpacity(), 255);
    EXPECT_EQ(third->getEnergyLabel()->getOpacity(), 255) << "the text is opaque again too";
    EXPECT_EQ(third->convertToWorldSpaceAR(Vec2::ZERO), Vec2(220, 45));
    EXPECT_EQ(second->getOpacity(), secondOpacity);
    // It fades and removes itself again, a full second from now.
    frames(30);
    // Now 30 frames into its second life. Had it kept its old fade, it would be transparent or
    // gone already.
    EXPECT_LT(third->getOpacity(), 255);
    EXPECT_EQ(third->getParent(), layer->getScreenLayer());
    frames(31);
    EXPECT_EQ(layer->getScreenLayer()->getChildrenCount(), 0u);
}

TEST_F(EffectLayerTest, CapsuleWithoutPictureCallsBackAtOnce) {
    for (int type : {2, 5, 0}) {
        int calls = 0;
        // No frame is drawn before the check, so the callback has to run inside this call.
        // Gameplay waiting for it would otherwise hang on a capsule that has nothing to animate.
        layer->showCollectCapsuleEffect(type, {100, 100}, [&calls] { ++calls; });
        EXPECT_EQ(calls, 1) << type;
        EXPECT_EQ(layer->getScreenLayer()->getChildrenCount(), 0u) << type;
        EXPECT_TRUE(log.contains("collectCapsule: image is empty, value=" + std::to_string(type)));
    }
}

TEST_F(EffectLayerTest, ActivatableCapsuleFliesToTheButtonThenCallsBack) {
    layer->setOffsetY(500);
    int calls = 0;
    layer->showCollectCapsuleEffect(3, {115, 600}, [&calls] { ++calls; });
    eng::Node* capsule = lastScreenChild();
    ASSERT_NE(capsule, nullptr);
    // The map height 600 less the offset 500 is 100 on the screen, and the capsule starts 40 above
    // that, at 140.
    EXPECT_EQ(capsule->getPosition(), Vec2(115, 140));
    EXPECT_FLOAT_EQ(capsule->getScale(), 0.4f);
    // The capsule leaves its parent when the flight ends. This reference keeps it alive so that
    // its final position and parent can still be read.
    eng::RefPtr<eng::Node> keep = capsule;
    // Brackets the flight time: no callback after 17 frames (about 0.28 s), but one by frame 20
    // (about 0.33 s).
    frames(17);
    EXPECT_EQ(calls, 0);
    frames(3);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(keep->getPosition(), Vec2(290, 30));
    EXPECT_EQ(keep->getParent(), nullptr);
}

TEST_F(EffectLayerTest, PassiveCapsulePopsAndFades) {
    int calls = 0;
    layer->showCollectCapsuleEffect(1, {115, 100}, [&calls] { ++calls; });
    eng::RefPtr<eng::Node> capsule = lastScreenChild();
    ASSERT_TRUE(capsule);
    // 12 frames are 0.2 s, where the pop reaches 0.8. The fade and the callback must be over by
    // frame 20.
    frames(12);
    EXPECT_FLOAT_EQ(capsule->getScale(), 0.8f);
    EXPECT_EQ(calls, 0);
    frames(8);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(capsule->getOpacity(), 0);
    EXPECT_EQ(capsule->getParent(), nullptr);
}

TEST_F(EffectLayerTest, NotEnoughEnergyAlert) {
    layer->showNotEnoughEnergyAlert();
    eng::Node* alert = lastScreenChild();
    ASSERT_NE(alert, nullptr);
    const float top = eng::Director::instance().getWinSize().height;
    EXPECT_FLOAT_EQ(alert->getPositionY(), top - 200);
    EXPECT_FLOAT_EQ(alert->getPositionX(), 160);
    bool found = false;
    // A label below the alert (it sits on a dark backing) carries the two-line message.
    std::function<void(eng::Node*)> look = [&](eng::Node* n) {
        // Searches the description for the message as a part of it, so other text around it does
        // no harm. The lambda calls itself, which is why it is stored in a named std::function.
        if (n->getDescription().find("Not enough energy!\nCollect some more!") != std::string::npos)
            found = true;
        for (eng::Node* child : n->getChildren()) look(child);
    };
    look(alert);
    EXPECT_TRUE(found) << alert->getDescription();
    // 91 frames, just over a second and a half, after which the alert must have removed itself.
    frames(60 + 31);
    EXPECT_EQ(layer->getScreenLayer()->getChildrenCount(), 0u);
}

TEST_F(EffectLayerTest, CautionSignsBlinkCallBackOnceAndPauseWithTheRun) {
    int calls = 0;
    layer->showEnemyAlert(115, true, 7, [&calls] { ++calls; });
    layer->showEnemyAlert(205, false, 8, nullptr);
    layer->showEnemyAlert(25, false, 7, nullptr);  // same ID: the first sign stays the stored one
    ASSERT_EQ(layer->getCautionMap().size(), 2u);
    eng::RefPtr<eng::Node> top = layer->getCautionMap().at(7);
    eng::RefPtr<eng::Node> bottom = layer->getCautionMap().at(8);
    // Half the height of the sign as drawn at scale 0.3. With a content height of 100, h would be
    // 15 and the bottom sign's centre would stand at 15 + 50 = 65.
    const float h = top->getContentSize().height * 0.3f * 0.5f;
    const float visible = eng::Director::instance().getVisibleSize().height;
    EXPECT_EQ(top->getPosition(), Vec2(115, visible - h - 40));
    EXPECT_EQ(bottom->getPosition(), Vec2(205, h + 50));
    EXPECT_EQ(top->getTag(), 7);

    frames(20);
    layer->pauseAllCaution();
    // The sign blinks, so it may be shown or hidden at the moment of the pause. What matters is
    // that this state stays frozen.
    const bool shown = top->isVisible();
    // Far longer than the blink itself, so a pause that did not hold would let the callback run
    // here.
    frames(120);
    EXPECT_EQ(calls, 0) << "a paused sign does not finish";
    EXPECT_EQ(top->isVisible(), shown);
    layer->resumeAllCaution();
    // Together with the 20 frames before the pause the sign has now run 65, enough to finish. The
    // paused 120 do not count.
    frames(45);
    EXPECT_EQ(calls, 1);
    frames(60);
    EXPECT_EQ(calls, 1);

    layer->eraseCautionById(99);  // unknown: nothing happens
    EXPECT_EQ(layer->getCautionMap().size(), 2u);
    layer->eraseCautionById(7);
    EXPECT_EQ(top->getParent(), nullptr);
    EXPECT_EQ(layer->getCautionMap().count(7), 0u);
    // This sign finished blinking long ago and is still on the layer: the end of the blink does
    // not remove a sign, erasing it does.
    EXPECT_NE(bottom->getParent(), nullptr);

    layer->eraseAllCaution();
    EXPECT_TRUE(layer->getCautionMap().empty());
    EXPECT_EQ(layer->getScreenLayer()->getChildrenCount(), 1u)
        << "the second sign with ID 7 was never stored";
}

// A sign off the screen is shown again: it blinks for as long as a new one and calls back once;
// what it was given to hold is let go once it called back, or once it was erased before its end.
TEST_F(EffectLayerTest, ASignShownAgainBlinksAsLongAsTheFirstAndLetsGoOfItsHolder) {
    eng::RefPtr<eng::Node> holder = eng::Node::create();
    // One frame lets go of the temporary reference that creation may leave, so that `refs` counts
    // lasting holders and the comparisons below are exact.
    frames(1);
    const unsigned refs = holder->getReferenceCount();
    // Frames from the sign's show to its callback.
    auto blinkFrames = [&](int id, float x, bool atTop, bool eraseAtEnd) {
        int calls = 0;
        layer->showEnemyAlert(
            x, atTop, id,
            [&calls, this, id, eraseAtEnd] {
                ++calls;
                // Erases the sign from within its own callback, while its blink is just ending, so
                // the layer must cope with a sign removed at that moment.
                if (eraseAtEnd) layer->eraseCautionById(id);
            },
            holder.get());
        EXPECT_EQ(holder->getReferenceCount(), refs + 1);
        int n = 0;
        // The limit of 200 turns a callback that never comes into a failed check instead of an
        // endless loop.
        while (calls == 0 && n < 200) {
            frames(1);
            ++n;
        }
        frames(30);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(holder->getReferenceCount(), refs) << "let go once it called back";
        return n;
    };
    const int first = blinkFrames(3, 115, true, true);
    eng::Node* sign = nullptr;
    // Shown and erased at once to learn the address of the sign that is off the screen. It had ID
    // 9 at the top, so the next show must replace its tag and position as well.
    layer->showEnemyAlert(25, true, 9, nullptr);
    sign = layer->getCautionMap().at(9).get();
    layer->eraseCautionById(9);
    ASSERT_EQ(sign->getParent(), nullptr);

    // The sign erased in mid-blink must start afresh: an equal frame count shows that nothing of
    // its previous blink is left over.
    EXPECT_EQ(blinkFrames(4, 205, false, false), first);
    ASSERT_EQ(layer->getCautionMap().count(4), 1u);
    const eng::Node* again = layer->getCautionMap().at(4).get();
    EXPECT_EQ(again, sign) << "the sign off the screen, shown again";
    const float h = again->getContentSize().height * 0.3f * 0.5f;
    EXPECT_EQ(again->getPosition(), Vec2(205, h + 50));
    EXPECT_TRUE(again->isVisible());
    EXPECT_EQ(again->getTag(), 4);

    int late = 0;
    layer->showEnemyAlert(
        115, true, 5, [&late] { ++late; }, holder.get());
    frames(10);
    layer->eraseCautionById(5);
    // Checked before another frame is drawn, so erasing has to drop the holder at once. The 90
    // frames that follow outlast a whole blink and show that the callback was dropped too.
    EXPECT_EQ(holder->getReferenceCount(), refs) << "erased before its end";
    frames(90);
    EXPECT_EQ(late, 0);
}

TEST_F(EffectLayerTest, ParticleBurstsAndReset) {
    layer->setOffsetY(200);
    layer->showEffect(GameRes::Particle::Explode, {100, 300});
    ASSERT_EQ(layer->getScrollLayer()->getChildrenCount(), 1u);
    auto* burst = dynamic_cast<eng::ParticleSystem*>(layer->getScrollLayer()->getChildren().back());
    ASSERT_NE(burst, nullptr);
    EXPECT_TRUE(burst->isAutoRemoveOnFinish());
    EXPECT_FLOAT_EQ(burst->getScale(), 0.25f);
    layer->showEffect(GameRes::Particle::Shield, {0, 0});
    auto* shield = dynamic_cast<eng::ParticleSystem*>(layer->getScrollLayer()->getChildren().back());
    ASSERT_NE(shield, nullptr);
    EXPECT_FALSE(shield->isAutoRemoveOnFinish()) << "a looping particle stays";
    // 9 is cast to a particle that cannot be loaded. The layer must log this and carry on, as the
    // calls after it show.
    layer->showEffect(static_cast<GameRes::Particle>(9), {0, 0});
    EXPECT_TRUE(log.contains("showEffect: fail to load particle. name="));

    layer->showSlowEffect();
    ASSERT_EQ(layer->getScreenLayer()->getChildrenCount(), 1u);
    EXPECT_EQ(layer->getScreenLayer()->getChildren().back()->getPosition(), Vec2(160, 50));

    layer->showEnemyAlert(115, true, 1, nullptr);
    // Both layers hold something at this point, among them the looping shield that would not go by
    // itself, and the map holds a sign. The reset has to clear these and also undo the offset of
    // 200.
    layer->reset();
    EXPECT_EQ(layer->getOffsetY(), 0);
    EXPECT_EQ(layer->getScrollLayer()->getPositionY(), 0);
    EXPECT_EQ(layer->getScrollLayer()->getChildrenCount(), 0u);
    EXPECT_EQ(layer->getScreenLayer()->getChildrenCount(), 0u);
    EXPECT_TRUE(layer->getCautionMap().empty());
}

}  // namespace
