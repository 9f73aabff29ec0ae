// The game screen played headless through its widgets: a run to its end writes the records and
// the score once and shows the game-over dialog with the right texts; the continue offer's star
// revive takes the right price and its video revives only when the video rewarded; play again and
// home; pause and resume with the countdown; the HUD's distance digits, metre ring, energy text
// and bar, tap hint; the back key and double taps on every dialog.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "actors/Enemy.h"
#include "actors/GameModel.h"
#include "actors/ItemEffect.h"
#include "actors/ItemEffectFactory.h"
#include "engine/audio/RecordingAudio.h"
#include "engine/core/Director.h"
#include "engine/nodes/Label.h"
#include "engine/scenefile/Timeline.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"
#include "platform/headless/HeadlessServices.h"
#include "progression/DogManager.h"
#include "progression/GameManager.h"
#include "progression/PlanetManager.h"
#include "progression/PlayerRecord.h"
#include "progression/UserGameData.h"
#include "scenes/GameContinueDialog.h"
#include "scenes/GameOverDialog.h"
#include "scenes/GameSceneLayer.h"
#include "scenes/PauseDialog.h"
#include "scenes/QuickRunScene.h"
#include "scenes/RewardedVideo.h"
#include "scenes/UnlockDogLayer.h"
#include "tests/support/GameScreenSupport.h"
#include "tests/support/HeadlessGame.h"
#include "ui/CircularMaskNode.h"
#include "ui/SpaceParallaxLayer.h"
#include "world/GameMap.h"
#include "world/GameWorld.h"
#include "world/Player.h"
#include "world/StateLogic.h"

namespace {

constexpr int kSecond = 60;

zwtest::HeadlessGame::Options unlaunched() {
    zwtest::HeadlessGame::Options options;
    options.launch = false;
    return options;
}

class GameScreenTest : public ::testing::Test {
protected:
    // What the video services do, before the launch loads their placements.
    virtual void scriptVideos() {}

    void SetUp() override {
        scriptVideos();
        ASSERT_TRUE(game.launch());
        game.step(1);
        QuickRunScene::loadCourse();
        // A player who has had the tutorial; nothing on the course hurts the dog unless a test says so.
        GameManager::instance()->turnOffTutorial();
        GameManager::instance()->setDebugProperty("noCollision", 1);
        eng::Director::instance().pushScene(GameSceneLayer::createScene());
        game.step(2);
        screen = dynamic_cast<GameSceneLayer*>(game.findNode("GameScene")->getParent());
        ASSERT_NE(screen, nullptr);
        world = GameWorld::instance();
        ASSERT_EQ(world->getState(), GameWorld::State::Running);
    }

    UserGameData* user() { return GameManager::instance()->getUserData(); }
    void setStars(int stars) {
        user()->addCoin(-user()->getTotalCoin());
        user()->addCoin(stars);
    }
    PlayerRecord* record() { return GameManager::instance()->getPlayerRecord(); }
    int planetBest() {
        return record()->getPlanetRecord(PlayerRecord::KeyBestDistance,
                                         PlanetManager::instance()->getSelectedPlanet());
    }

    // A monster just above the dog on its line: a real hit within a few frames.
    void hitTheDog() {
        GameManager::instance()->setDebugProperty("noCollision", 0);
        zwtest::putMonsterOnTheDog(world);
        ASSERT_TRUE(game.platform().stepUntil([&] { return world->getState() == GameWorld::State::GameOver; },
                                              3 * kSecond));
        GameManager::instance()->setDebugProperty("noCollision", 1);
    }
    void waitForContinueOffer() {
        ASSERT_TRUE(
            game.platform().stepUntil([&] { return screen->getContinueDialog() != nullptr; }, 3 * kSecond));
        game.step(20);  // the dialog's start-up animation
    }
    void waitForGameOverDialog() {
        ASSERT_TRUE(
            game.platform().stepUntil([&] { return screen->getGameOverDialog() != nullptr; }, 3 * kSecond));
        game.step(20);
    }
    std::string text(const std::string& name) {
        auto* widget = dynamic_cast<eng::ui::Text*>(game.findNode(name));
        return widget ? widget->getString() : "<no " + name + ">";
    }
    bool visible(const std::string& name) {
        eng::Node* node = game.findNode(name);
        return node && node->isVisible();
    }
    void tap(const std::string& name) {
        ASSERT_TRUE(game.tapNode(name)) << name;
        game.step(ScreenLayer::kDoubleTapFrames + 1);
    }

    // The topmost dog announcement over the screen, or nullptr.
    UnlockDogLayer* findUnlockLayer() const {
        UnlockDogLayer* found = nullptr;
        for (eng::Node* child : screen->getChildren())
            if (auto* layer = dynamic_cast<UnlockDogLayer*>(child); layer && !layer->isClosing())
                found = layer;
        return found;
    }

