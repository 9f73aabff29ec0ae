// What the game asks of the device, played headless through the real game: the screen kept on
// exactly while a run goes (paused, ended or left: given back), a short vibration when the dog is
// hurt and when a capsule's effect starts (switched with the sound effects), the main screen's
// exit warning worded for the device's pointer, and a platform without a payment service (the
// browser): the shop shows its "not available" state and nothing is granted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "actors/Capsule.h"
#include "actors/ItemEffect.h"
#include "actors/ItemEffectFactory.h"
#include "app/GameSound.h"
#include "engine/core/Director.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/services/Services.h"
#include "platform/headless/ClosedStore.h"
#include "platform/headless/HeadlessServices.h"
#include "progression/GameManager.h"
#include "progression/UserGameData.h"
#include "scenes/CoinShopSceneLayer.h"
#include "scenes/GameSceneLayer.h"
#include "scenes/MainSceneLayer.h"
#include "scenes/QuickRunScene.h"
#include "services/IAPManager.h"
#include "tests/support/GameScreenSupport.h"
#include "tests/support/HeadlessGame.h"
#include "tests/support/MenuTestHelpers.h"
#include "world/GameWorld.h"
#include "world/Player.h"

namespace {

constexpr int kSecond = 60;

zwtest::HeadlessGame::Options unlaunched() {
    zwtest::HeadlessGame::Options options;
    options.launch = false;
    return options;
}

eng::HeadlessDevice* device() {
    return eng::HeadlessServices::device();
}

// The first label showing exactly text, or null.
const eng::Label* findLabel(const eng::Node* node, const std::string& text) {
    if (!node) return nullptr;
    if (auto* label = dynamic_cast<const eng::Label*>(node); label && label->getString() == text)
        return label;
    for (eng::Node* child : node->getChildren())
        if (const eng::Label* found = findLabel(child, text)) return found;
    return nullptr;
}

// The node's box in world (design) coordinates.
eng::Rect worldBox(const eng::Node& node) {
    const eng::Size size = node.getContentSize();
    const eng::Vec2 a = node.convertToWorldSpace(eng::Vec2(0.f, 0.f));
    const eng::Vec2 b = node.convertToWorldSpace(eng::Vec2(size.width, size.height));
    return eng::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
}

// A run on the game screen, the dog safe unless a case lets a monster at it.
class RunDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(game.launch());
        game.step(1);
        ASSERT_NE(device(), nullptr);
        QuickRunScene::loadCourse();
        GameManager::instance()->setDebugProperty("noCollision", 1);
        screen = zwtest::openGameScreen(game);
        ASSERT_NE(screen, nullptr);
        world = GameWorld::instance();
        ASSERT_EQ(world->getState(), GameWorld::State::Running);
    }
    void TearDown() override { GameManager::instance()->setDebugProperty("noCollision", 0); }

    void hitTheDog() {
        GameManager::instance()->setDebugProperty("noCollision", 0);
        zwtest::putMonsterOnTheDog(world);
        ASSERT_TRUE(game.platform().stepUntil([&] { return world->getState() == GameWorld::State::GameOver; },
                                              3 * kSecond));
        GameManager::instance()->setDebugProperty("noCollision", 1);
    }

    zwtest::HeadlessGame game{unlaunched()};
    GameSceneLayer* screen = nullptr;
    GameWorld* world = nullptr;
};

TEST_F(RunDeviceTest, TheScreenStaysOnWhileTheRunGoesAndIsGivenBackWhenItPausesOrEnds) {
    EXPECT_TRUE(device()->isScreenKeptOn()) << "running";
    ASSERT_TRUE(game.tapNode("pauseButton"));
    ASSERT_TRUE(
        game.platform().stepUntil([&] { return world->getState() == GameWorld::State::Pause; }, kSecond));
    EXPECT_FALSE(device()->isScreenKeptOn()) << "paused";
    game.step(30);
    ASSERT_TRUE(game.tapNode("resumeButton"));
    ASSERT_TRUE(game.platform().stepUntil([&] { return world->getState() == GameWorld::State::Running; },
                                          5 * kSecond));
    EXPECT_TRUE(device()->isScreenKeptOn()) << "resumed";
    hitTheDog();
    EXPECT_FALSE(device()->isScreenKeptOn()) << "the run is over";
}

struct VibrationCase {
    const char* name;
    bool soundOn;
    int vibrations;
};

class VibrationTest : public RunDeviceTest, public ::testing::WithParamInterface<VibrationCase> {};

TEST_P(VibrationTest, AHurtDogAndAStartingCapsuleVibrateWithTheSoundEffectsOn) {
    const VibrationCase& c = GetParam();
    GameManager::instance()->getUserData()->setSEState(c.soundOn);
    Player* dog = world->getPlayer();
    ASSERT_NE(dog, nullptr);
    const int before = device()->vibrations();
    auto vibrations = [&] { return device()->vibrations() - before; };

    // A capsule that acts at once (the shield) starts when it reaches the dog.
    Capsule::applyItemEffect(static_cast<int>(ItemEffect::Type::Shield), 5.f);
    EXPECT_EQ(vibrations(), c.vibrations);
    if (c.vibrations) {
        EXPECT_EQ(device()->lastVibrationMs(),
                  GameSound::vibrationMilliseconds(GameSound::Vibration::Capsule));
    }
    // One that waits for the capsule button starts with the button, not before.
    Capsule::applyItemEffect(static_cast<int>(ItemEffect::Type::TimeStop), 3.f);
    EXPECT_EQ(vibrations(), c.vibrations) << "collected, waiting for the button";
    dog->activateCapsule();
    EXPECT_EQ(vibrations(), 2 * c.vibrations);
    game.step(5 * kSecond);  // the time stop runs out
    dog->resetItemEffect();

    hitTheDog();
    EXPECT_EQ(vibrations(), 3 * c.vibrations);
    if (c.vibrations) {
        EXPECT_EQ(device()->lastVibrationMs(), GameSound::vibrationMilliseconds(GameSound::Vibration::Hit));
    }
    GameManager::instance()->getUserData()->setSEState(true);
}

