// A new player's first run on the game screen is the tutorial, played with scripted touches: every
// step reached and ended by its gesture, the HUD's reduced look during it, the closing dialog on the
// screen, the tutorial marked played, and the next run an ordinary one. And a player who does
// nothing: the world waits and the hint comes again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "autoplay/Autoplay.h"
#include "engine/core/Director.h"
#include "engine/nodes/Sprite.h"
#include "engine/scenefile/SceneLoader.h"
#include "engine/ui/Text.h"
#include "progression/GameManager.h"
#include "progression/TutorialManager.h"
#include "progression/UserGameData.h"
#include "scenes/GameSceneLayer.h"
#include "scenes/QuickRunScene.h"
#include "tests/support/GameScreenSupport.h"
#include "tests/support/HeadlessGame.h"
#include "world/GameMap.h"
#include "world/GameWorld.h"
#include "world/MapLine.h"
#include "world/Player.h"
#include "world/StateLogic.h"
#include "world/TutorialLayer.h"

namespace {

constexpr int kSecond = 60;

class GameScreenTutorialTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(game.booted());
        ASSERT_TRUE(GameManager::instance()->shouldShowTutorial());
        QuickRunScene::loadCourse();
        // Monsters play no part in these cases (the tutorial cannot be lost anyway).
        GameManager::instance()->setDebugProperty("noCollision", 1);
        eng::Director::instance().pushScene(GameSceneLayer::createScene());
        game.step(2);
        eng::Node* root = game.findNode("GameScene");
        ASSERT_NE(root, nullptr);
        screen = dynamic_cast<GameSceneLayer*>(root->getParent());
        ASSERT_NE(screen, nullptr);
        world = GameWorld::instance();
        ASSERT_EQ(world->getState(), GameWorld::State::Tutorial);
    }

    TutorialLayer* layer() const {
        auto* state = static_cast<StateLogicTutorial*>(world->getStateLogic(GameWorld::State::Tutorial));
        return state->getTutorialLayer();
    }
    bool waitForStep(int index) {
        return game.platform().stepUntil(
            [&] { return layer() && layer()->getCurrentStep() == index && layer()->isWaitForPlayer(); },
            20 * kSecond);
    }
    TutorialData* stepData(int index) const { return TutorialManager::instance()->getTutorialData(index); }
    eng::Vec2 onScreen(float x, float mapY) const { return eng::Vec2(x, mapY - world->getCameraY()); }
    bool visible(const std::string& name) const {
        eng::Node* node = game.findNode(name);
        return node && node->isVisible();
    }
    int slopeLines() const {
        int count = 0;
        for (const MapLine* line : world->getMap()->getHoriLines()) count += line->isSlopeLine() ? 1 : 0;
        return count;
    }
    // What a player does with a message: reads it, then taps the middle of the screen.
    void readAndTap() {
        game.step(kSecond);
        const eng::Size visibleSize = eng::Director::instance().getVisibleSize();
        game.tap({visibleSize.width * 0.5f, visibleSize.height * 0.5f});
        game.step(1);
    }

    zwtest::HeadlessGame game;
    GameSceneLayer* screen = nullptr;
    GameWorld* world = nullptr;
};

TEST_F(GameScreenTutorialTest, TheFirstRunIsTheTutorialPlayedThroughThenAnOrdinaryRun) {
    EXPECT_FALSE(visible("pauseButton")) << "the tutorial's HUD has no pause";
    ASSERT_TRUE(waitForStep(0));
    ASSERT_NE(layer()->getCurrentAnimation(), nullptr);
    readAndTap();
    ASSERT_TRUE(waitForStep(1));
    readAndTap();

    ASSERT_TRUE(waitForStep(2));
    const eng::Rect from = stepData(2)->getHitArea();
    const eng::Rect to = stepData(2)->getSlopeEndHitArea();
    // A first drag that misses the end area: nothing drawn, the step waits on.
    game.drag(onScreen(from.getMidX(), from.getMidY()),
              onScreen(from.getMidX() - 60.f, from.getMidY() + 40.f));
    game.step(kSecond);
    EXPECT_EQ(layer()->getCurrentStep(), 2);
    EXPECT_EQ(slopeLines(), 0);
    game.drag(onScreen(from.getMidX(), from.getMidY()), onScreen(to.getMidX(), to.getMidY()));
    EXPECT_EQ(slopeLines(), 1);

    ASSERT_TRUE(waitForStep(3));
    // The dog took the line to the other side.
    EXPECT_FLOAT_EQ(world->getPlayer()->getPositionX(), world->getClostestLineX(to.getMidX()));
    readAndTap();
    game.step(1);

    EXPECT_EQ(world->getState(), GameWorld::State::Running);
    EXPECT_NE(screen->getChildByName("tutorialDialog"), nullptr) << "the closing dialog on the screen";
    EXPECT_TRUE(visible("pauseButton"));
    EXPECT_TRUE(GameManager::instance()->getUserData()->isTutorialPlayed());
    EXPECT_FALSE(GameManager::instance()->shouldShowTutorial());
    // The run goes on: the dog climbs past the tutorial's map into generated ones.
    const float y = world->getPlayer()->getPositionY();
    game.step(5 * kSecond);
    EXPECT_GT(world->getPlayer()->getPositionY(), y + 200.f);
    EXPECT_EQ(screen->getChildByName("tutorialDialog"), nullptr) << "the closing dialog has gone";

    // The end of that run, then play again: an ordinary run, no tutorial.
    world->handleGameOver();
    ASSERT_TRUE(
        game.platform().stepUntil([&] { return screen->getContinueDialog() != nullptr; }, 3 * kSecond));
    game.step(20);
    ASSERT_TRUE(game.tapNode("noButton"));
    ASSERT_TRUE(
        game.platform().stepUntil([&] { return screen->getGameOverDialog() != nullptr; }, 3 * kSecond));
    game.step(20);
    ASSERT_TRUE(game.tapNode("retryButton"));
    game.step(3);
    EXPECT_EQ(world->getState(), GameWorld::State::Running);
    EXPECT_EQ(layer(), nullptr);
    EXPECT_FALSE(world->isShowTutorial());
}