    zwtest::HeadlessGame game{unlaunched()};
    GameSceneLayer* screen = nullptr;
    GameWorld* world = nullptr;
};

TEST_F(GameScreenTest, ARunToItsEndWritesTheRecordAndTheScoreOnceAndShowsTheResult) {
    game.step(4 * kSecond);
    hitTheDog();
    const int metres = world->getPlayerDistance();
    ASSERT_GT(metres, 2);
    // Killed at the continue offer, the run is in neither the records nor the score.
    waitForContinueOffer();
    EXPECT_EQ(user()->getPlayCount(), 0);
    EXPECT_EQ(planetBest(), 0);
    // The dying animation lifts the dog; the run's distance stays the one of the hit.
    EXPECT_EQ(world->getPlayerDistance(), metres);
    tap("noButton");
    waitForGameOverDialog();

    EXPECT_EQ(user()->getPlayCount(), 1);
    EXPECT_EQ(user()->getLastScore(), metres);
    EXPECT_EQ(planetBest(), metres);
    EXPECT_EQ(record()->getPlayCount(), 1);
    EXPECT_EQ(text("scoreText"), std::to_string(metres) + " metres");
    EXPECT_EQ(text("bestScoreText"), std::to_string(metres) + " metres");
    EXPECT_EQ(text("collectedCoinsText"), std::to_string(world->getPlayerCollectedCoins()));
    EXPECT_FALSE(visible("uiPanel")) << "the HUD is hidden at the end of a run";
    EXPECT_FALSE(visible("worldParent"));
    EXPECT_EQ(visible("starBtn"), metres >= GameWorld::kBonusStarMinDistance);
    // The leaderboard heard the distance when the result was built.
    const auto& sent = eng::HeadlessServices::gameServices()->submissions();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().second, metres);

    // Play again: a new run, and the next end counts one more play.
    tap("retryButton");
    EXPECT_EQ(screen->getGameOverDialog(), nullptr);
    EXPECT_EQ(world->getState(), GameWorld::State::Running);
    EXPECT_TRUE(visible("uiPanel"));
    game.step(kSecond);
    world->handleGameOver();
    waitForContinueOffer();
    tap("noButton");
    waitForGameOverDialog();
    EXPECT_EQ(user()->getPlayCount(), 2);
    EXPECT_EQ(record()->getPlayCount(), 2);
}

TEST_F(GameScreenTest, StarRevivesCostThreeHundredMoreEachTimeAndARunCountsOncePlayed) {
    setStars(5000);
    game.step(kSecond);
    world->handleGameOver();
    waitForContinueOffer();
    EXPECT_EQ(text("costText"), "Use 300");
    EXPECT_TRUE(visible("useAdButton"));
    // A double tap pays once.
    const eng::Vec2 star = zwtest::HeadlessGame::centreOf(game.findNode("useStarButton"));
    game.tap(star);
    game.tap(star);
    game.step(2);
    EXPECT_EQ(user()->getTotalCoin(), 4700);
    EXPECT_EQ(screen->getContinueDialog(), nullptr);
    EXPECT_EQ(world->getState(), GameWorld::State::Running);
    EXPECT_EQ(world->getReviveCount(), 1);

    const int expected[] = {600, 900, 1200};
    for (int cost : expected) {
        game.step(kSecond);
        world->handleGameOver();
        waitForContinueOffer();
        EXPECT_EQ(text("costText"), "Use " + std::to_string(cost));
        EXPECT_FALSE(visible("useAdButton")) << "a video revive is only the first of a run";
        GameContinueDialog* dialog = screen->getContinueDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_FLOAT_EQ(dialog->getStarButton()->getPositionY(),
                        game.findNode("mainPanel")->getContentSize().height * 0.5f);
        const int before = user()->getTotalCoin();
        ASSERT_TRUE(game.tapNode("useStarButton"));
        EXPECT_EQ(user()->getTotalCoin(), before - cost);
        game.step(ScreenLayer::kDoubleTapFrames + 1);
    }
    // The fifth hit of the run ends it without an offer; it is one play.
    game.step(kSecond);
    world->handleGameOver();
    waitForGameOverDialog();
    EXPECT_EQ(screen->getContinueDialog(), nullptr);
    EXPECT_EQ(user()->getPlayCount(), 1);
    EXPECT_EQ(record()->getPlayCount(), 1);
}

TEST_F(GameScreenTest, WithoutEnoughStarsTheShopOpensOverTheOfferAndNothingIsTaken) {
    setStars(100);
    world->handleGameOver();
    waitForContinueOffer();
    tap("useStarButton");
    EXPECT_NE(screen->getContinueDialog(), nullptr);
    EXPECT_EQ(user()->getTotalCoin(), 100);
    ASSERT_NE(game.findNode("backBtn"), nullptr) << "the star shop over the offer";
    game.pressBack();  // the shop closes; the offer is still there
    game.step(ScreenLayer::kDoubleTapFrames + 1);
    EXPECT_EQ(game.findNode("backBtn"), nullptr);
    EXPECT_NE(screen->getContinueDialog(), nullptr);
    EXPECT_EQ(world->getState(), GameWorld::State::GameOver);
    EXPECT_EQ(world->getReviveCount(), 0);
}

// How the revive video ends, and what the offer does then (AdColony's kind of video: it tells
// whether the player earned the reward; the other provider has no fill).
struct VideoCase {
    const char* name;
    eng::VideoEnding ending;
    bool revives;
};

class GameScreenVideoTest : public GameScreenTest, public ::testing::WithParamInterface<VideoCase> {
protected:
    void scriptVideos() override {
        eng::HeadlessServices::cachedVideo()->setFill(false);
        eng::HeadlessServices::zoneVideo()->setEnding(GetParam().ending);
    }
};

