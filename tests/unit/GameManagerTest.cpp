// The game manager: set-up order, revive price, tutorial flag, debug switches and version text.
#include <gtest/gtest.h>

#include "progression/DogManager.h"
#include "progression/GameManager.h"
#include "progression/PlanetManager.h"
#include "progression/PlayerGameResult.h"
#include "progression/PlayerRecord.h"
#include "progression/SuitManager.h"
#include "progression/UserGameData.h"
#include "services/AppHelper.h"
#include "tests/support/ProgressionTestEnv.h"

namespace {

// Gives the index of the earliest captured line that contains the text, so two indexes can be
// compared to tell which message was logged first. With no match it gives npos.
size_t firstLine(const zwtest::LogCapture& log, const std::string& text) {
    for (size_t i = 0; i < log.lines().size(); ++i)
        if (log.lines()[i].find(text) != std::string::npos) return i;
    return std::string::npos;
}

TEST(GameManagerTest, SetupLoadsEverythingInOrder) {
    zwtest::DataDir dir;
    // The store is filled before setup() runs, since the checks below expect these saved values to
    // have been loaded by it. Dog 2 gets an unlock entry as well as being the selected one.
    dir.store().setIntegerForKey(UserGameData::kKeySelectedDog, 2);
    dir.store().setStringForKey(DogManager::kKeyUnlockDog,
                                "dogID=1 unlockStatus=2\ndogID=2 unlockStatus=2\n");
    dir.store().setIntegerForKey(UserGameData::kKeyTotalCoin, 77);
    zwtest::LogCapture log;
    GameManager* game = GameManager::instance();
    game->setup();
    const size_t mastery = firstLine(log, "mastery json content");
    const size_t suit = firstLine(log, "suit json content");
    const size_t dogs = firstLine(log, "Dog Count: 6");
    // npos is the largest size_t, so a missing "Dog Count" line would still pass the EXPECT_LT
    // checks below. Each index is therefore asserted to be real before the order is compared.
    ASSERT_NE(mastery, std::string::npos);
    ASSERT_NE(suit, std::string::npos);
    ASSERT_NE(dogs, std::string::npos);
    EXPECT_LT(mastery, suit);
    EXPECT_LT(suit, dogs);
    EXPECT_EQ(game->getUserData()->getTotalCoin(), 77);
    EXPECT_TRUE(game->getPlayerRecord()->isReady());
    // The saved dog was selected after the suits were loaded, and its suit handed on.
    EXPECT_EQ(DogManager::instance()->getSelectedDogID(), 2);
    EXPECT_EQ(game->getSuitManager()->getSelectedSuit(), 2);
    EXPECT_EQ(game->getSuitManager()->getSelectedSuitLevel(), 3);
    EXPECT_EQ(PlanetManager::instance()->getPlanetList().size(), 3u);
    GameManager::destroyInstance();
    Analytics::destroyInstance();
}

TEST(GameManagerTest, RevivePriceRisesTo1200AndResetsPerRun) {
    zwtest::DataDir dir;
    GameManager* game = GameManager::instance();
    game->resetReviveData();
    std::vector<int> prices;
    // The price is read before each increase: 300 with no revives, then 600, 900 and 1200 after
    // one, two and three. The fifth read, after four increases, shows the price holding at 1200,
    // while the count still goes on to 5.
    for (int i = 0; i < 5; ++i) {
        prices.push_back(game->getReviveCost());
        game->increaseRevive();
    }
    EXPECT_EQ(prices, (std::vector<int>{300, 600, 900, 1200, 1200}));
    EXPECT_EQ(game->getReviveCount(), 5);
    game->resetReviveData();
    EXPECT_EQ(game->getReviveCost(), 300);
    EXPECT_EQ(game->getReviveCount(), 0);
    // The price can also be raised and reset through its own pair of calls; one raise followed by
    // a reset must land back on 300.
    game->increaseReviveCost();
    game->resetReviveCost();
    EXPECT_EQ(game->getReviveCost(), 300);
    GameManager::destroyInstance();
}

TEST(GameManagerTest, TutorialFlagDebugSwitchesAndVersion) {
    zwtest::StartedGame started;
    GameManager* game = GameManager::instance();
    EXPECT_TRUE(game->shouldShowTutorial());
    game->turnOffTutorial();
    EXPECT_FALSE(game->shouldShowTutorial());
    // The fallback of -1 is neither of the two stored values, so a flag that changed only in
    // memory and never reached the store would fail here.
    EXPECT_EQ(started.store().getIntegerForKey(UserGameData::kKeyTutorialPlayed, -1), 1);
    game->resetTutorial();
    EXPECT_TRUE(game->shouldShowTutorial());
    EXPECT_EQ(started.store().getIntegerForKey(UserGameData::kKeyTutorialPlayed, -1), 0);

    // A switch that has not been set reads as 0.
    EXPECT_EQ(game->getDebugProperty("noBackground"), 0);
    EXPECT_FALSE(game->shouldHideBackground());
    game->setDebugProperty("noBackground", 1);
    EXPECT_TRUE(game->shouldHideBackground());
    // Only the value 1 hides the background; 2 is non-zero but must count as off, so a plain truth
    // test would break this.
    game->setDebugProperty("noBackground", 2);
    EXPECT_FALSE(game->shouldHideBackground());
    // -1 stands for no debug map, both before one is set and after the reset.
    EXPECT_EQ(game->getDebugMap(), -1);
    game->setDebugMap(12);
    EXPECT_EQ(game->getDebugMap(), 12);
    game->resetDebugMap();
    EXPECT_EQ(game->getDebugMap(), -1);

    EXPECT_EQ(GameManager::formatVersionString("2.0", 7), "2.0 b7");
    // The expected text is built from AppHelper's current values, so a new version or build number
    // needs no change here.
    EXPECT_EQ(game->getVersionString(),
              AppHelper::getVersionString() + " b" + std::to_string(AppHelper::getBuildNumber()));
    EXPECT_EQ(GameManager::getShareMessage(1234), "I have travelled 1234 metres in #orbipup! #funnydog #dog");
    EXPECT_FALSE(game->isDebugMode());
    EXPECT_FALSE(game->shouldGenerateEndPointStar());
}

TEST(GameManagerTest, RunResultsReachThePlayerRecord) {
    zwtest::StartedGame started;
    GameManager* game = GameManager::instance();
    eng::RefPtr<PlayerGameResult> result = PlayerGameResult::create();
    result->setDogPlayed(1);
    result->setPlanetPlayed(1);
    result->setDistance(640);
    result->setStarCollected(12);
    game->updatePlayerRecord(result);
    EXPECT_EQ(game->getPlayerRecord()->getPlanetRecord("bestDistance", 1), 640);
    // The newline is part of the search so that the whole number must match: "starTotal=120" would
    // not pass for 12.
    EXPECT_NE(game->infoPlayerRecord().find("starTotal=12\n"), std::string::npos);
    game->clearPlayerRecord();
    EXPECT_EQ(game->getPlayerRecord()->getPlayCount(), 0);
    // Clearing stores an empty JSON object. The fallback is an empty string, so a key that was
    // merely removed would not pass.
    EXPECT_EQ(started.store().getStringForKey(PlayerRecord::kDataKey, ""), "{}");
}

}  // namespace