TEST_F(GameScreenTutorialTest, APlayerWhoDoesNothingIsShownTheHintAgain) {
    ASSERT_TRUE(waitForStep(0));
    const float y = world->getPlayer()->getPositionY();
    game.step(20 * kSecond);
    EXPECT_EQ(world->getState(), GameWorld::State::Tutorial);
    EXPECT_EQ(layer()->getCurrentStep(), 0);
    EXPECT_FLOAT_EQ(world->getPlayer()->getPositionY(), y);
    EXPECT_GE(layer()->getHintRepeats(), 4);
    EXPECT_NE(game.findNode(TutorialLayer::kTapHintName), nullptr);
    // The back key does not pause the tutorial away, and the tutorial still goes on after a tap.
    game.pressBack();
    game.step(2);
    EXPECT_EQ(world->getState(), GameWorld::State::Tutorial);
    readAndTap();
    EXPECT_EQ(layer()->getCurrentStep(), 1);
}

TEST(AutoplayTutorial, OnAFreshDataDirectoryTheAutoplayPlaysTheTutorialFirstThenOrdinaryRuns) {
    zwtest::HeadlessGame game;
    ASSERT_TRUE(game.booted());
    ASSERT_TRUE(GameManager::instance()->shouldShowTutorial());
    AutoplayOptions options = AutoplayOptions::endlessPlay();
    options.pauseAt = -1;
    eng::RefPtr<Autoplay> player = Autoplay::create(options);
    ASSERT_NE(player, nullptr);
    GameWorld* world = GameWorld::instance();
    // From the main screen's play button into the tutorial.
    ASSERT_TRUE(game.platform().stepUntil([&] { return world->getState() == GameWorld::State::Tutorial; },
                                          10 * kSecond));
    std::vector<int> steps;
    const bool done = game.platform().stepUntil(
        [&] {
            auto* state = static_cast<StateLogicTutorial*>(world->getStateLogic(GameWorld::State::Tutorial));
            if (TutorialLayer* overlay = state->getTutorialLayer()) {
                if (steps.empty() || steps.back() != overlay->getCurrentStep())
                    steps.push_back(overlay->getCurrentStep());
            }
            return world->getState() != GameWorld::State::Tutorial;
        },
        60 * kSecond);
    ASSERT_TRUE(done) << "the autoplay finishes the tutorial";
    // Every step in order (the closing one may be seen for the frame it lasts).
    if (steps.size() == 5u) {
        EXPECT_EQ(steps.back(), 4);
    }
    steps.resize(std::min<size_t>(steps.size(), 4u));
    EXPECT_EQ(steps, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(GameManager::instance()->getUserData()->isTutorialPlayed());
    // Then it plays on as usual: lines drawn, the dog climbing.
    const int lines = world->getLineNumberDrawn();
    const float y = world->getPlayer()->getPositionY();
    game.step(10 * kSecond);
    EXPECT_GT(world->getLineNumberDrawn(), lines);
    EXPECT_GT(world->getPlayer()->getPositionY(), y);
    EXPECT_FALSE(world->isShowTutorial());
}

}  // namespace