TEST_P(GameScreenVideoTest, TheVideoRevivesOnlyWhenItRewarded) {
    world->handleGameOver();
    waitForContinueOffer();
    const int stars = user()->getTotalCoin();
    tap("useAdButton");
    game.step(2 * kSecond);
    EXPECT_EQ(world->getReviveCount(), GetParam().revives ? 1 : 0);
    EXPECT_EQ(screen->getContinueDialog() == nullptr, GetParam().revives);
    if (!GetParam().revives) {
        // The offer still answers: give up ends the run, and no late video answer revives it.
        tap("noButton");
        waitForGameOverDialog();
        game.step(2 * kSecond);
        EXPECT_NE(screen->getGameOverDialog(), nullptr);
        EXPECT_EQ(world->getReviveCount(), 0);
    }
    EXPECT_GE(user()->getTotalCoin(), stars) << "a video revive costs no stars";
}

INSTANTIATE_TEST_SUITE_P(Endings, GameScreenVideoTest,
                         ::testing::Values(VideoCase{"Completed", eng::VideoEnding::Completed, true},
                                           VideoCase{"ClosedEarly", eng::VideoEnding::ClosedEarly, false},
                                           VideoCase{"NeverEnds", eng::VideoEnding::NeverEnds, false}),
                         [](const ::testing::TestParamInfo<VideoCase>& info) { return info.param.name; });

class GameScreenNoVideoTest : public GameScreenTest {
protected:
    void scriptVideos() override {
        eng::HeadlessServices::cachedVideo()->setFill(false);
        eng::HeadlessServices::zoneVideo()->setFill(false);
    }
};

// Where no provider has a video (the web, a desktop without fill) no video choice is offered: the
// offer has only its star and no buttons, and the result closes up the rows of "Bonus stars" and
// "One more life" so it has no holes.
TEST_F(GameScreenNoVideoTest, NoVideoChoiceIsOfferedAndTheResultClosesUpItsRows) {
    game.step(30 * kSecond);  // past the bonus's 30 metres
    world->handleGameOver();
    waitForContinueOffer();
    EXPECT_FALSE(visible("useAdButton"));
    EXPECT_TRUE(visible("useStarButton"));
    EXPECT_TRUE(visible("noButton"));
    tap("noButton");
    waitForGameOverDialog();
    ASSERT_GE(world->getPlayerDistance(), GameWorld::kBonusStarMinDistance);
    EXPECT_FALSE(visible("starBtn"));
    EXPECT_FALSE(visible("onemoreButton"));
    eng::Node* panel = game.findNode("panelDialog");
    eng::Node* upper = game.findNode("upperPanel");
    eng::Node* lower = game.findNode("lowerPanel");
    eng::Node* retry = game.findNode("retryButton");
    ASSERT_TRUE(panel && upper && lower && retry);
    const float upperBottom = upper->convertToWorldSpace(eng::Vec2::ZERO).y;
    const float lowerTop = lower->convertToWorldSpace(eng::Vec2(0.f, lower->getContentSize().height)).y;
    const float lowerBottom = lower->convertToWorldSpace(eng::Vec2::ZERO).y;
    const float retryBottom = retry->convertToWorldSpace(eng::Vec2::ZERO).y;
    EXPECT_NEAR(upperBottom, lowerTop, 1.f) << "the panels meet";
    EXPECT_NEAR(retryBottom, lowerBottom, 6.f) << "no empty row under the play buttons";
    // The collected stars' value sits at the bottom of the upper panel, not above an empty row.
    eng::Node* stars = game.findNode("collectedCoinsText");
    ASSERT_NE(stars, nullptr);
    EXPECT_LT(stars->convertToWorldSpace(eng::Vec2::ZERO).y - upperBottom, 45.f);
    EXPECT_NEAR(zwtest::HeadlessGame::centreOf(panel).y,
                eng::Director::instance().getVisibleSize().height / 2, 1.f)
        << "the dialog stays centred";
    // Nothing was offered, so nothing is granted.
    const int stars0 = user()->getTotalCoin();
    game.step(kSecond);
    EXPECT_EQ(world->getState(), GameWorld::State::GameOver);
    EXPECT_EQ(user()->getTotalCoin(), stars0);
}

