// The autoplay plays the game through its screens: it starts the run with the main screen's play
// button, draws every line with a drag of its own through the event dispatcher, pauses once with the
// pause button and resumes with the pause dialog's, and after a run's end starts the next with the
// game-over dialog's play again. (The command-line mode: AutoplayTest.)
#include <gtest/gtest.h>

#include <string>

#include "autoplay/Autoplay.h"
#include "engine/core/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/ui/Text.h"
#include "progression/GameManager.h"
#include "progression/UserGameData.h"
#include "scenes/GameOverDialog.h"
#include "tests/support/GameScreenSupport.h"
#include "tests/support/HeadlessGame.h"
#include "world/GameMap.h"
#include "world/GameWorld.h"
#include "world/MapLine.h"
#include "world/Player.h"

namespace {

// Counts the touches that reach the game, before any other listener sees them (claims none).
struct TouchWatch {
    int autoplayTouches = 0;
    int otherTouches = 0;
    void attach() {
        auto* listener = eng::EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this](eng::Touch* touch, eng::Event*) {
            (touch->getId() == Autoplay::kTouchId ? autoplayTouches : otherTouches) += 1;
            return false;
        };
        eng::Director::instance().getEventDispatcher()->addEventListenerWithFixedPriority(listener, -1000);
    }
};

TEST(GameScreenAutoplay, StartsFromTheMainScreenDrawsEveryLineThroughTouchesAndTheRunClimbs) {
    zwtest::HeadlessGame game;
    ASSERT_TRUE(game.booted());
    GameManager::instance()->turnOffTutorial();
    TouchWatch watch;
    watch.attach();
    eng::RefPtr<Autoplay> player = Autoplay::create(AutoplayOptions::endlessPlay());
    ASSERT_NE(player, nullptr);
    GameWorld* world = GameWorld::instance();
    ASSERT_TRUE(game.platform().stepUntil([] { return zwtest::findGameScreen() != nullptr; }, 200))
        << "the play button of the main screen opens the game screen";
    GameSceneLayer* screen = zwtest::findGameScreen();
    ASSERT_NE(screen, nullptr);

    int pausedFrames = 0;
    int distanceBefore = 0;
    std::vector<float> xs;
    for (int i = 0; i < 40 * 60; ++i) {
        game.step(1);
        if (world->getState() == GameWorld::State::Pause) ++pausedFrames;
        if (i == 10 * 60) distanceBefore = world->getPlayerDistance();
        if (Player* dog = world->getPlayer(); dog && (xs.empty() || xs.back() != dog->getPositionX()))
            xs.push_back(dog->getPositionX());
    }
    const int lines = world->getLineNumberDrawn();
    EXPECT_GT(lines, 3);
    // Each line is a drag of its own; the other touches are taps (play, pause, offers, capsule button).
    EXPECT_GE(watch.autoplayTouches, lines);
    EXPECT_EQ(watch.otherTouches, 0);
    EXPECT_GT(world->getPlayerDistance(), distanceBefore) << "the run keeps climbing";
    // It left its first line, and the slopes it walked are gone from the ladder.
    EXPECT_GT(xs.size(), 3u);
    int slopes = 0;
    for (const MapLine* line : world->getMap()->getHoriLines()) slopes += line->isSlopeLine() ? 1 : 0;
    EXPECT_LE(slopes, 2);
    // One pause of a second, then the countdown before the run goes on.
    EXPECT_GE(pausedFrames, 60);
    EXPECT_LT(pausedFrames, 60 * 6);
    if (world->getState() == GameWorld::State::Running) {
        auto* distance = dynamic_cast<eng::ui::Text*>(game.findNode("distanceText"));
        ASSERT_NE(distance, nullptr);
        EXPECT_EQ(distance->getString(), std::to_string(world->getPlayerDistance()));
    }
}

TEST(GameScreenAutoplay, AnEndedRunIsFollowedByTheNextWithPlayAgain) {
    zwtest::HeadlessGame game;
    ASSERT_TRUE(game.booted());
    ASSERT_NE(zwtest::openGameScreen(game), nullptr);
    AutoplayOptions options = AutoplayOptions::endlessPlay();
    options.revive = false;  // so that the first hit ends the run
    eng::RefPtr<Autoplay> player = Autoplay::create(options);
    ASSERT_NE(player, nullptr);
    GameWorld* world = GameWorld::instance();
    ASSERT_TRUE(game.platform().stepUntil([&] { return player->getSummaries().size() >= 2; }, 60 * 60 * 10));
    EXPECT_FALSE(eng::Director::instance().isEnding());
    EXPECT_EQ(player->getSummaries()[1].seed, player->getSummaries()[0].seed + 1);
    game.step(30);
    GameSceneLayer* screen = zwtest::findGameScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getGameOverDialog(), nullptr);
    EXPECT_NE(world->getState(), GameWorld::State::Idle);
    EXPECT_EQ(GameManager::instance()->getUserData()->getPlayCount(), 2) << "each ended run counts once";
}

}  // namespace