namespace {

// Where the tutorial's messages and hints sit, at the window sizes players have: the message placed
// at the dog ("Lines take you across") never covers the dog, and the tapping hand shown when the
// player waits stays whole above the energy bar.
class TutorialPlacementTest : public zwtest::PlayerWindowTest {};

// A node's box in world (screen) coordinates.
eng::Rect worldBox(const eng::Node* node) {
    const eng::Size size = node->getContentSize();
    const eng::Vec2 a = node->convertToWorldSpace({0.f, 0.f});
    const eng::Vec2 b = node->convertToWorldSpace({size.width, size.height});
    return eng::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
}

eng::Rect unionOfSprites(const eng::Node* node, eng::Rect box, bool& any) {
    for (const eng::Node* child : node->getChildren()) {
        if (dynamic_cast<const eng::Sprite*>(child) && child->isVisible()) {
            const eng::Rect r = worldBox(child);
            box = any ? box.unionWithRect(r) : r;
            any = true;
        }
        box = unionOfSprites(child, box, any);
    }
    return box;
}

TEST_P(TutorialPlacementTest, TheMessageAtTheDogLeavesItClearAndTheTapHandStaysAboveTheEnergyBar) {
    ASSERT_TRUE(game.booted());
    ASSERT_TRUE(GameManager::instance()->shouldShowTutorial());
    QuickRunScene::loadCourse();
    GameManager::instance()->setDebugProperty("noCollision", 1);
    eng::Director::instance().pushScene(GameSceneLayer::createScene());
    game.step(2);
    GameWorld* world = GameWorld::instance();
    auto* state = static_cast<StateLogicTutorial*>(world->getStateLogic(GameWorld::State::Tutorial));
    auto waitForStep = [&](int index) {
        return game.platform().stepUntil(
            [&] {
                TutorialLayer* layer = state->getTutorialLayer();
                return layer && layer->getCurrentStep() == index && layer->isWaitForPlayer();
            },
            20 * kSecond);
    };
    const eng::Size visible = eng::Director::instance().getVisibleSize();
    ASSERT_TRUE(waitForStep(0));
    game.step(kSecond);
    game.tap({visible.width * 0.5f, visible.height * 0.5f});
    ASSERT_TRUE(waitForStep(1));
    game.step(kSecond);  // the message has popped up to its size

    TutorialLayer* layer = state->getTutorialLayer();
    eng::Node* message = layer->getCurrentAnimation();
    ASSERT_NE(message, nullptr);
    eng::Node* panel = message->findDescendantByName("panel");
    ASSERT_NE(panel, nullptr);
    const eng::Rect box = worldBox(panel);
    Player* dog = world->getPlayer();
    const eng::Rect dogBox = worldBox(dog);
    // The dog's model may draw beyond its content box: a dog-sized square around its position at least.
    const eng::Vec2 at = dog->getParent()->convertToWorldSpace(dog->getPosition());
    const eng::Rect around(at.x - 20.f, at.y - 20.f, 40.f, 40.f);
    EXPECT_FALSE(box.intersectsRect(around)) << "the message covers the dog";
    if (dogBox.size.width > 0.f) {
        EXPECT_FALSE(box.intersectsRect(dogBox)) << "the message covers the dog's picture";
    }
    EXPECT_GE(box.getMinX(), 0.f);
    EXPECT_LE(box.getMaxX(), visible.width);
    EXPECT_LE(box.getMaxY(), visible.height);

    // The player waits: the tapping hand comes, whole, above the energy bar.
    game.step(5 * kSecond);
    eng::Node* hand = game.findNode(TutorialLayer::kTapHintName);
    ASSERT_NE(hand, nullptr);
    bool any = false;
    const eng::Rect handBox = unionOfSprites(hand, eng::Rect::ZERO, any);
    ASSERT_TRUE(any);
    eng::Node* energy = game.findNode("energyPanel");
    ASSERT_NE(energy, nullptr);
    EXPECT_GE(handBox.getMinY(), worldBox(energy).getMaxY()) << "the hand reaches over the energy bar";
    EXPECT_GE(handBox.getMinX(), 0.f);
    EXPECT_LE(handBox.getMaxX(), visible.width);
    EXPECT_FALSE(handBox.intersectsRect(around)) << "the hand covers the dog";
}

INSTANTIATE_TEST_SUITE_P(Windows, TutorialPlacementTest, zwtest::playerWindows(), zwtest::playerWindowName);

}  // namespace

namespace {

// Every tutorial message that waits for a tap says so: the player is never left guessing.
TEST(TutorialMessages, EveryStepThatWaitsForATapSaysSo) {
    zwtest::HeadlessGame game;
    ASSERT_TRUE(game.booted());
    TutorialManager* steps = TutorialManager::instance();
    steps->loadTutorialData();
    int tapSteps = 0;
    for (int i = 0; TutorialData* data = steps->getTutorialData(i); ++i) {
        if (data->getEndCondition() != TutorialData::EndCondition::EndTapAnywhere) continue;
        ++tapSteps;
        eng::RefPtr<eng::Node> message(eng::SceneLoader::createNode(data->getDisplayCsb()));
        ASSERT_NE(message.get(), nullptr) << data->getDisplayCsb();
        bool saysTap = false;
        std::function<void(eng::Node*)> read = [&](eng::Node* node) {
            if (auto* text = dynamic_cast<eng::ui::Text*>(node); text && text->getString().find("Tap") == 0)
                saysTap = true;
            for (eng::Node* child : node->getChildren()) read(child);
        };
        read(message.get());
        EXPECT_TRUE(saysTap) << data->getDisplayCsb() << " waits for a tap without saying so";
    }
    EXPECT_GE(tapSteps, 3);
}

}  // namespace