// The end of a run builds nothing: the screen's continue offer and result are built with it and
// shown again at every run's end. Shown again, each is as a new one would be: a result without
// videos closes up its rows once (not once more per run), shows this run's figures, fades in and
// holds the dog, and its buttons still answer.
TEST_F(GameScreenNoVideoTest, EveryRunsEndShowsTheSameDialogsAsNew) {
    struct Shown {
        GameContinueDialog* offer = nullptr;
        GameOverDialog* result = nullptr;
        eng::Vec2 starButton, retry;
        float starsY = 0.f;  // the value's row (its width follows its digits)
        eng::Size panel;
        std::string score;
    };
    auto playToTheResult = [&](int seconds) {
        Shown shown;
        game.step(seconds * kSecond);
        world->handleGameOver();
        waitForContinueOffer();
        shown.offer = screen->getContinueDialog();
        EXPECT_FALSE(visible("useAdButton"));
        shown.starButton = zwtest::HeadlessGame::centreOf(game.findNode("useStarButton"));
        tap("noButton");
        waitForGameOverDialog();
        shown.result = screen->getGameOverDialog();
        EXPECT_FALSE(visible("starBtn"));
        EXPECT_FALSE(visible("onemoreButton"));
        shown.panel = game.findNode("panelDialog")->getContentSize();
        shown.retry = zwtest::HeadlessGame::centreOf(game.findNode("retryButton"));
        shown.starsY = zwtest::HeadlessGame::centreOf(game.findNode("collectedCoinsText")).y;
        shown.score = text("scoreText");
        EXPECT_EQ(shown.score, std::to_string(world->getPlayerDistance()) + " metres");
        EXPECT_EQ(game.findNode("panelDialog")->getOpacity(), 255) << "faded in";
        GameModel* dog = shown.result ? shown.result->getPlayerModel() : nullptr;
        EXPECT_TRUE(dog && dog->isRunning() && dog->getTimeLine() && dog->getTimeLine()->isPlaying())
            << "the dog plays in the result";
        tap("retryButton");
        game.step(2);
        EXPECT_EQ(screen->getGameOverDialog(), nullptr);
        EXPECT_EQ(world->getState(), GameWorld::State::Running) << "play again answered";
        return shown;
    };
    const Shown first = playToTheResult(30);
    const Shown second = playToTheResult(40);
    EXPECT_EQ(second.offer, first.offer) << "the offer is shown again, not built again";
    EXPECT_EQ(second.result, first.result) << "the result is shown again, not built again";
    EXPECT_EQ(second.starButton, first.starButton);
    EXPECT_EQ(second.panel, first.panel) << "the rows are closed up once";
    EXPECT_EQ(second.retry, first.retry);
    EXPECT_EQ(second.starsY, first.starsY);
    EXPECT_NE(second.score, first.score) << "the second run's figures";
    EXPECT_EQ(user()->getPlayCount(), 2);
}

// An offer shown again has both choices back, whatever the last one left out.
TEST_F(GameScreenTest, AnOfferShownAgainOffersTheVideoAgain) {
    world->handleGameOver();
    waitForContinueOffer();
    const eng::Vec2 starButton = zwtest::HeadlessGame::centreOf(game.findNode("useStarButton"));
    screen->getContinueDialog()->hideWatchAd();  // as where no video could play
    EXPECT_FALSE(visible("useAdButton"));
    EXPECT_NE(zwtest::HeadlessGame::centreOf(game.findNode("useStarButton")), starButton);
    tap("noButton");
    waitForGameOverDialog();
    tap("retryButton");
    game.step(kSecond);
    world->handleGameOver();
    waitForContinueOffer();
    EXPECT_TRUE(visible("useAdButton"));
    EXPECT_EQ(zwtest::HeadlessGame::centreOf(game.findNode("useStarButton")), starButton);
    EXPECT_EQ(text("costText"), "Use " + std::to_string(GameManager::instance()->getReviveCost()));
    // Its answer still counts once.
    tap("noButton");
    waitForGameOverDialog();
    EXPECT_EQ(user()->getPlayCount(), 2);
}

TEST_F(GameScreenTest, TheResultsVideosReviveTheSameRunAndGrantTheBonusOnce) {
    game.step(30 * kSecond);  // past the bonus's 30 metres
    world->handleGameOver();
    waitForContinueOffer();
    tap("noButton");
    waitForGameOverDialog();
    const int metres = world->getPlayerDistance();
    ASSERT_GE(metres, GameWorld::kBonusStarMinDistance);
    ASSERT_TRUE(visible("starBtn"));
    EXPECT_EQ(text("starBtnText"), std::to_string(metres) + " bonus stars") << "the button says how many";
    EXPECT_TRUE(visible("onemoreButton"));
    const int stars = user()->getTotalCoin();
    const int collected = world->getPlayerCollectedCoins();
    const eng::Vec2 bonus = zwtest::HeadlessGame::centreOf(game.findNode("starBtn"));
    game.tap(bonus);
    game.step(ScreenLayer::kDoubleTapFrames + 1);
    game.tap(bonus);  // again while the first video plays
    game.step(2 * kSecond);
    EXPECT_EQ(user()->getTotalCoin(), stars + metres) << "the bonus is the run's metres, once";
    EXPECT_EQ(world->getPlayerCollectedCoins(), collected + metres);
    EXPECT_FALSE(visible("starBtn"));
    game.step(kSecond);  // the count-up ends
    EXPECT_EQ(text("collectedCoinsText"), std::to_string(collected + metres));

    // One more life: the same run goes on and counts one play when it ends again.
    tap("onemoreButton");
    game.step(2 * kSecond);
    EXPECT_EQ(screen->getGameOverDialog(), nullptr);
    EXPECT_EQ(world->getState(), GameWorld::State::Running);
    EXPECT_TRUE(visible("worldParent"));
    game.step(3 * kSecond);
    world->handleGameOver();
    waitForContinueOffer();
    tap("noButton");
    waitForGameOverDialog();
    EXPECT_EQ(user()->getPlayCount(), 1);
    EXPECT_EQ(record()->getPlayCount(), 1);
    EXPECT_EQ(planetBest(), world->getPlayerDistance());
    EXPECT_GT(world->getPlayerDistance(), metres);
}

