// Dogs: the catalogue and its defaults, unlock states and their stored lines, unlocking by record
// conditions, the progress walk, unlock texts, the new dog list and the suggestion cadence.
#include <gtest/gtest.h>

#include "progression/DogManager.h"
#include "progression/GameManager.h"
#include "progression/PlayerRecord.h"
#include "progression/SuitManager.h"
#include "progression/UserGameData.h"
#include "tests/support/ProgressionTestEnv.h"
#include "tests/support/SqlHelper.h"

namespace {

// Drives the dog manager of a freshly started game and checks its answers together with the text
// it leaves in the store. A test sets figures in the player record or writes stored lines, calls
// the manager, then compares the statuses in memory with the stored keys. The manager works from
// memory, so text written straight to the store counts after a load call or a restart. Selecting a
// dog reaches further, into the user data and the suit manager, and buying one changes the star
// balance as well.
class DogManagerTest : public ::testing::Test {
protected:
    DogManager* dogs() { return DogManager::instance(); }
    PlayerRecord* record() { return GameManager::instance()->getPlayerRecord(); }
    // The fallback text tells a key that was never written from one that holds an empty string,
    // which resetAllDog() leaves behind for the new dog list.
    std::string stored(const char* key) { return mGame.store().getStringForKey(key, "<absent>"); }

