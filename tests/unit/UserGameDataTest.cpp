// Totals and settings in the key-value store: first-start defaults, flag decoding, the balance floor,
// the end-of-run score rule, and what happens when the store is not there.
#include <gtest/gtest.h>

#include "progression/UserGameData.h"
#include "tests/support/ProgressionTestEnv.h"

namespace {

// Checks UserGameData against a real key-value store owned by the fixture, which googletest builds
// anew for each test. Values travel both ways: a test writes keys and lets loadData read them, or
// calls a setter and reads the key back. A second UserGameData loaded from the same store stands
// for the next launch, since it shares nothing with the first object but the stored keys.
class UserGameDataTest : public ::testing::Test {
protected:
    zwtest::DataDir mDir;
};

TEST_F(UserGameDataTest, FirstStartOnAnEmptyStoreGivesTheDefaults) {
    UserGameData data;
    data.loadData();
    EXPECT_EQ(data.getTotalCoin(), 0);
    EXPECT_EQ(data.getSelectedDog(), 1);
    EXPECT_TRUE(data.isBGMOn());
    EXPECT_TRUE(data.isSEOn());
    EXPECT_FALSE(data.isGhostOn()) << "the ghost is off until the player turns it on";
    EXPECT_FALSE(data.isTutorialPlayed());
    EXPECT_FALSE(data.isGmMode());
    EXPECT_FALSE(data.hasLikedFacebook());
    EXPECT_FALSE(data.isNewRecord());
    EXPECT_EQ(data.getBestScore(), 0);
    EXPECT_EQ(data.getPlayCount(), 0);
    EXPECT_EQ(data.getEnergyMax(), 100);

    // The default star balance applies only when nothing is stored yet.
    UserGameData gifted;
    // The default has to be set before loadData, which decides whether to use it.
    gifted.setDefaultStar(250);
    gifted.loadData();
    EXPECT_EQ(gifted.getTotalCoin(), 250);
    // This saves 250 - 50 = 200, so the next object finds a stored balance and ignores its own
    // default of 999.
    gifted.addCoin(-50);
    UserGameData later;
    later.setDefaultStar(999);
    later.loadData();
    EXPECT_EQ(later.getTotalCoin(), 200);
}

TEST_F(UserGameDataTest, FlagsReadTrueOnlyForExactlyOne) {
    struct Case {
        int stored;
        bool expected;
    };
    // The flag is compared with 1 and not merely tested for being nonzero, so 2, -1 and 100 read
    // as false. The 0 row also shows that a stored value beats the default of music and sound,
    // which is on.
    const Case cases[] = {{0, false}, {1, true}, {2, false}, {-1, false}, {100, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("stored " + std::to_string(c.stored));
        for (const char* key :
             {UserGameData::kKeyTutorialPlayed, UserGameData::kKeyBGMOn, UserGameData::kKeySEOn,
              UserGameData::kKeyGhostOn, UserGameData::kKeyGmMode, UserGameData::kKeyLikedFacebook})
            ASSERT_TRUE(mDir.store().setIntegerForKey(key, c.stored));
        // The object is created and loaded after the keys are written, because the getters report
        // what loadData read.
        UserGameData data;
        data.loadData();
        EXPECT_EQ(data.isTutorialPlayed(), c.expected);
        EXPECT_EQ(data.isBGMOn(), c.expected);
        EXPECT_EQ(data.isSEOn(), c.expected);
        EXPECT_EQ(data.isGhostOn(), c.expected);
        EXPECT_EQ(data.isGmMode(), c.expected);
        EXPECT_EQ(data.hasLikedFacebook(), c.expected);
    }
}

TEST_F(UserGameDataTest, FlagSettersStoreZeroOrOneAtOnce) {
    UserGameData data;
    data.loadData();
    data.setBGMState(false);
    data.setSEState(false);
    data.setGhostState(true);
    data.setGmModel(true);
    data.setLikedFacebook(true);
    // The fallback of -1 is neither 0 nor 1, so a key that was never written cannot pass for a
    // stored flag.
    EXPECT_EQ(mDir.store().getIntegerForKey(UserGameData::kKeyBGMOn, -1), 0);
    EXPECT_EQ(mDir.store().getIntegerForKey(UserGameData::kKeySEOn, -1), 0);
    EXPECT_EQ(mDir.store().getIntegerForKey(UserGameData::kKeyGhostOn, -1), 1);
    EXPECT_EQ(mDir.store().getIntegerForKey(UserGameData::kKeyGmMode, -1), 1);
    EXPECT_EQ(mDir.store().getIntegerForKey(UserGameData::kKeyLikedFacebook, -1), 1);
    UserGameData again;
    again.loadData();
    EXPECT_FALSE(again.isBGMOn());
    EXPECT_FALSE(again.isSEOn());
    EXPECT_TRUE(again.isGhostOn());
    EXPECT_TRUE(again.isGmMode());
    EXPECT_TRUE(again.hasLikedFacebook());
}

TEST_F(UserGameDataTest, AddCoinNeverLeavesTheBalanceBelowZero) {
    struct Case {
        int balance, add, expected;
    };
    // The sum is held between 0 and the largest int. 300 - 500 gives 0 rather than -200, and
    // 2147483000 + 1000 would be 2147484000, past the limit, so it stays at 2147483647 instead of
    // wrapping to a negative balance.
    const Case cases[] = {
        {300, -500, 0},
        {0, 0, 0},
        {300, -300, 0},
        {300, -299, 1},
        {5, 3, 8},
        {0, -1, 0},
        {2147483000, 1000, 2147483647},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.balance) + " + " + std::to_string(c.add));
        ASSERT_TRUE(mDir.store().setIntegerForKey(UserGameData::kKeyTotalCoin, c.balance));
        UserGameData data;
        data.loadData();
        data.addCoin(c.add);
        EXPECT_EQ(data.getTotalCoin(), c.expected);
        // The corrected balance is what gets saved, not the raw sum.
        EXPECT_EQ(mDir.store().getIntegerForKey(UserGameData::kKeyTotalCoin, -1), c.expected);
    }
}

