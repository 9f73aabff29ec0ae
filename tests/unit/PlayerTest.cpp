// The dog: defaults and reset with the mastery values, energy rules, stars and distance, hits by
// status, the dying animation (spins and rises for 1.5 s) and the revive blink.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/GameSound.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudio.h"
#include "engine/core/Director.h"
#include "engine/nodes/Node.h"
#include "progression/DogManager.h"
#include "progression/GameManager.h"
#include "progression/MasteryManager.h"
#include "services/Analytics.h"
#include "tests/support/ProgressionTestEnv.h"
#include "world/EffectLayer.h"
#include "world/EnergyEffectNode.h"
#include "world/GameWorld.h"
#include "world/Player.h"

using eng::Vec2;

namespace {

// Drives one dog in a running scene and compares its state with expected figures. The fixture
// prepares the shared director, audio engine and game manager first, because the dog takes its
// energy values from the masteries when it is created. Tests then change the dog through its
// setters and read the outcome from its getters, the captured log, the recorded sounds or the
// effect layer. The dying and blinking animations advance through frames(), which steps the
// director by a fixed sixtieth of a second.
constexpr float kFrame = 1.f / 60.f;

class PlayerTest : public ::testing::Test {
protected:
    // The managers must be ready before Player::create(), which picks up the mastery values. A
    // null backend makes the audio engine record instead of play, and the hit test inspects that
    // recording. The zero-length frame starts the scene without using up animation time.
    void SetUp() override {
        eng::Director& director = eng::Director::instance();
        director.setDesignResolutionSize(320, 480, eng::ResolutionPolicy::FixedWidth);
        eng::AudioEngine::instance().setBackend(nullptr);
        GameManager::instance()->setup();  // the fixture catalogues: mastery level 1 everywhere
        GameSound::setup();
        scene = eng::Scene::create();
        director.runWithScene(scene.get());
        director.drawFrame(0.f);
        dog = Player::create();
        ASSERT_TRUE(dog);
        scene->addChild(dog.get());
    }
    void TearDown() override {
        dog = nullptr;
        scene = nullptr;
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) eng::Director::instance().drawFrame(kFrame);
    }

    // Declared first, so it is built before the other members and destroyed after them.
    zwtest::DataDir dir;
    zwtest::LogCapture log;
    eng::RefPtr<eng::Scene> scene;
    eng::RefPtr<Player> dog;
};

// The energy figures are read from the mastery manager, so the test follows the catalogue; speed,
// scale and direction are fixed defaults.
TEST_F(PlayerTest, StartsClimbingWithAFullBarFromTheMasteries) {
    const MasteryManager* masteries = GameManager::instance()->getMasteryManager();
    const float total = masteries->getCurrentMasteryValue(MasteryManager::MasteryEnergy);
    const float cost = masteries->getCurrentMasteryValue(MasteryManager::MasteryConsume);
    const float regenerate = masteries->getCurrentMasteryValue(MasteryManager::MasteryRegenerate);
    const float doubleStar = masteries->getCurrentMasteryValue(MasteryManager::MasteryDoubleStar);
    ASSERT_GT(total, 0.f);
    EXPECT_FLOAT_EQ(dog->getScaleY(), 0.4f);
    EXPECT_EQ(dog->getSpeedX(), 130.f);
    EXPECT_EQ(dog->getSpeedY(), 130.f);
    EXPECT_EQ(dog->getDir(), Dir::Up);
    EXPECT_EQ(dog->getDefaultDir(), Dir::Up);
    EXPECT_EQ(dog->getNextDir(), Dir::None);
    EXPECT_EQ(dog->getTotalEnergy(), total);
    EXPECT_EQ(dog->getConsumeRate(), cost);
    EXPECT_EQ(dog->getRegenerateRate(), regenerate);
    EXPECT_EQ(dog->getDoubleStarRate(), doubleStar);
    EXPECT_EQ(dog->getPlayerEnergy(), total);
    EXPECT_TRUE(log.contains("DEBUG: initial dir=1"));
    char expected[200];
    std::snprintf(
        expected, sizeof expected,
        "TotalEnergy=%.2f ConsumeRate=%.2f DoubleStarRate=%.2f RegenerateRate=%.2f Status=0 Effect=none",
        total, cost, doubleStar, regenerate);
    EXPECT_EQ(dog->infoAttribute(), expected);
}