TEST_F(GameScreenTest, PauseAndResumeCountDownAndPauseIsRefusedWhileTheDogDies) {
    tap("pauseButton");
    EXPECT_EQ(world->getState(), GameWorld::State::Pause);
    EXPECT_NE(screen->getPauseDialog(), nullptr);
    EXPECT_FALSE(visible("uiPanel"));
    const float y = world->getPlayer()->getPositionY();
    game.step(kSecond);
    EXPECT_FLOAT_EQ(world->getPlayer()->getPositionY(), y) << "a paused dog stands still";
    tap("resumeButton");
    EXPECT_EQ(screen->getPauseDialog(), nullptr);
    // The countdown stays in the middle of a window resized while it runs.
    auto* pause = dynamic_cast<StateLogicPause*>(world->getStateLogic(GameWorld::State::Pause));
    ASSERT_NE(pause, nullptr);
    ASSERT_NE(pause->getCountDownLabel(), nullptr);
    game.platform().setFrameSize({720.f, 1280.f});
    game.step(2);
    const eng::Size shown = eng::Director::instance().getVisibleSize();
    const eng::Vec2 centre = pause->getCountDownLabel()->convertToWorldSpace(
        eng::Vec2(pause->getCountDownLabel()->getContentSize().width / 2,
                  pause->getCountDownLabel()->getContentSize().height / 2));
    EXPECT_NEAR(centre.x, shown.width / 2, 1.f);
    EXPECT_NEAR(centre.y, shown.height / 2, 1.f);
    // 3, 2, 1, Go: 0.9 s each, then the run goes on.
    game.step(2 * kSecond);
    EXPECT_NE(world->getState(), GameWorld::State::Running);
    ASSERT_TRUE(game.platform().stepUntil([&] { return world->getState() == GameWorld::State::Running; },
                                          2 * kSecond));
    EXPECT_TRUE(visible("uiPanel"));

    world->handleGameOver();
    game.step(2);
    tap("pauseButton");
    EXPECT_EQ(world->getState(), GameWorld::State::GameOver);
    EXPECT_EQ(screen->getPauseDialog(), nullptr);
}

TEST_F(GameScreenTest, TheBackKeyPausesResumesGivesUpAndGoesHome) {
    game.pressBack();
    game.step(2);
    EXPECT_EQ(world->getState(), GameWorld::State::Pause);
    game.step(ScreenLayer::kDoubleTapFrames);
    game.pressBack();
    game.step(4 * kSecond);
    EXPECT_EQ(world->getState(), GameWorld::State::Running);

    world->handleGameOver();
    waitForContinueOffer();
    game.pressBack();  // declines the offer
    waitForGameOverDialog();
    EXPECT_EQ(user()->getPlayCount(), 1);
    const size_t depth = eng::Director::instance().getSceneStackSize();
    game.pressBack();  // home
    game.step(2);
    EXPECT_EQ(eng::Director::instance().getSceneStackSize(), depth - 1);
    EXPECT_EQ(game.findNode("GameScene"), nullptr);
    EXPECT_EQ(world->getParent(), nullptr) << "the world leaves with the screen";
}

