// The development screen's self-playing runs (`QuickRunScene::create(true)`, `--quick-run-autoplay`,
// `--quick-run-effect`) are played by the Autoplay class: every line comes from a drag it sent
// through the event dispatcher, the run climbs, the pause is played once, and runs follow one
// another without ending the process. (The command-line mode: RunTest's QuickRunHost cases.)
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/nodes/Label.h"
#include "scenes/Autoplay.h"
#include "scenes/QuickRunScene.h"
#include "tests/support/HeadlessGame.h"
#include "world/GameWorld.h"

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

TEST(QuickRunAutoplay, TheScreensAutoplayDrawsEveryLineThroughTouchesAndTheRunClimbs) {
    zwtest::HeadlessGame game;
    ASSERT_TRUE(game.booted());
    QuickRunScene::loadCourse();
    QuickRunScene* host = QuickRunScene::create(true);
    ASSERT_NE(host, nullptr);
    const Autoplay* player = host->getAutoplay();
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->getOptions().endless);
    EXPECT_TRUE(player->getOptions().revive);
    TouchWatch watch;
    watch.attach();
    eng::Director::instance().replaceScene(host);
    GameWorld* world = GameWorld::instance();

    int pausedFrames = 0;
    int distanceBefore = 0;
    for (int i = 0; i < 40 * 60; ++i) {
        game.step(1);
        if (world->getState() == GameWorld::State::Pause) ++pausedFrames;
        if (i == 10 * 60) distanceBefore = world->getPlayerDistance();
    }
    const int lines = world->getLineNumberDrawn();
    EXPECT_GT(lines, 3);
    // Each line is a drag of its own; the other touches are taps (pause, offers, capsule button).
    EXPECT_GE(watch.autoplayTouches, lines);
    EXPECT_EQ(watch.otherTouches, 0);
    EXPECT_GT(world->getPlayerDistance(), distanceBefore) << "the run keeps climbing";
    // One pause of a second, then the countdown before the run goes on.
    EXPECT_GE(pausedFrames, 60);
    EXPECT_LT(pausedFrames, 60 * 6);
    EXPECT_EQ(host->getDistanceLabel()->getString(),
              "Distance: " + std::to_string(world->getPlayerDistance()) + " m");
}

TEST(QuickRunAutoplay, AnEndedRunIsFollowedByTheNextOnTheSameScreen) {
    zwtest::HeadlessGame game;
    ASSERT_TRUE(game.booted());
    QuickRunScene::loadCourse();
    QuickRunScene* host = QuickRunScene::create(false);
    ASSERT_NE(host, nullptr);
    AutoplayOptions options = AutoplayOptions::forDevelopmentScreen();
    options.revive = false;  // so that the first hit ends the run
    Autoplay* player = host->startAutoplay(options);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(host->startAutoplay(options), player) << "one autoplay per screen";
    eng::Director::instance().replaceScene(host);
    GameWorld* world = GameWorld::instance();
    ASSERT_TRUE(game.platform().stepUntil([&] { return player->getSummaries().size() >= 2; }, 60 * 60 * 10));
    EXPECT_FALSE(eng::Director::instance().isEnding());
    EXPECT_EQ(player->getSummaries()[1].seed, player->getSummaries()[0].seed + 1);
    game.step(30);
    EXPECT_FALSE(host->isRunOver());
    EXPECT_NE(world->getState(), GameWorld::State::None);
}

}  // namespace