TEST_F(PlayerTest, ResetClearsTheRunButNotTheEnergy) {
    dog->addCoin(5);
    dog->addCoin(0);
    EXPECT_EQ(dog->getCollectCoin(), 5);
    dog->setNumberOfCapsuleUsed(2);
    dog->increaseSpeed(20);
    EXPECT_EQ(dog->getSpeedX(), 150.f);
    EXPECT_EQ(dog->getSpeedY(), 150.f);
    dog->setEffectStatus(EffectStatus::Shield);
    dog->setDir(Dir::Left);
    const float total = dog->getTotalEnergy();
    // Energy 40 stands above a total of 1 here, which shows that neither setTotalEnergy() nor
    // reset() cuts the current energy down. The total comes back from the masteries, and
    // resetPlayerEnergy() is the separate step that fills the bar.
    dog->setPlayerEnergy(40);
    dog->setTotalEnergy(1);
    dog->reset();
    EXPECT_EQ(dog->getCollectCoin(), 0);
    EXPECT_EQ(dog->getNumberOfCapsuleUsed(), 0);
    EXPECT_EQ(dog->getSpeedY(), 130.f);
    EXPECT_EQ(dog->getEffectStatus(), EffectStatus::None);
    EXPECT_EQ(dog->getDir(), Dir::Up);
    EXPECT_FALSE(dog->isReviving());
    EXPECT_EQ(dog->getTotalEnergy(), total) << "masteries applied again";
    EXPECT_EQ(dog->getPlayerEnergy(), 40.f) << "the bar is refilled separately";
    dog->resetPlayerEnergy();
    EXPECT_EQ(dog->getPlayerEnergy(), total);
}

TEST_F(PlayerTest, DeductionNeverGoesBelowZero) {
    struct Case {
        float energy, cost, left;
        bool insufficient;
    };
    // The result is true only when the cost exceeds what is left: 3 - 5 is held at 0 and reports a
    // shortage, while 5 - 5 also ends at 0 but was paid in full.
    const Case cases[] = {{3, 5, 0, true}, {10, 5, 5, false}, {5, 5, 0, false}, {0, 0.01f, 0, true}};
    for (const Case& c : cases) {
        dog->setPlayerEnergy(c.energy);
        EXPECT_EQ(dog->deductPlayerEnergy(c.cost), c.insufficient) << c.energy << " - " << c.cost;
        EXPECT_FLOAT_EQ(dog->getPlayerEnergy(), c.left);
    }
}

TEST_F(PlayerTest, RegenerationStopsExactlyAtTheTotal) {
    dog->setTotalEnergy(100);
    dog->setRegenerateRate(2);
    dog->setPlayerEnergy(99.5f);
    // 99.5 plus 2 per second for 1 s would be 101.5 and is cut to 100. Energy was added, so the
    // call returns true; the next one finds a full bar and returns false.
    EXPECT_TRUE(dog->regenerateEnergy(1.f));
    EXPECT_EQ(dog->getPlayerEnergy(), 100.f);
    EXPECT_FALSE(dog->regenerateEnergy(1.f));
    EXPECT_EQ(dog->getPlayerEnergy(), 100.f);

    dog->setPlayerEnergy(50);
    // Sixty steps of 2/60 add 2. Float rounding builds up over the steps, hence the tolerance.
    for (int i = 0; i < 60; ++i) dog->regenerateEnergy(kFrame);
    EXPECT_NEAR(dog->getPlayerEnergy(), 52.f, 1e-3);

    // Adding only tops up to the total, and never takes away from an overfull bar.
    dog->setPlayerEnergy(120);
    dog->addPlayerEnergy(5);
    EXPECT_EQ(dog->getPlayerEnergy(), 120.f);
    EXPECT_FALSE(dog->regenerateEnergy(1.f));
}

TEST_F(PlayerTest, PayingForALineShowsTheCostAndDeductsIt) {
    EffectLayer* effects = GameWorld::instance()->getEffectLayer();
    ASSERT_NE(effects, nullptr);
    // The screen layer belongs to the shared world and may already hold nodes, so only the growth
    // by one is checked.
    const size_t before = effects->getScreenLayer()->getChildrenCount();
    dog->setConsumeRate(12.7f);
    dog->setPlayerEnergy(50);
    dog->consumeEnergyByLine();
    EXPECT_FLOAT_EQ(dog->getPlayerEnergy(), 37.3f);
    ASSERT_EQ(effects->getScreenLayer()->getChildrenCount(), before + 1);
    auto* number = dynamic_cast<EnergyEffectNode*>(effects->getScreenLayer()->getChildren().back());
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->getPosition(), Vec2(220, 45));
}

TEST_F(PlayerTest, TravelDistanceIsMetres) {
    dog->setPosition(115, 1234);
    EXPECT_FLOAT_EQ(dog->getTravelDistance(), 12.34f);
}