TEST_F(GameScreenTest, DistanceDigitsRingEnergyAndTapHint) {
    auto* distance = dynamic_cast<eng::ui::Text*>(game.findNode("distanceText"));
    auto* unit = dynamic_cast<eng::ui::Text*>(game.findNode("unitText"));
    ASSERT_NE(distance, nullptr);
    ASSERT_NE(unit, nullptr);
    screen->setPlayerDistance(9.99f);
    EXPECT_EQ(distance->getString(), "9");
    EXPECT_NEAR(screen->getDistanceMask()->getEndAngle() - screen->getDistanceMask()->getStartAngle(),
                0.99f * 360.f, 0.5f);
    EXPECT_FLOAT_EQ(distance->getFontSize(), GameSceneLayer::kDistanceFontSize);
    screen->setPlayerDistance(10.f);
    EXPECT_EQ(distance->getString(), "10");
    EXPECT_FLOAT_EQ(distance->getFontSize(), GameSceneLayer::kDistanceFontSize * 0.8f);
    EXPECT_FLOAT_EQ(unit->getFontSize(), GameSceneLayer::kUnitFontSize * 0.8f);
    EXPECT_NEAR(screen->getDistanceMask()->getEndAngle() - screen->getDistanceMask()->getStartAngle(), 0.f,
                0.5f);
    EXPECT_GT(unit->getPositionX(), distance->getPositionX()) << "the unit follows the digits";
    screen->setPlayerDistance(0.f);
    EXPECT_EQ(distance->getString(), "0");
    EXPECT_FLOAT_EQ(distance->getFontSize(), GameSceneLayer::kDistanceFontSize);

    Player* dog = world->getPlayer();
    dog->setTotalEnergy(100.f);
    screen->handleWorldEvent(world, GameWorldEvent::UpdateEnergy, 37.9f);
    EXPECT_EQ(text("energyText"), "37 / 100");
    auto* bar = dynamic_cast<eng::ui::LoadingBar*>(game.findNode("energyBar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(bar->getPercent(), 37.f);

    screen->handleWorldEvent(world, GameWorldEvent::TapHint, 1.f);
    EXPECT_TRUE(visible("tapHintPanel"));
    EXPECT_FALSE(screen->getPauseButton()->isEnabled());
    tap("pauseButton");
    EXPECT_EQ(world->getState(), GameWorld::State::Running) << "the hint keeps the pause button off";
    screen->handleWorldEvent(world, GameWorldEvent::TapHint, 0.f);
    EXPECT_FALSE(visible("tapHintPanel"));
    tap("pauseButton");
    EXPECT_EQ(world->getState(), GameWorld::State::Pause);
}

TEST_F(GameScreenTest, StarsCollectedShowOnTheHudAndTheResult) {
    setStars(0);
    world->collectCoin(7);
    game.step(30);
    EXPECT_EQ(text("coinText"), std::to_string(user()->getTotalCoin()));
    world->handleGameOver();
    waitForContinueOffer();
    tap("noButton");
    waitForGameOverDialog();
    EXPECT_EQ(text("collectedCoinsText"), "7");
    // Back to the start: the game-over dialog's home pops to the first screen, a run's stars kept.
    tap("exitButton");
    EXPECT_EQ(game.findNode("GameScene"), nullptr);
    EXPECT_EQ(user()->getTotalCoin(), 7);
}

}  // namespace

namespace {

TEST_F(GameScreenTest, AResizedWindowOrABreakInTheBackgroundLosesNothingMidRunOrMidDialog) {
    setStars(1000);
    game.step(kSecond);
    const float y = world->getPlayer()->getPositionY();
    // Away: no frames, and nothing moves while away.
    game.platform().enterBackground();
    game.step(30);
    EXPECT_FLOAT_EQ(world->getPlayer()->getPositionY(), y);
    // Back: the run waits in the pause dialog instead of going on under the player's nose.
    game.platform().enterForeground();
    game.step(kSecond);
    EXPECT_EQ(world->getState(), GameWorld::State::Pause);
    EXPECT_NE(screen->getPauseDialog(), nullptr);
    EXPECT_FLOAT_EQ(world->getPlayer()->getPositionY(), y);
    tap("resumeButton");
    ASSERT_TRUE(game.platform().stepUntil([&] { return world->getState() == GameWorld::State::Running; },
                                          5 * kSecond))
        << "resume counts down as usual";
    game.step(kSecond);
    EXPECT_GT(world->getPlayer()->getPositionY(), y);

    // A taller window mid-run: the HUD hangs from the new top, the energy bar stays at the bottom.
    game.platform().setFrameSize({640.f, 1386.f});  // 320 x 693 design points
    game.step(2);
    const float height = eng::Director::instance().getVisibleSize().height;
    ASSERT_GT(height, 600.f);
    eng::Node* top = game.findNode("topPanel");
    ASSERT_NE(top, nullptr);
    EXPECT_NEAR(top->convertToWorldSpace({0.f, top->getContentSize().height}).y, height, 1.f);
    EXPECT_EQ(world->getState(), GameWorld::State::Running);
    ASSERT_NE(screen->getParallaxLayer(), nullptr);
    EXPECT_FLOAT_EQ(screen->getParallaxLayer()->getContentSize().height, height) << "the background fills it";
    game.step(kSecond);
    EXPECT_FLOAT_EQ(screen->getParallaxLayer()->getScrollY(), world->getParallaxScrollY())
        << "and the run scrolls the new one";

    // Mid-offer: resized back and sent away, the offer is still there and pays once.
    world->handleGameOver();
    waitForContinueOffer();
    game.platform().setFrameSize({640.f, 960.f});
    game.platform().enterBackground();
    game.step(10);
    game.platform().enterForeground();
    game.step(2);
    ASSERT_NE(screen->getContinueDialog(), nullptr);
    eng::Node* panel = game.findNode("mainPanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_NEAR(zwtest::HeadlessGame::centreOf(panel).y,
                eng::Director::instance().getVisibleSize().height / 2.f, 2.f)
        << "the offer is centred in the new size";
    const int stars = user()->getTotalCoin();
    ASSERT_TRUE(game.tapNode("useStarButton"));
    EXPECT_EQ(user()->getTotalCoin(), stars - 300);
    game.step(2);
    EXPECT_EQ(world->getState(), GameWorld::State::Running);
}

// Sent away during the resume countdown itself: coming back shows the pause dialog again, and the
// run waits there instead of having started while the player was away.
TEST_F(GameScreenTest, LeavingDuringTheResumeCountdownPausesTheRunAgain) {
    game.step(kSecond);
    const float y = world->getPlayer()->getPositionY();
    game.platform().enterBackground();
    game.step(2);
    game.platform().enterForeground();
    game.step(2);
    ASSERT_NE(screen->getPauseDialog(), nullptr);
    tap("resumeButton");
    game.step(20);
    ASSERT_TRUE(world->isResuming()) << "the countdown is under way";
    auto* pause = dynamic_cast<StateLogicPause*>(world->getStateLogic());
    ASSERT_NE(pause, nullptr);
    ASSERT_GT(pause->getCountDown(), 0);

    game.platform().enterBackground();
    game.step(30);
    game.platform().enterForeground();
    game.step(5 * kSecond);  // longer than the whole countdown
    EXPECT_EQ(world->getState(), GameWorld::State::Pause);
    EXPECT_FALSE(world->isResuming());
    EXPECT_NE(screen->getPauseDialog(), nullptr) << "the pause dialog is shown again";
    EXPECT_EQ(pause->getCountDownLabel(), nullptr) << "the old countdown is gone";
    EXPECT_FLOAT_EQ(world->getPlayer()->getPositionY(), y);

    tap("resumeButton");
    ASSERT_TRUE(game.platform().stepUntil([&] { return world->getState() == GameWorld::State::Running; },
                                          5 * kSecond))
        << "resume counts down again";
    game.step(kSecond);
    EXPECT_GT(world->getPlayer()->getPositionY(), y);
}

// The capsule timer and the missile counter show whole below the top bar at every design height,
// and a panel already shown follows a resize.
TEST_F(GameScreenTest, ItemEffectPanelsShowBelowTheTopBarAtEverySizeAndAfterAResize) {
    Player* dog = world->getPlayer();
    ASSERT_NE(dog, nullptr);
    auto panelFits = [&](const std::string& what) {
        eng::Node* panel = world->getEffectUILayer()->getChildByTag(GameWorld::kItemEffectUITag);
        ASSERT_NE(panel, nullptr) << what;
        eng::Node* top = game.findNode("topPanel");
        ASSERT_NE(top, nullptr);
        const float barBottom = top->convertToWorldSpace(eng::Vec2::ZERO).y;
        const eng::Vec2 low = panel->convertToWorldSpace(eng::Vec2::ZERO);
        const eng::Vec2 high = panel->convertToWorldSpace(
            eng::Vec2(panel->getContentSize().width, panel->getContentSize().height));
        EXPECT_GT(panel->getContentSize().height, 20.f) << what;
        EXPECT_LE(high.y, barBottom) << what << ": not under the top bar";
        EXPECT_GT(low.y, barBottom - 60.f) << what << ": right below it";
        EXPECT_GE(low.x, 0.f) << what;
    };
    dog->attachItemEffect(
        ItemEffectFactory::createTypicalEffect(static_cast<int>(ItemEffect::Type::TimeStop)));
    game.step(2);
    panelFits("timer at 320x480");

    const eng::Size sizes[] = {{360.f, 640.f}, {360.f, 780.f}, {720.f, 1280.f}, {640.f, 960.f}};
    for (const eng::Size& size : sizes) {
        game.platform().setFrameSize(size);
        game.step(2);
        const std::string at = std::to_string(int(size.width)) + "x" + std::to_string(int(size.height));
        panelFits("timer after a resize to " + at);
        // A panel that comes after the resize goes to the same place.
        dog->attachItemEffect(
            ItemEffectFactory::createTypicalEffect(static_cast<int>(ItemEffect::Type::Missile)));
        game.step(2);
        panelFits("missile counter at " + at);
    }
}

// One run's bests count the whole run: the stars and kills before "One more life" and after it,
// and the result's bonus stars, which reach the records at once (no revive needed).
TEST_F(GameScreenTest, OneRunsBestsCountTheWholeRevivedRunAndItsBonusStars) {
    const int dog = DogManager::instance()->getSelectedDogID();
    const int planet = PlanetManager::instance()->getSelectedPlanet();
    auto expectRecord = [&](const char* key, int value, const std::string& when) {
        EXPECT_EQ(record()->getRecordData(key), value) << key << " " << when;
        EXPECT_EQ(record()->getDogRecord(key, dog), value) << key << " of the dog " << when;
        EXPECT_EQ(record()->getPlanetRecord(key, planet), value) << key << " of the planet " << when;
    };
    game.step(30 * kSecond);  // past the bonus's 30 metres
    world->collectCoin(25);
    world->addKill();
    world->addKill();
    world->handleGameOver();
    waitForContinueOffer();
    tap("noButton");
    waitForGameOverDialog();
    const int firstStars = world->getPlayerCollectedCoins();
    const int firstKills = world->getKillCount();
    ASSERT_GE(firstStars, 25);
    expectRecord(PlayerRecord::KeyStarInOneGame, firstStars, "after the first end");
    expectRecord(PlayerRecord::KeyStarTotal, firstStars, "after the first end");

    // The bonus stars: in the totals and the run's best at once.
    ASSERT_TRUE(visible("starBtn"));
    tap("starBtn");
    game.step(2 * kSecond);
    const int withBonus = world->getPlayerCollectedCoins();
    ASSERT_GT(withBonus, firstStars) << "the bonus was granted";
    expectRecord(PlayerRecord::KeyStarInOneGame, withBonus, "after the bonus");
    expectRecord(PlayerRecord::KeyStarTotal, withBonus, "after the bonus");
    EXPECT_EQ(record()->getPlayCount(), 1);

    // One more life, then 40 stars and a kill more: the run's bests are the whole run's.
    tap("onemoreButton");
    game.step(2 * kSecond);
    ASSERT_EQ(world->getState(), GameWorld::State::Running);
    world->collectCoin(40);
    world->addKill();
    game.step(kSecond);
    world->handleGameOver();
    waitForContinueOffer();
    tap("noButton");
    // Three kills in one run may announce a dog first.
    for (int i = 0; i < 5 && findUnlockLayer(); ++i) tap("okBtn");
    waitForGameOverDialog();
    const int wholeStars = world->getPlayerCollectedCoins();
    const int wholeKills = world->getKillCount();
    ASSERT_GE(wholeStars, withBonus + 40);
    ASSERT_GE(wholeKills, firstKills + 1);
    expectRecord(PlayerRecord::KeyStarInOneGame, wholeStars, "after the revived end");
    expectRecord(PlayerRecord::KeyStarTotal, wholeStars, "after the revived end");
    expectRecord(PlayerRecord::KeyKillInOneGame, wholeKills, "after the revived end");
    expectRecord(PlayerRecord::KeyKillTotal, wholeKills, "after the revived end");
    EXPECT_EQ(record()->getPlayCount(), 1);
}

TEST(DevelopmentScreen, ARunEndedThereIsWrittenIntoTheRecordsLikeOnTheGameScreen) {
    zwtest::HeadlessGame game;
    ASSERT_TRUE(game.booted());
    QuickRunScene::loadCourse();
    QuickRunScene* host = QuickRunScene::create();
    ASSERT_NE(host, nullptr);
    eng::Director::instance().pushScene(host);
    game.step(2 * kSecond);
    GameWorld* world = GameWorld::instance();
    world->handleGameOver();
    ASSERT_TRUE(game.platform().stepUntil([&] { return host->isContinueOfferShown(); }, 3 * kSecond));
    const int metres = world->getPlayerDistance();
    host->answerContinueOffer(GameContinueOption::NotContinue);
    game.step(2);
    ASSERT_TRUE(host->isRunOver());
    UserGameData* user = GameManager::instance()->getUserData();
    EXPECT_EQ(user->getPlayCount(), 1);
    EXPECT_EQ(user->getLastScore(), metres);
    EXPECT_EQ(GameManager::instance()->getPlayerRecord()->getPlayCount(), 1);
}

TEST_F(GameScreenTest, DogsARunUnlocksAreShownInOrderBeforeTheResultAndTheirMusicStops) {
    // One run and one star short of Pepper (3 runs) and Waffles (250 stars).
    record()->setRecordData(PlayerRecord::KeyPlayCount, 2);
    record()->setRecordData(PlayerRecord::KeyStarTotal, 249);
    world->collectCoin(1);
    world->handleGameOver();
    waitForContinueOffer();
    game.audio().clearEvents();
    tap("noButton");
    game.step(10);
    std::vector<int> shown;
    for (int i = 0; i < 4 && !screen->getGameOverDialog(); ++i) {
        UnlockDogLayer* layer = findUnlockLayer();
        ASSERT_NE(layer, nullptr) << "the result waits for the unlocked dogs";
        shown.push_back(layer->getDogID());
        tap("okBtn");
        game.step(10);
    }
    EXPECT_EQ(shown, (std::vector<int>{2, 4}));
    ASSERT_NE(screen->getGameOverDialog(), nullptr);
    const auto& events = game.audio().events();
    bool played = false, stopped = false;
    for (const auto& e : events) {
        played = played || (e.kind == eng::RecordingAudio::Kind::PlayEffect && e.file == "music_unlock.mp3");
        stopped = stopped || (played && e.kind == eng::RecordingAudio::Kind::StopEffect);
    }
    EXPECT_TRUE(played);
    EXPECT_TRUE(stopped) << "the unlock music stops when the result shows";
}

// The announcements come from the layers the screen keeps: a chain of three dogs takes turns with
// two of them, and a later run's dog shows in one of those again, each as a new one would (shown,
// its own dog, zoomed in), and the result follows each chain.
TEST_F(GameScreenTest, AnnouncementsAreTheKeptLayersShownAgainAsNew) {
    auto endRunAndAnnounce = [&](std::vector<UnlockDogLayer*>& layers, std::vector<int>& dogs) {
        world->handleGameOver();
        waitForContinueOffer();
        tap("noButton");
        game.step(1);
        for (int i = 0; i < 5 && !screen->getGameOverDialog(); ++i) {
            UnlockDogLayer* layer = findUnlockLayer();
            ASSERT_NE(layer, nullptr) << "the result waits for the unlocked dogs";
            eng::Node* panel = layer->view().findOptional<eng::Node>("mainPanel");
            ASSERT_NE(panel, nullptr);
            EXPECT_TRUE(layer->isVisible());
            EXPECT_FLOAT_EQ(panel->getScale(), 1.f) << "zoomed in";
            layers.push_back(layer);
            dogs.push_back(layer->getDogID());
            tap("okBtn");
            game.step(1);
        }
        ASSERT_NE(screen->getGameOverDialog(), nullptr);
        EXPECT_EQ(findUnlockLayer(), nullptr);
    };
    // Pepper (3 runs), Noodle (a long run is not needed: its record is set) and Waffles (250 stars).
    record()->setRecordData(PlayerRecord::KeyPlayCount, 2);
    record()->setRecordData(PlayerRecord::KeyStarTotal, 249);
    record()->setRecordData(PlayerRecord::KeyBestDistance, 100000);
    world->collectCoin(1);
    std::vector<UnlockDogLayer*> layers;
    std::vector<int> dogs;
    endRunAndAnnounce(layers, dogs);
    ASSERT_GE(dogs.size(), 3u);
    EXPECT_EQ(dogs[0], 2);
    EXPECT_NE(layers[0], layers[1]) << "the next dog is shown over the last one";
    EXPECT_EQ(layers[2], layers[0]) << "and the first layer is taken again for the third";

    tap("retryButton");
    game.step(kSecond);
    const size_t firstRun = layers.size();
    record()->setRecordData(PlayerRecord::KeyStarTotal, 999999);  // the next star dogs
    endRunAndAnnounce(layers, dogs);
    ASSERT_GT(layers.size(), firstRun) << "the second run unlocks a dog too";
    EXPECT_TRUE(layers[firstRun] == layers[0] || layers[firstRun] == layers[1]) << "built again";
    EXPECT_NE(dogs[firstRun], dogs[firstRun - 1]);
}

}  // namespace
