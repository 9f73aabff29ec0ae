// When the desktop's rating prompt asks: not after the tutorial's run of a fresh save, never over a
// result, never in the way of the autoplay's "Play again"; after a real run, once the player has
// left its result for the main screen. And the autoplay plays on through whatever shows: a prompt
// over its continue offer, a pause it did not ask for.
#include <gtest/gtest.h>

#include <memory>

#include "autoplay/Autoplay.h"
#include "engine/core/Director.h"
#include "engine/services/Services.h"
#include "platform/desktop/DesktopRatingPrompt.h"
#include "progression/GameManager.h"
#include "scenes/GameOverDialog.h"
#include "scenes/GameSceneLayer.h"
#include "scenes/MainSceneLayer.h"
#include "services/RateAppHelper.h"
#include "tests/support/GameScreenSupport.h"
#include "tests/support/HeadlessGame.h"
#include "world/GameWorld.h"

namespace {

constexpr int kSecond = 60;

eng::DesktopRatingPrompt* installPrompt() {
    eng::Services::instance().setRatingPrompt(std::make_unique<eng::DesktopRatingPrompt>());
    return dynamic_cast<eng::DesktopRatingPrompt*>(eng::Services::instance().ratingPrompt());
}

bool mainScreenShown() {
    eng::Scene* scene = eng::Director::instance().getRunningScene();
    if (!scene) return false;
    for (eng::Node* child : scene->getChildren())
        if (dynamic_cast<MainSceneLayer*>(child)) return true;
    return false;
}

// The run on the game screen ends for good: given up at the continue offer, then the result (after
// any dog announcement, answered with OK).
bool endRunAtTheResult(zwtest::HeadlessGame& game, GameSceneLayer* screen) {
    GameWorld::instance()->handleGameOver();
    if (!game.platform().stepUntil([&] { return screen->getContinueDialog() != nullptr; }, 3 * kSecond))
        return false;
    game.step(20);
    if (!game.tapNode("noButton")) return false;
    return game.platform().stepUntil(
        [&] {
            if (game.findNode("okBtn")) game.tapNode("okBtn");
            return screen->getGameOverDialog() != nullptr;
        },
        5 * kSecond);
}

TEST(RatingPromptTiming, TheAutoplayFromAFreshSaveIsNeverAskedOverAResultOrItsPlayAgain) {
    eng::DesktopRatingPrompt* prompt = installPrompt();
    zwtest::HeadlessGame game;
    ASSERT_TRUE(game.booted());
    ASSERT_TRUE(GameManager::instance()->shouldShowTutorial());
    AutoplayOptions options = AutoplayOptions::endlessPlay();
    options.pauseAt = -1;
    options.revive = false;
    eng::RefPtr<Autoplay> player = Autoplay::create(options);
    ASSERT_NE(player, nullptr);
    int results = 0;
    bool onResult = false;
    bool asked = false;
    long frames = 0;
    game.platform().stepUntil(
        [&] {
            // Short runs: once the run proper goes on, a monster meets the dog every ten seconds.
            GameWorld* world = GameWorld::instance();
            if (++frames % (10 * kSecond) == 0 && world->isGameRunning()) zwtest::putMonsterOnTheDog(world);
            GameSceneLayer* screen = zwtest::findGameScreen();
            const bool shown = screen && screen->getGameOverDialog();
            if (shown && !onResult) ++results;
            onResult = shown;
            asked = asked || prompt->isOpen();
            return results >= 3 && !shown && GameWorld::instance()->isGameRunning();
        },
        300 * kSecond);
    EXPECT_GE(results, 3) << "the tutorial's run and two more, each ended and played again";
    EXPECT_FALSE(asked);
}

TEST(RatingPromptTiming, AsksOnTheMainScreenAfterARealRunNotAfterTheTutorialsRun) {
    eng::DesktopRatingPrompt* prompt = installPrompt();
    zwtest::HeadlessGame game;
    ASSERT_TRUE(game.booted());
    GameManager::instance()->setDebugProperty("noCollision", 1);
    game.step(30);

    // The tutorial's run, played by the autoplay until the run proper goes on, then left at its result.
    {
        AutoplayOptions options = AutoplayOptions::endlessPlay();
        options.pauseAt = -1;
        eng::RefPtr<Autoplay> player = Autoplay::create(options);
        ASSERT_TRUE(game.platform().stepUntil(
            [&] { return GameWorld::instance()->getState() == GameWorld::State::Tutorial; }, 10 * kSecond));
        ASSERT_TRUE(
            game.platform().stepUntil([&] { return GameWorld::instance()->isGameRunning(); }, 60 * kSecond));
    }
    GameSceneLayer* screen = zwtest::findGameScreen();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(endRunAtTheResult(game, screen));
    game.step(2 * kSecond);
    EXPECT_FALSE(prompt->isOpen()) << "not over the result";
    ASSERT_TRUE(game.tapNode("exitButton"));
    game.step(kSecond);
    ASSERT_TRUE(mainScreenShown());
    EXPECT_FALSE(prompt->isOpen()) << "a fresh save's tutorial run is no reason to ask";

    // A real run: played again once, then home from its result.
    ASSERT_TRUE(game.tapNode("playButton"));
    ASSERT_TRUE(game.platform().stepUntil([&] { return zwtest::findGameScreen() != nullptr; }, 3 * kSecond));
    screen = zwtest::findGameScreen();
    ASSERT_TRUE(
        game.platform().stepUntil([&] { return GameWorld::instance()->isGameRunning(); }, 3 * kSecond));
    game.step(kSecond);
    ASSERT_TRUE(endRunAtTheResult(game, screen));
    game.step(2 * kSecond);
    EXPECT_FALSE(prompt->isOpen()) << "not over the result";
    ASSERT_TRUE(game.tapNode("retryButton"));
    game.step(kSecond);
    EXPECT_FALSE(prompt->isOpen()) << "not in the way of play again";
    ASSERT_TRUE(endRunAtTheResult(game, screen));
    ASSERT_TRUE(game.tapNode("exitButton"));
    game.step(5);
    ASSERT_TRUE(mainScreenShown());
    EXPECT_TRUE(prompt->isOpen()) << "asked on the main screen";
    ASSERT_NE(game.findNode("rateLaterButton"), nullptr);
}

TEST(AutoplayThroughDialogs, APromptOverTheContinueOfferAndAPauseItDidNotAskForAreAnswered) {
    eng::DesktopRatingPrompt* prompt = installPrompt();
    zwtest::HeadlessGame game;
    ASSERT_TRUE(game.booted());
    GameManager::instance()->turnOffTutorial();
    AutoplayOptions options = AutoplayOptions::endlessPlay();
    options.pauseAt = -1;
    options.revive = false;
    eng::RefPtr<Autoplay> player = Autoplay::create(options);
    GameWorld* world = GameWorld::instance();
    ASSERT_TRUE(game.platform().stepUntil([&] { return world->isGameRunning(); }, 10 * kSecond));

    // Sent away and back mid-run: the pause dialog is answered and the run goes on.
    game.step(2 * kSecond);
    game.platform().enterBackground();
    game.step(5);
    game.platform().enterForeground();
    game.step(2);
    ASSERT_EQ(world->getState(), GameWorld::State::Pause);
    ASSERT_TRUE(game.platform().stepUntil([&] { return world->isGameRunning(); }, 10 * kSecond))
        << "the autoplay resumed";

    // A prompt forced up while the dog dies, so the continue offer comes under it (the autoplay
    // answers the offer and the result in the frame they take a tap): the prompt is answered, then
    // the offer, the result and play again.
    world->handleGameOver();
    bool shownOverOffer = false;
    ASSERT_TRUE(game.platform().stepUntil(
        [&] {
            GameSceneLayer* screen = zwtest::findGameScreen();
            if (screen && world->getState() == GameWorld::State::GameOver && !shownOverOffer) {
                shownOverOffer = true;
                RateAppHelper::getInstance()->init(false);
                RateAppHelper::getInstance()->showRatePrompt(true);
                EXPECT_TRUE(prompt->isOpen());
            }
            return shownOverOffer && !prompt->isOpen() && world->isGameRunning();
        },
        60 * kSecond))
        << "the prompt was answered and a new run started";
    EXPECT_EQ(player->getSummaries().size(), 1u);
}

}  // namespace