TEST_F(PlayerTest, HitsHurtOnlyWithoutShieldOrInvulnerability) {
    eng::RefPtr<MovableModel> enemy = MovableModel::create();
    auto* audio = eng::RecordingAudio::current();
    ASSERT_NE(audio, nullptr);
    for (EffectStatus status : {EffectStatus::Shield, EffectStatus::Invulnerable}) {
        dog->setEffectStatus(status);
        // Cleared on each round, or sounds from earlier rounds would still be listed.
        audio->clearEvents();
        EXPECT_FALSE(dog->hitBy(enemy.get()));
        EXPECT_TRUE(audio->playedEffects().empty());
        EXPECT_EQ(dog->getEffectStatus(), status);
    }
    for (EffectStatus status : {EffectStatus::None, EffectStatus::Slow, EffectStatus::TimeStop}) {
        dog->setEffectStatus(status);
        audio->clearEvents();
        log.clear();
        EXPECT_TRUE(dog->hitBy(enemy.get()));
        EXPECT_EQ(audio->playedEffects(), std::vector<std::string>{"hit.mp3"});
        EXPECT_TRUE(log.contains("DEBUG: hitted model=pos:("));
    }
}

TEST_F(PlayerTest, DyingSpinsAndRisesTowardTheCentreForOneAndAHalfSeconds) {
    struct Case {
        Vec2 at;
        Vec2 end;
    };
    // Right of the centre (160) the dog drifts left, otherwise right.
    const Case cases[] = {{{205, 500}, {175, 570}}, {{115, 500}, {145, 570}}, {{160, 0}, {190, 70}}};
    // The dog moves 30 sideways and 70 up: from x 205 it ends at 175, from 115 at 145. Standing
    // exactly on the centre counts as not right of it, so 160 goes to 190. stopDyingAnimation()
    // then restores position and rotation for the next round.
    for (const Case& c : cases) {
        dog->setPosition(c.at);
        dog->showDyingAnimation();
        EXPECT_EQ(dog->getDeathPosition(), c.at);
        frames(42);  // the spin is done after 0.7 s
        EXPECT_FLOAT_EQ(dog->getRotation(), 360.f);
        EXPECT_LT(dog->getPositionY(), c.end.y);
        frames(48);  // 1.5 s
        EXPECT_FLOAT_EQ(dog->getPositionX(), c.end.x);
        EXPECT_FLOAT_EQ(dog->getPositionY(), c.end.y);
        EXPECT_EQ(dog->getNumberOfRunningActions(), 0u);

        dog->stopDyingAnimation();
        EXPECT_EQ(dog->getPosition(), c.at);
        EXPECT_EQ(dog->getRotation(), 0.f);
    }

    // Stopped halfway, both actions end and the dog is back where it died.
    dog->setPosition(205, 500);
    dog->showDyingAnimation();
    // Twenty frames are a third of a second, so the spin and the rise are both still running when
    // stopped.
    frames(20);
    dog->stopDyingAnimation();
    EXPECT_EQ(dog->getActionByTag(Player::kDyingSpinTag), nullptr);
    EXPECT_EQ(dog->getActionByTag(Player::kDyingRiseTag), nullptr);
    frames(5);
    EXPECT_EQ(dog->getPosition(), Vec2(205, 500));
    EXPECT_EQ(dog->getRotation(), 0.f);
}

TEST_F(PlayerTest, ReviveBlinkLastsFourSeconds) {
    dog->setReviving();
    EXPECT_TRUE(dog->isReviving());
    int low = 255, high = 0;
    // 239 frames are just under 4 s, so the dog must still be reviving on each of them; the two
    // frames after the loop reach 241 / 60 s and pass the end. The maximum is taken from the
    // sixteenth frame on, because the first fade starts at 255.
    for (int i = 0; i < 239; ++i) {
        frames(1);
        low = std::min<int>(low, dog->getOpacity());
        if (i >= 15) high = std::max<int>(high, dog->getOpacity());  // after the first fade from 255
        ASSERT_TRUE(dog->isReviving()) << i;
    }
    EXPECT_EQ(low, 50);
    EXPECT_EQ(high, 150);
    frames(2);
    EXPECT_FALSE(dog->isReviving());
    EXPECT_EQ(dog->getOpacity(), 255);
}

// Without an effect the call only logs, and no use is counted.
TEST_F(PlayerTest, CapsuleWithoutEffectDoesNothing) {
    dog->activateCapsule();
    EXPECT_TRUE(log.contains("activateCapsule: no effect yet"));
    EXPECT_EQ(dog->getNumberOfCapsuleUsed(), 0);
    EXPECT_EQ(dog->getItemEffect(), nullptr);
}

}  // namespace