INSTANTIATE_TEST_SUITE_P(Device, VibrationTest,
                         ::testing::Values(VibrationCase{"soundOn", true, 1},
                                           VibrationCase{"soundOff", false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct PointerCase {
    const char* name;
    bool touch;
    const char* warning;
};

class ExitWarningTest : public ::testing::TestWithParam<PointerCase> {};

TEST_P(ExitWarningTest, TheMainScreensExitWarningSaysHowThePlayerPoints) {
    zwtest::HeadlessGame game(unlaunched());
    // The platform's device answers before the main screen is built.
    eng::HeadlessServices::installMissing();
    ASSERT_NE(device(), nullptr);
    device()->setTouchScreen(GetParam().touch);
    ASSERT_TRUE(game.launch());
    game.step(3);
    game.pressBack();
    game.step(2);
    const eng::Label* warning = findLabel(game.runningScene(), GetParam().warning);
    ASSERT_NE(warning, nullptr) << GetParam().warning;
    // One line on a dark backing of its own: bare, the drifting moon and the sparkles pass behind
    // the letters (and wrapped at half the screen, it broke before its last word).
    const eng::Rect text = worldBox(*warning);
    EXPECT_LT(text.size.height, 30.f) << "one line of 15-point text";
    const eng::LayerColor* backing = nullptr;
    if (warning->getParent())
        for (eng::Node* sibling : warning->getParent()->getChildren())
            if (auto* layer = dynamic_cast<const eng::LayerColor*>(sibling)) backing = layer;
    ASSERT_NE(backing, nullptr) << "the warning has a backing";
    const eng::Rect box = worldBox(*backing);
    EXPECT_TRUE(box.containsPoint(text.origin) &&
                box.containsPoint(eng::Vec2(text.getMaxX(), text.getMaxY())))
        << "the backing covers the text";
    EXPECT_FALSE(eng::Director::instance().isEnding()) << "the first back only warns";
    device()->setTouchScreen(false);
}

INSTANTIATE_TEST_SUITE_P(Device, ExitWarningTest,
                         ::testing::Values(PointerCase{"touch", true, "Tap back again to exit"},
                                           PointerCase{"mouse", false, "Click back again to exit"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A platform with no payment service: the shop says it is not available, lists no pack, and a
// purchase asked for anyway grants nothing. The scripted store goes back in the slot afterwards
// (the game's purchase manager lives for the process and listens to whichever store is there).
class ClosedStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto closed = std::make_unique<eng::ClosedStore>();
        store = closed.get();
        eng::Services::instance().setPurchase(std::move(closed));
        ASSERT_TRUE(game.launch());
        store->setListener(GameManager::instance()->getIAPManager());
        game.step(3);
    }
    void TearDown() override {
        eng::Services::instance().setPurchase(std::make_unique<eng::HeadlessStore>());
        eng::Services::instance().purchase()->setListener(GameManager::instance()->getIAPManager());
    }

    zwtest::HeadlessGame game{unlaunched()};
    eng::ClosedStore* store = nullptr;
};

TEST_F(ClosedStoreTest, TheShopShowsItIsNotAvailableAndNothingIsGranted) {
    zwtest::setStars(100);
    ASSERT_TRUE(game.tapNode("addStarButton"));
    game.step(5);
    auto* shop = zwtest::findOfKind<CoinShopSceneLayer>(game.runningScene());
    ASSERT_NE(shop, nullptr);
    EXPECT_FALSE(shop->isProgressShown());
    EXPECT_TRUE(shop->isErrorShown());
    // The message lies on a dark backing that covers it (bare, the starfield's sparkles pass
    // behind the letters).
    const eng::Node* message = shop->findDescendantByName("err_msg");
    const eng::Node* backing = shop->findDescendantByName(CoinShopSceneLayer::kErrorBackingName);
    ASSERT_NE(message, nullptr);
    ASSERT_NE(backing, nullptr) << "the message has a backing";
    EXPECT_TRUE(backing->isVisible() && dynamic_cast<const eng::LayerColor*>(backing));
    const eng::Rect text = worldBox(*message), box = worldBox(*backing);
    EXPECT_GT(text.size.height, 40.f) << "three lines of text";
    EXPECT_TRUE(box.containsPoint(text.origin) &&
                box.containsPoint(eng::Vec2(text.getMaxX(), text.getMaxY())))
        << "the backing covers the message";
    EXPECT_TRUE(shop->getItems().empty()) << "no price to tap";
    EXPECT_FALSE(GameManager::instance()->getIAPManager()->isAvailable());

    GameManager::instance()->getIAPManager()->purchase("starpack1");
    game.step(5);
    EXPECT_EQ(store->purchaseRequests(), 1);
    EXPECT_EQ(zwtest::stars(), 100);
    EXPECT_FALSE(shop->isAlertShown());
    EXPECT_FALSE(shop->isProgressShown());
    // The shop's own wait gives up with the same message and nothing else.
    game.step(9 * kSecond);
    EXPECT_TRUE(shop->isErrorShown());
    EXPECT_EQ(zwtest::stars(), 100);
}

}  // namespace
