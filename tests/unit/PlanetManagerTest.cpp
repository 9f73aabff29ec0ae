// Planets: the catalogue form, open states in the store, planet 1 always open, and planets opening
// once their dog team is complete (reported once).
#include <gtest/gtest.h>

#include "progression/DogManager.h"
#include "progression/GameManager.h"
#include "progression/PlanetManager.h"
#include "progression/PlayerRecord.h"
#include "tests/support/ProgressionTestEnv.h"

namespace {

// Tests the planet singleton on top of a started game, checking each change both through the
// manager and in the key-value store behind it. State enters by manager calls, or by writing store
// keys and then calling loadGameData, since the manager does not see direct writes until it loads.
// The test catalogue has three planets, of which planet 2 needs dogs 4, 5 and 6 and planet 3 has
// no team. The last test does without the fixture in order to start from an empty catalogue.
class PlanetManagerTest : public ::testing::Test {
protected:
    // Fetches the instance at each use, so no test keeps a pointer to it across mGame.restart().
    PlanetManager* planets() { return PlanetManager::instance(); }
    zwtest::StartedGame mGame;
};

TEST_F(PlanetManagerTest, FirstStartOpensOnlyPlanetOne) {
    EXPECT_EQ(planets()->getPlanetList(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(planets()->getSelectedPlanet(), 1);
    EXPECT_TRUE(planets()->isPlanetUnLocked(1));
    EXPECT_FALSE(planets()->isPlanetUnLocked(2));
    EXPECT_FALSE(planets()->isPlanetUnLocked(3));
    EXPECT_FALSE(planets()->isPlanetUnLocked(99));
    EXPECT_EQ(planets()->getPlanetName(2), "Dune");
    // An unknown id gets a fixed fallback name, not an empty one, while its lock state above reads
    // as closed.
    EXPECT_EQ(planets()->getPlanetName(99), "Earth");
    EXPECT_EQ(planets()->infoGameData(),
              "Game Information:\nSelected Planet: 1\nplanet 1: unlocked=1\nplanet 2: unlocked=0\nplanet 3: "
              "unlocked=0\n");
}

TEST_F(PlanetManagerTest, CatalogueMembers) {
    PlanetData* meadow = planets()->getPlanetData(1);
    ASSERT_NE(meadow, nullptr);
    EXPECT_EQ(meadow->getmUnlockStatement(), "Open from the start");
    EXPECT_EQ(meadow->getSecondBg(), "bg_meadow_2.png");
    EXPECT_EQ(meadow->toString(), "planetID=1 name=Meadow statement=Open from the start dog=1,2,3");
    PlanetData* empty = planets()->getPlanetData(3);
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->getDogList().empty());
    EXPECT_EQ(empty->getFirstBg(), "bg_void.png");
    EXPECT_EQ(empty->getSecondBg(), "bg_void.png");  // falls back to the first background
    EXPECT_EQ(empty->getmUnlockStatement(), "");

    struct Case {
        const char* name;
        bool ok;
        int id;
    };
    // The prefix must match exactly, including case, and at least one digit must follow. Leading
    // zeros are dropped and text after the digits is ignored, so planet_07b gives 7. A number too
    // large for an int is refused, not wrapped.
    const Case cases[] = {{"planet_01", true, 1}, {"planet_1", true, 1},   {"planet_123", true, 123},
                          {"planet_", false, 0},  {"planet01", false, 0},  {"Planet_01", false, 0},
                          {"planet_x", false, 0}, {"planet_07b", true, 7}, {"planet_99999999999", false, 0}};
    for (const Case& c : cases) {
        int id = 0;
        EXPECT_EQ(PlanetManager::parsePlanetMemberName(c.name, id), c.ok) << c.name;
        // The id is compared only after a successful parse; its value after a failure is left open
        // here.
        if (c.ok) {
            EXPECT_EQ(id, c.id) << c.name;
        }
    }
    // A planet made in code has the class's initial values.
    eng::RefPtr<PlanetData> blank = PlanetData::create();
    EXPECT_EQ(blank->getPlanetID(), -1);
    EXPECT_EQ(blank->getName(), "Star");
    EXPECT_EQ(blank->getmUnlockStatement(), "Get team to unlock");
}

TEST_F(PlanetManagerTest, StoredOpenFlagsReadAsOpenWhenNotZero) {
    mGame.store().setIntegerForKey("planet_unlock_2", 2);
    mGame.store().setIntegerForKey("planet_unlock_3", 0);
    mGame.store().setIntegerForKey("planet_unlock_1", 0);  // planet 1 is open whatever is stored
    mGame.store().setIntegerForKey("planet_selected", 3);
    // The fixture's game has already started, so the values written above count only after this
    // load.
    planets()->loadGameData();
    EXPECT_TRUE(planets()->isPlanetUnLocked(2));
    EXPECT_FALSE(planets()->isPlanetUnLocked(3));
    EXPECT_TRUE(planets()->isPlanetUnLocked(1));
    EXPECT_EQ(planets()->getSelectedPlanet(), 3);
}

TEST_F(PlanetManagerTest, PlanetOneCannotBeClosed) {
    planets()->setPlanetLockStatus(1, false);
    EXPECT_TRUE(planets()->isPlanetUnLocked(1));
    // The refusal comes before any write: no key for planet 1 appears in the store.
    EXPECT_FALSE(mGame.store().hasKey("planet_unlock_1"));
    planets()->lockAllPlanet();
    EXPECT_TRUE(planets()->isPlanetUnLocked(1));
    planets()->unlockAllPlanet();
    EXPECT_TRUE(planets()->isPlanetUnLocked(3));
    // The default of -1 tells a missing key from a stored 0, which the closing check below depends
    // on.
    EXPECT_EQ(mGame.store().getIntegerForKey("planet_unlock_3", -1), 1);
    planets()->lockAllPlanet();
    EXPECT_FALSE(planets()->isPlanetUnLocked(3));
    EXPECT_EQ(mGame.store().getIntegerForKey("planet_unlock_3", -1), 0);
}

TEST_F(PlanetManagerTest, APlanetOpensOnceItsTeamIsCompleteAndIsReportedOnce) {
    // Planet 3 has no team: it is ready at once.
    EXPECT_EQ(planets()->getNewUnlockedPlanets(), (std::vector<int>{3}));
    // Asking is not a plain query: the first call opened planet 3 and stored that, so nothing is
    // new the second time.
    EXPECT_TRUE(planets()->getNewUnlockedPlanets().empty());
    EXPECT_EQ(mGame.store().getIntegerForKey("planet_unlock_3", -1), 1);

    DogManager* dogs = DogManager::instance();
    dogs->unlock(4);
    dogs->unlock(5);
    dogs->setReadyToUnlock(6);  // ready is not unlocked: the team is not complete
    // Only dogs 4 and 5 count; the team of planet 2 also needs dog 6.
    EXPECT_EQ(planets()->getUnlockedDogs(2), 2);
    EXPECT_FALSE(planets()->isPlanetReadyToUnlock(2));
    EXPECT_TRUE(planets()->getNewUnlockedPlanets().empty());
    dogs->unlock(6);
    // Readiness is asked first, because the call after it opens the planet.
    EXPECT_TRUE(planets()->isPlanetReadyToUnlock(2));
    EXPECT_EQ(planets()->getNewUnlockedPlanets(), (std::vector<int>{2}));
    EXPECT_TRUE(planets()->getNewUnlockedPlanets().empty());
    // An unknown planet is not ready, in contrast to planet 3, whose existing but empty team
    // counts as complete.
    EXPECT_FALSE(planets()->isPlanetReadyToUnlock(99));

    // Open states survive a relaunch.
    mGame.restart();
    // The restarted game knows the open planets only from the store, so reporting them must also
    // have saved them.
    EXPECT_TRUE(planets()->isPlanetUnLocked(2));
    EXPECT_TRUE(planets()->isPlanetUnLocked(3));
    EXPECT_TRUE(planets()->getNewUnlockedPlanets().empty());
}

TEST_F(PlanetManagerTest, SelectionDogLookupAndBestDistance) {
    planets()->selectPlanet(2);
    EXPECT_EQ(mGame.store().getIntegerForKey("planet_selected", -1), 2);
    EXPECT_EQ(planets()->getPlanetWithDog(5), 2);
    zwtest::LogCapture log;
    // Dog 7 is in no team: the lookup returns -1 and logs the id padded to two digits.
    EXPECT_EQ(planets()->getPlanetWithDog(7), -1);
    EXPECT_TRUE(log.contains("cannot find planet with dog07!"));
    // The manager keeps no distances itself; getBestDistance reads this per-planet entry of the
    // player record, and gives 0 where there is none.
    GameManager::instance()->getPlayerRecord()->setPlanetRecord("bestDistance", 2, 4200);
    EXPECT_EQ(planets()->getBestDistance(2), 4200);
    EXPECT_EQ(planets()->getBestDistance(3), 0);
}

TEST_F(PlanetManagerTest, WithoutAStoreNothingOpensAndNothingIsAnnounced) {
    mGame.store().close();
    zwtest::LogCapture log;
    planets()->setPlanetLockStatus(2, true);
    EXPECT_TRUE(log.contains("PlanetManager.setPlanetLockStatus: userDefault not available"));
    // An opening that cannot be stored is not kept in memory either.
    EXPECT_FALSE(planets()->isPlanetUnLocked(2));
    // Planet 3 is ready, and with a store the first call reports it; without one it stays closed
    // and unreported.
    EXPECT_TRUE(planets()->getNewUnlockedPlanets().empty());
    planets()->selectPlanet(3);
    EXPECT_TRUE(log.contains("setSelectedPlanet: userDefault not available"));
    // Selection behaves differently from opening: it changes in memory even though saving it
    // failed.
    EXPECT_EQ(planets()->getSelectedPlanet(), 3);
    planets()->loadGameData();
    EXPECT_TRUE(log.contains("PlanetManager.load: userDefault not available"));
}

TEST(PlanetCatalogueTest, MalformedCataloguesLoadNothing) {
    // Only a data directory is set up, with no started game, so the manager begins without a
    // catalogue.
    zwtest::DataDir dir;
    PlanetManager* planets = PlanetManager::instance();
    // Each turn checks what the previous text left behind and then loads its own, so the check
    // after the loop covers the last one. A failure message therefore shows the text about to be
    // loaded.
    for (const char* text : {"", "[]", "{\"planet_01\": 5}", "{\"moon\": {}}", "{"}) {
        EXPECT_TRUE(planets->getPlanetList().empty()) << text;
        planets->loadDataFromText(text);
    }
    EXPECT_TRUE(planets->getPlanetList().empty());
    EXPECT_EQ(planets->getPlanetName(1), "Earth");
    // Planet 1 counts as open even when no catalogue has defined it.
    EXPECT_TRUE(planets->isPlanetUnLocked(1));
    // No fixture cleans up here, and the singleton would otherwise live on into later tests.
    PlanetManager::destroyInstance();
}

}  // namespace