    zwtest::StartedGame mGame;
};

TEST_F(DogManagerTest, FirstStartHasOnlyTheFirstDogAndNothingStored) {
    EXPECT_EQ(dogs()->getTotalDogCount(), 6);
    EXPECT_EQ(dogs()->getUnlockStatus(1), DogManager::DogUnlocked);
    for (int dogID = 2; dogID <= 6; ++dogID) EXPECT_TRUE(dogs()->isLocked(dogID)) << dogID;
    EXPECT_FALSE(dogs()->hasNewDog());
    EXPECT_EQ(dogs()->getLastSuggest(), -1);
    EXPECT_EQ(dogs()->getSelectedDogID(), 1);
    EXPECT_EQ(dogs()->getSelectedDogAnimeID(), 11);
    EXPECT_EQ(dogs()->getTotalUnlockedDog(), 1);
    EXPECT_EQ(stored(DogManager::kKeyUnlockDog), "<absent>");
    // The start-up selection handed dog 1's suit (101: suit 1, level 1) to the suit manager.
    SuitManager* suits = GameManager::instance()->getSuitManager();
    EXPECT_EQ(suits->getSelectedSuit(), 1);
    EXPECT_EQ(suits->getSelectedSuitLevel(), 1);
}

TEST_F(DogManagerTest, CatalogueMembersAndDefaults) {
    DogData* bolt = dogs()->getDogData(2);
    ASSERT_NE(bolt, nullptr);
    EXPECT_EQ(bolt->getSuitID(), 2);
    EXPECT_EQ(bolt->getSuitLevel(), 3);
    EXPECT_EQ(bolt->getPrice(), 500);
    EXPECT_EQ(bolt->getMasteryLevel(1), 5);
    EXPECT_EQ(bolt->getMasteryLevel(3), 1);                   // absent
    EXPECT_EQ(dogs()->getDogData(1)->getMasteryLevel(3), 1);  // stored as 0
    DogData* fuzz = dogs()->getDogData(6);
    ASSERT_NE(fuzz, nullptr);
    EXPECT_EQ(fuzz->getInfo(), "todo: dog info");
    EXPECT_EQ(fuzz->getUnlockInfo(), "todo: unlock info");
    EXPECT_EQ(fuzz->getIcon(), -1);
    EXPECT_EQ(fuzz->getAnimeID(), -1);
    EXPECT_EQ(fuzz->getPrice(), 0);
    EXPECT_EQ(fuzz->getSuit(), 0);
    EXPECT_TRUE(fuzz->getUnlockCondList().empty());
    EXPECT_EQ(dogs()->getDogData(99), nullptr);
    EXPECT_EQ(dogs()->getDogName(0), "");
    EXPECT_EQ(dogs()->getDogName(99), "");
    EXPECT_EQ(dogs()->getDogName(3), "Comet");
    EXPECT_EQ(
        bolt->toString(),
        "dogID=2 name=Bolt icon=2 animeID=12 price=500 suit=2/3 mastery1=5 mastery2=2 mastery4=1 info=Fast "
        "unlockInfo=Reach #v m and #v stars\n bestDistance: 1000\n starTotal: 50\n");
    // A freshly made dog has the class's own initial values.
    eng::RefPtr<DogData> blank = DogData::create();
    // These differ from the -1 and 0 that dog 6 got above, so the loader must set its own defaults
    // for members the catalogue leaves out.
    EXPECT_EQ(blank->getIcon(), 1);
    EXPECT_EQ(blank->getPrice(), 100000);
}

TEST_F(DogManagerTest, RecordConditionsUnlockInKeyOrderAndAreReportedOnce) {
    record()->setRecordData("bestDistance", 1200);
    record()->setRecordData("starTotal", 40);
    zwtest::LogCapture log;
    const std::vector<int> first = dogs()->getNewUnlockedDogs();
    EXPECT_TRUE(log.contains("DogManager::getNewUnlockedDogs:playerRecord bestDistance:1200,totalStar:40"));
    // Dogs 3 and 6 have no conditions; dog 2 fails "starTotal".
    EXPECT_EQ(first, (std::vector<int>{3, 6}));
    EXPECT_TRUE(dogs()->isLocked(2));
    EXPECT_EQ(dogs()->getNewDogList(), (std::vector<int>{3, 6}));
    EXPECT_TRUE(dogs()->getNewUnlockedDogs().empty());

    record()->setRecordData("starTotal", 50);
    EXPECT_EQ(dogs()->getNewUnlockedDogs(), (std::vector<int>{2}));
    // Locked dogs get a line too: 0 is locked and 2 is unlocked, while 1 stands for ready to
    // unlock.
    EXPECT_EQ(
        stored(DogManager::kKeyUnlockDog),
        "dogID=1 unlockStatus=2\ndogID=2 unlockStatus=2\ndogID=3 unlockStatus=2\ndogID=4 unlockStatus=0\n"
        "dogID=5 unlockStatus=0\ndogID=6 unlockStatus=2\n");
    // The new dogs stand in the order they were unlocked, not by ID, so dog 2 comes last.
    EXPECT_EQ(stored(DogManager::kKeyNewDog), "dogID=3\ndogID=6\ndogID=2\n");

    // Per-planet and per-dog conditions read the suffixed records.
    record()->setRecordData("starTotal_dog002", 20);
    EXPECT_EQ(dogs()->getNewUnlockedDogs(), (std::vector<int>{5}));
}

TEST_F(DogManagerTest, UnlockProgressWalksConditionsInKeyOrder) {
    struct Case {
        int best, stars, current, target;
    };
    // Dog 2 needs a distance of 1000 and 50 stars. The first unmet condition is reported: with 900
    // it's the distance, with 1200 and 40 it's the stars. Once both are met the last one stays, so
    // 60 of 50 is possible and a caller can't assume that current is at most target.
    const Case cases[] = {{900, 10, 900, 1000}, {1200, 40, 40, 50}, {1200, 60, 60, 50}};
    for (const Case& c : cases) {
        record()->setRecordData("bestDistance", c.best);
        record()->setRecordData("starTotal", c.stars);
        int current = -1, target = -1;
        dogs()->getUnlockProgress(2, current, target);
        EXPECT_EQ(current, c.current) << c.best << "/" << c.stars;
        EXPECT_EQ(target, c.target);
    }
    int current = -1, target = -1;
    dogs()->getUnlockProgress(3, current, target);  // no conditions
    // Without conditions the answer is a full 1 of 1; an unknown dog gives 0 of 100, which reads
    // as no progress and avoids a zero target.
    EXPECT_EQ(current, 1);
    EXPECT_EQ(target, 1);
    dogs()->getUnlockProgress(42, current, target);  // unknown dog
    EXPECT_EQ(current, 0);
    EXPECT_EQ(target, 100);
}

TEST_F(DogManagerTest, ReadyToUnlockIsNeitherLockedNorAutoUnlocked) {
    dogs()->setReadyToUnlock(2);
    // Both figures are well past dog 2's 1000 and 50, so its status alone keeps it off the
    // unlocked list below.
    record()->setRecordData("bestDistance", 5000);
    record()->setRecordData("starTotal", 500);
    EXPECT_FALSE(dogs()->isLocked(2));
    EXPECT_TRUE(dogs()->isDogMatchSearchType(2, DogManager::SearchUnlocked));
    EXPECT_FALSE(dogs()->isDogMatchSearchType(2, DogManager::SearchLocked));
    const auto unlocked = dogs()->getNewUnlockedDogs();
    EXPECT_EQ(std::count(unlocked.begin(), unlocked.end(), 2), 0);
    EXPECT_EQ(dogs()->getUnlockStatus(2), DogManager::DogReadyToUnlock);
    EXPECT_NE(dogs()->getSuggestedDogID(), 2);
}

TEST_F(DogManagerTest, TeamOrderAndSuggestedDog) {
    EXPECT_EQ(dogs()->getDogListOrderByTeam(DogManager::SearchAll), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(dogs()->getDogListOrderByTeam(DogManager::SearchUnlocked), (std::vector<int>{1}));
    // The suggestion is the first dog in team order that's still locked, and 0 when none is left.
    EXPECT_EQ(dogs()->getSuggestedDogID(), 2);
    dogs()->unlock(2);
    EXPECT_EQ(dogs()->getSuggestedDogID(), 3);
    dogs()->unlockAllDog();
    EXPECT_EQ(dogs()->getSuggestedDogID(), 0);
    EXPECT_EQ(dogs()->getTotalUnlockedDog(), 6);
    EXPECT_FALSE(dogs()->shouldShowSuggestion(100));  // nothing left to suggest
    dogs()->resetAllDog();
    EXPECT_EQ(dogs()->getTotalUnlockedDog(), 1);
    EXPECT_FALSE(dogs()->hasNewDog());
    EXPECT_EQ(stored(DogManager::kKeyNewDog), "");
}

TEST_F(DogManagerTest, SuggestionComesAfterTenRunsThenEveryEight) {
    struct Step {
        int playCount;
        bool expected;
    };
    // The steps must run in this order, because a call that returns true stores its count as the
    // last suggestion. The first comes at 10; later ones wait for eight more runs, so 10 + 8 = 18
    // and 18 + 8 = 26, while 17 and 25 are one too early.
    const Step steps[] = {{0, false},  {9, false}, {10, true},  {11, false},
                          {17, false}, {18, true}, {25, false}, {26, true}};
    for (const Step& step : steps) {
        EXPECT_EQ(dogs()->shouldShowSuggestion(step.playCount), step.expected) << step.playCount;
    }
    EXPECT_EQ(dogs()->getLastSuggest(), 26);
    EXPECT_EQ(mGame.store().getIntegerForKey(DogManager::kKeyLastSuggest, 0), 26);
    dogs()->resetSuggestRecord();
    EXPECT_EQ(mGame.store().getIntegerForKey(DogManager::kKeyLastSuggest, 0), -1);
    // The reset brings back the ten-run threshold. Counting eight from -1 would give 7 and let 9
    // through.
    EXPECT_FALSE(dogs()->shouldShowSuggestion(9));
    EXPECT_TRUE(dogs()->shouldShowSuggestion(10));
    // The no-argument form counts the player record's runs.
    dogs()->resetSuggestRecord();
    record()->setRecordData("playCount", 10);
    EXPECT_TRUE(dogs()->shouldShowSuggestion());
}

TEST_F(DogManagerTest, NewDogListRemovesFirstOccurrenceOnly) {
    mGame.store().setStringForKey(DogManager::kKeyNewDog, "dogID=3\ndogID=5\ndogID=3\n");
    dogs()->loadNewDogList();
    EXPECT_TRUE(dogs()->isNewDog(3));
    dogs()->removeNewDog(3);
    // The list 3, 5, 3 loses its front entry, so dog 3 still counts as new until it's removed
    // again.
    EXPECT_EQ(dogs()->getNewDogList(), (std::vector<int>{5, 3}));
    EXPECT_EQ(stored(DogManager::kKeyNewDog), "dogID=5\ndogID=3\n");
    dogs()->removeNewDog(9);  // not there: nothing changes
    EXPECT_EQ(dogs()->getNewDogList(), (std::vector<int>{5, 3}));
}

TEST_F(DogManagerTest, UnlockTextsReplaceOnlyTheFirstPlaceholders) {
    // The number fills #v, and the two IDs after it stand for #planet and #dog. A placeholder is
    // replaced once, and an ID of 0 leaves its placeholder in the text.
    EXPECT_EQ(dogs()->getUnlockInfo("#v and #v", 7, 0, 0), "7 and #v");
    EXPECT_EQ(dogs()->getUnlockInfo("#planet #planet #dog", 1, 2, 3), "Dune #planet Comet");
    EXPECT_EQ(dogs()->getUnlockInfo("#planet #dog", 1, 0, 0), "#planet #dog");
    EXPECT_EQ(dogs()->getUnlockInfo("on #planet", 1, 9, 0), "on Earth");  // unknown planet
    // The message uses the last condition in key order.
    EXPECT_EQ(dogs()->getUnlockMessage(dogs()->getDogData(2)), "Reach 50 m and #v stars");
    EXPECT_EQ(dogs()->getUnlockMessage(dogs()->getDogData(4)), "Run 3000 m on Dune");
    EXPECT_EQ(dogs()->getUnlockMessage(dogs()->getDogData(5)), "Collect 20 stars with Bolt");
    EXPECT_EQ(dogs()->getUnlockMessage(dogs()->getDogData(3)), "");
    EXPECT_EQ(dogs()->getUnlockMessage(nullptr), "");
}

TEST_F(DogManagerTest, ParseUnlockCondition) {
    struct Case {
        const char* key;
        int planet, dog;
    };
    // The part after the underscore names a planet or a dog and gives its ID in three digits, so
    // planet002 is 2 and planet1234 stops at 123. Where neither word or no number follows, both
    // IDs are 0.
    const Case cases[] = {
        {"bestDistance", 0, 0},
        {"bestDistance_planet002", 2, 0},
        {"starTotal_dog012", 0, 12},
        {"starTotal_dogxyz", 0, 0},
        {"a_b_c", 0, 0},
        {"killTotal_planet1234", 123, 0},
        {"_dog005", 0, 5},
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        int planet = -1, dog = -1;
        DogManager::parseUnlockCond(c.key, planet, dog);
        EXPECT_EQ(planet, c.planet) << c.key;
        EXPECT_EQ(dog, c.dog) << c.key;
    }
}

TEST_F(DogManagerTest, SelectingADogStoresItAndHandsItsSuitOn) {
    zwtest::LogCapture log;
    dogs()->selectDog(77, true);
    EXPECT_TRUE(log.contains("DogManager.selectDog: dogData is null. dogID=77"));
    EXPECT_EQ(dogs()->getSelectedDogID(), 1);
    dogs()->selectDog(2, true);
    EXPECT_EQ(GameManager::instance()->getUserData()->getSelectedDog(), 2);
    EXPECT_EQ(mGame.store().getIntegerForKey(UserGameData::kKeySelectedDog, 0), 2);
    EXPECT_EQ(GameManager::instance()->getSuitManager()->getSelectedSuit(), 2);
    EXPECT_EQ(GameManager::instance()->getSuitManager()->getSelectedSuitLevel(), 3);
    // With false the choice isn't written, so the store still names dog 2.
    dogs()->selectDog(3, false);  // not stored
    EXPECT_EQ(mGame.store().getIntegerForKey(UserGameData::kKeySelectedDog, 0), 2);
}

TEST_F(DogManagerTest, StoredStatesSurviveARelaunch) {
    // unlock() also puts the dog on the new list, while setReadyToUnlock() doesn't; that's why the
    // list below holds 5 alone.
    dogs()->unlock(5);
    dogs()->setReadyToUnlock(4);
    dogs()->updateSuggestRecord(12);
    dogs()->selectDog(5, true);
    mGame.restart();
    EXPECT_EQ(dogs()->getUnlockStatus(5), DogManager::DogUnlocked);
    EXPECT_EQ(dogs()->getUnlockStatus(4), DogManager::DogReadyToUnlock);
    EXPECT_EQ(dogs()->getUnlockStatus(1), DogManager::DogUnlocked);
    EXPECT_TRUE(dogs()->isLocked(2));
    EXPECT_EQ(dogs()->getNewDogList(), (std::vector<int>{5}));
    EXPECT_EQ(dogs()->getLastSuggest(), 12);
    EXPECT_EQ(dogs()->getSelectedDogID(), 5);
}

TEST_F(DogManagerTest, DamagedStoredLinesNeverCrashAndKeepWhatIsReadable) {
    struct Case {
        const char* name;
        std::string text;
        std::map<int, DogManager::UnlockStatus> expected;
        bool unreadable;
    };
    using S = DogManager::UnlockStatus;
    // Each case gives the statuses to expect and whether an unreadable line should leave something
    // under the suffixed key. A bad line costs no more than itself. Dog 1 is unlocked when the
    // text doesn't mention it, but an explicit status 0 keeps it locked.
    const Case cases[] = {
        {"garbage", "\x01\xff garbage", {{1, S::DogUnlocked}}, true},
        {"one bad line",
         "dogID=1 unlockStatus=2\nxx\ndogID=4 unlockStatus=1\n",
         {{1, S::DogUnlocked}, {4, S::DogReadyToUnlock}},
         true},
        {"status out of range",
         "dogID=1 unlockStatus=2\ndogID=3 unlockStatus=7\n",
         {{1, S::DogUnlocked}, {3, S::DogLocked}},
         true},
        {"number out of range",
         "dogID=99999999999 unlockStatus=2\ndogID=2 unlockStatus=2",
         {{1, S::DogUnlocked}, {2, S::DogUnlocked}},
         true},
        {"first dog missing", "dogID=3 unlockStatus=2\n", {{1, S::DogUnlocked}, {3, S::DogUnlocked}}, false},
        {"loose spacing and CRLF",
         "dogID=2unlockStatus=2\r\ndogID= 3   unlockStatus= 1\r\n\n",
         {{1, S::DogUnlocked}, {2, S::DogUnlocked}, {3, S::DogReadyToUnlock}},
         false},
        {"first dog locked by the store", "dogID=1 unlockStatus=0\n", {{1, S::DogLocked}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes what the case before may have left, or a readable text after a damaged one would
        // seem unreadable.
        mGame.store().deleteValueForKey(std::string(DogManager::kKeyUnlockDog) +
                                        DogManager::kUnreadableSuffix);
        mGame.store().setStringForKey(DogManager::kKeyUnlockDog, c.text);
        dogs()->loadUnlockData();
        for (const auto& entry : c.expected)
            EXPECT_EQ(dogs()->getUnlockStatus(entry.first), entry.second) << entry.first;
        EXPECT_EQ(
            mGame.store().hasKey(std::string(DogManager::kKeyUnlockDog) + DogManager::kUnreadableSuffix),
            c.unreadable);
        // Loading alone never rewrites the stored text.
        EXPECT_EQ(stored(DogManager::kKeyUnlockDog), c.text);
    }
    mGame.store().setStringForKey(DogManager::kKeyNewDog, "dogID=4\nnonsense\ndogID=-2\n");
    dogs()->loadNewDogList();
    // The reader skips the line without a number and takes -2 as it stands, without asking whether
    // such a dog exists.
    EXPECT_EQ(dogs()->getNewDogList(), (std::vector<int>{4, -2}));
}

TEST_F(DogManagerTest, WithoutAStoreStateChangesInMemoryOnly) {
    // Closing the store makes the saves fail while the game goes on; the change must hold in
    // memory and the log must tell of it.
    mGame.store().close();
    zwtest::LogCapture log;
    dogs()->unlock(3);
    EXPECT_TRUE(log.contains("DogManager::saveUnlockData: userDefault not available"));
    EXPECT_FALSE(dogs()->isLocked(3));
    dogs()->updateSuggestRecord(4);
    EXPECT_TRUE(log.contains("DogManager::updateSuggestRecord: userDefault not available"));
    EXPECT_EQ(dogs()->getLastSuggest(), 4);
}

}  // namespace

namespace {

// Buying a dog with stars stores the unlock and the payment together or not at all: a store that
// refuses the balance's write (a trigger stands in for a crash or a full disk between the two)
// leaves the dog locked and the stars where they were, in the store and in memory.
TEST_F(DogManagerTest, BuyingWithStarsStoresTheUnlockAndThePaymentTogether) {
    UserGameData* user = GameManager::instance()->getUserData();
    DogData* dog = dogs()->getDogData(2);
    ASSERT_NE(dog, nullptr);
    const int price = dog->getPrice();
    ASSERT_GT(price, 0);

    // One star short: at a price of 500 the balance is 499.
    user->addCoin(price - 1);
    EXPECT_FALSE(dogs()->buyWithStars(2)) << "too few stars";
    EXPECT_TRUE(dogs()->isLocked(2));
    EXPECT_EQ(user->getTotalCoin(), price - 1);

    // 499 + 1 + 500 makes 1000, two full prices. After the purchase 500 are left, so the refusal
    // of a second one can't be due to a lack of stars.
    user->addCoin(1 + price);  // enough for this dog and one more try
    const int balance = user->getTotalCoin();
    const std::string db = mGame.store().databasePath();
    const std::string unlocksBefore = stored(DogManager::kKeyUnlockDog);
    // The balance may reach the table as a new row or as a change to an old one, so both kinds of
    // write are refused.
    for (const char* when : {"INSERT", "UPDATE"}) {
        // The condition names the balance key alone, so the unlock's own write can go through.
        // RAISE(ABORT) undoes the failing statement but keeps an open transaction open, so the
        // unlock has to be rolled back as a step of its own.
        ASSERT_EQ(zwtest::sql(db, std::string("CREATE TRIGGER refuse_") + when + " BEFORE " + when +
                                      " ON kv WHEN NEW.key = 'zigwalk.totalCoin' BEGIN SELECT RAISE(ABORT, "
                                      "'refused'); END;"),
                  "");
    }
    EXPECT_FALSE(dogs()->buyWithStars(2));
    // The status in memory must fall back too, or the dog would be usable until the next start
    // without having been paid for.
    EXPECT_TRUE(dogs()->isLocked(2));
    EXPECT_EQ(user->getTotalCoin(), balance);
    EXPECT_EQ(stored(DogManager::kKeyUnlockDog), unlocksBefore);
    EXPECT_EQ(mGame.store().getIntegerForKey(UserGameData::kKeyTotalCoin, -1), balance);

    ASSERT_EQ(zwtest::sql(db, "DROP TRIGGER refuse_INSERT; DROP TRIGGER refuse_UPDATE;"), "");
    EXPECT_TRUE(dogs()->buyWithStars(2));
    EXPECT_FALSE(dogs()->isLocked(2));
    EXPECT_EQ(user->getTotalCoin(), balance - price);
    EXPECT_FALSE(dogs()->buyWithStars(2)) << "an owned dog is not bought twice";
    EXPECT_EQ(user->getTotalCoin(), balance - price);

    // Both survive a restart.
    mGame.restart();
    // The manager and the user data are fetched anew, as the pointers taken above belong to the
    // game before the restart.
    EXPECT_FALSE(DogManager::instance()->isLocked(2));
    EXPECT_EQ(GameManager::instance()->getUserData()->getTotalCoin(), balance - price);
}

}  // namespace