TEST_F(UserGameDataTest, SetScoreKeepsTheBestAndCountsEveryRun) {
    UserGameData data;
    data.loadData();
    data.setScore(500);
    EXPECT_TRUE(data.isNewRecord());
    EXPECT_EQ(data.getBestScore(), 500);
    data.setScore(500);  // equal to the best: not a new record
    EXPECT_FALSE(data.isNewRecord());
    EXPECT_EQ(data.getBestScore(), 500);
    // A lower score replaces the last score but leaves the best at 500, and it clears the record
    // flag. The play count goes up regardless of the result, hence 3 after scores of 500, 500 and
    // 200.
    data.setScore(200);
    EXPECT_FALSE(data.isNewRecord());
    EXPECT_EQ(data.getLastScore(), 200);
    EXPECT_EQ(data.getPlayCount(), 3);
    EXPECT_EQ(mDir.store().getIntegerForKey(UserGameData::kKeyBestScore, -1), 500);
    EXPECT_EQ(mDir.store().getIntegerForKey(UserGameData::kKeyLastScore, -1), 200);
    EXPECT_EQ(mDir.store().getIntegerForKey(UserGameData::kKeyPlayCount, -1), 3);

    // newRecord is not stored: a new launch starts without it.
    UserGameData relaunched;
    relaunched.loadData();
    EXPECT_FALSE(relaunched.isNewRecord());
    EXPECT_EQ(relaunched.getBestScore(), 500);
}

TEST_F(UserGameDataTest, ClearRecordKeepsTheBalance) {
    UserGameData data;
    data.loadData();
    data.addCoin(40);
    data.setScore(900);
    // Clearing resets best score, last score and play count, in memory and in the store. Coins are
    // not part of the record, so the 40 must survive in both places.
    data.clearRecord();
    EXPECT_EQ(data.getBestScore(), 0);
    EXPECT_EQ(data.getLastScore(), 0);
    EXPECT_EQ(data.getPlayCount(), 0);
    EXPECT_EQ(data.getTotalCoin(), 40);
    EXPECT_EQ(mDir.store().getIntegerForKey(UserGameData::kKeyBestScore, -1), 0);
    EXPECT_EQ(mDir.store().getIntegerForKey(UserGameData::kKeyTotalCoin, -1), 40);
}

TEST_F(UserGameDataTest, SelectedDogAndTutorialAreSaved) {
    // The capture has to exist before markTutorialPlayed runs, since the test looks for the line
    // that call logs.
    zwtest::LogCapture log;
    UserGameData data;
    data.loadData();
    data.setSelectedDog(4);
    data.markTutorialPlayed(true);
    EXPECT_TRUE(log.contains("markTutorialPlayed: flag=1"));
    EXPECT_EQ(mDir.store().getIntegerForKey(UserGameData::kKeySelectedDog, -1), 4);
    EXPECT_EQ(mDir.store().getIntegerForKey(UserGameData::kKeyTutorialPlayed, -1), 1);
    UserGameData again;
    again.loadData();
    EXPECT_EQ(again.getSelectedDog(), 4);
    EXPECT_TRUE(again.isTutorialPlayed());
}

TEST_F(UserGameDataTest, WithoutAStoreEverythingIsLoggedAndDefaultsHold) {
    // Closing the store before loadData makes both the load and the later saves fail, so the
    // values below come from the object's fields alone.
    mDir.store().close();
    zwtest::LogCapture log;
    UserGameData data;
    data.loadData();
    EXPECT_TRUE(log.contains("UserGameData:loadData: userDefault not available"));
    data.addCoin(5);
    EXPECT_TRUE(log.contains("UserGameData:saveData: userDefault not available"));
    EXPECT_EQ(data.getTotalCoin(), 5);  // the field still changes
    data.setBGMState(false);
    EXPECT_TRUE(log.contains("UserGameData: setUserBool. userData is null"));
    // The failed load leaves the initial values standing: sound on and dog 1, the same as on a
    // first start.
    EXPECT_TRUE(data.isSEOn());
    EXPECT_EQ(data.getSelectedDog(), 1);
}

}  // namespace
