// Progress across processes: a game process plays and writes its progress, a new process on the same
// data directory reads it all back; and a process killed with SIGKILL in the middle of a burst of star
// pickups keeps every star whose write had returned.
//
// The child processes are this test binary started again (exec) with a filter that picks one of the
// DISABLED_ child cases below and the data directory in the environment.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/io/FileUtils.h"
#include "engine/io/KeyValueStore.h"
#include "progression/DogManager.h"
#include "progression/GameManager.h"
#include "progression/PlanetManager.h"
#include "progression/PlayerGameResult.h"
#include "progression/PlayerRecord.h"
#include "progression/SuitManager.h"
#include "progression/UserGameData.h"
#include "tests/support/ProgressionTestEnv.h"
#include "tests/support/RunProcess.h"

namespace {

constexpr const char* kDirVariable = "ZW_PROGRESS_DIR";
constexpr const char* kAckVariable = "ZW_PROGRESS_ACK_FD";

// Starts this binary again on one child case with its output left on ours (the star burst reports
// through a pipe of its own and is killed); returns its pid.
pid_t spawnChild(const std::string& testName, const std::string& dir, int ackFd = -1) {
    pid_t pid = ::fork();
    if (pid != 0) return pid;
    ::setenv(kDirVariable, dir.c_str(), 1);
    if (ackFd >= 0) ::setenv(kAckVariable, std::to_string(ackFd).c_str(), 1);
    const std::string filter = "--gtest_filter=ProgressChild.DISABLED_" + testName;
    char* argv[] = {const_cast<char*>("progress-child"), const_cast<char*>(filter.c_str()),
                    const_cast<char*>("--gtest_also_run_disabled_tests"), nullptr};
    ::execv("/proc/self/exe", argv);
    ::_exit(127);
}

// A launch of the game's progression on the given data directory, as at start-up.
void launchOn(const std::string& dir) {
    eng::FileUtils::instance().setWritablePath(dir);
    eng::FileUtils::instance().setAssetsRoot(ZW_TEST_FIXTURES);
    ASSERT_TRUE(eng::KeyValueStore::instance().resetForTests(dir));
    GameManager::instance()->setup();
}

const char* childDir() {
    const char* dir = std::getenv(kDirVariable);
    return dir ? dir : "";
}

// --- child cases, run only in the started processes ---

TEST(ProgressChild, DISABLED_Play) {
    ASSERT_STRNE(childDir(), "");
    launchOn(childDir());
    GameManager* game = GameManager::instance();
    UserGameData* user = game->getUserData();
    for (int i = 0; i < 25; ++i) user->addCoin(1);  // stars picked up during the run
    user->setScore(1800);
    eng::RefPtr<PlayerGameResult> result = PlayerGameResult::create();
    result->setDogPlayed(DogManager::instance()->getSelectedDogID());
    result->setPlanetPlayed(PlanetManager::instance()->getSelectedPlanet());
    result->reset();
    result->setDistance(1800);
    result->setStarCollected(25);
    result->setKill(2);
    game->updatePlayerRecord(result);
    game->getPlayerRecord()->updatePlayTimeRecord();
    EXPECT_EQ(DogManager::instance()->getNewUnlockedDogs(), (std::vector<int>{3, 6}));
    user->addCoin(-5);  // a purchase
    DogManager::instance()->unlock(4);
    DogManager::instance()->selectDog(4, true);
    DogManager::instance()->removeNewDog(4);
    EXPECT_EQ(PlanetManager::instance()->getNewUnlockedPlanets(), (std::vector<int>{3}));
    PlanetManager::instance()->selectPlanet(3);
    user->setBGMState(false);
    game->turnOffTutorial();
    DogManager::instance()->updateSuggestRecord(1);
}

TEST(ProgressChild, DISABLED_ReadBack) {
    ASSERT_STRNE(childDir(), "");
    launchOn(childDir());
    GameManager* game = GameManager::instance();
    UserGameData* user = game->getUserData();
    EXPECT_EQ(user->getTotalCoin(), 20);
    EXPECT_EQ(user->getBestScore(), 1800);
    EXPECT_EQ(user->getLastScore(), 1800);
    EXPECT_EQ(user->getPlayCount(), 1);
    EXPECT_FALSE(user->isBGMOn());
    EXPECT_TRUE(user->isSEOn());
    EXPECT_FALSE(game->shouldShowTutorial());
    PlayerRecord* record = game->getPlayerRecord();
    EXPECT_EQ(record->getRecordData("bestDistance"), 1800);
    EXPECT_EQ(record->getDogRecord("starTotal", 1), 25);
    EXPECT_EQ(record->getPlanetRecord("killTotal", 1), 2);
    EXPECT_EQ(record->getRecordData("playDayCount"), 1);
    EXPECT_NE(record->getRecordData("lastPlayTime"), 0);
    DogManager* dogs = DogManager::instance();
    EXPECT_EQ(dogs->getSelectedDogID(), 4);
    EXPECT_EQ(game->getSuitManager()->getSelectedSuit(), 3);  // dog 4 wears suit 301
    for (int dogID : {1, 3, 4, 6}) EXPECT_EQ(dogs->getUnlockStatus(dogID), DogManager::DogUnlocked) << dogID;
    EXPECT_TRUE(dogs->isLocked(2));
    EXPECT_EQ(dogs->getNewDogList(), (std::vector<int>{3, 6}));
    EXPECT_EQ(dogs->getLastSuggest(), 1);
    EXPECT_EQ(PlanetManager::instance()->getSelectedPlanet(), 3);
    EXPECT_TRUE(PlanetManager::instance()->isPlanetUnLocked(3));
    EXPECT_FALSE(PlanetManager::instance()->isPlanetUnLocked(2));
}

TEST(ProgressChild, DISABLED_StarBurst) {
    ASSERT_STRNE(childDir(), "");
    const char* fdText = std::getenv(kAckVariable);
    ASSERT_NE(fdText, nullptr);
    const int ack = std::atoi(fdText);
    launchOn(childDir());
    UserGameData* user = GameManager::instance()->getUserData();
    // Star pickups until killed; each balance is reported right after its write returned.
    for (;;) {
        user->addCoin(1);
        const int32_t balance = user->getTotalCoin();
        if (::write(ack, &balance, sizeof(balance)) != sizeof(balance)) ::_exit(4);
    }
}

// --- the tests ---

class ProgressRestartTest : public ::testing::Test {
protected:
    void SetUp() override {
        mDir = zwtest::makeTempDir("zw-restart");
        ASSERT_FALSE(mDir.empty());
    }
    void TearDown() override {
        GameManager::destroyInstance();
        Analytics::destroyInstance();
        eng::KeyValueStore::instance().close();
        zwtest::removeTree(mDir);
    }
    std::string mDir;
};

TEST_F(ProgressRestartTest, ProgressWrittenByOneProcessIsReadByTheNext) {
    const std::vector<std::string> env{std::string(kDirVariable) + "=" + mDir};
    for (const char* child : {"ProgressChild.DISABLED_Play", "ProgressChild.DISABLED_ReadBack"}) {
        const zwtest::ProcessResult result = zwtest::runTestCase(child, env);
        ASSERT_TRUE(zwtest::ranOnlyAndPassed(result, child)) << child << ":\n" << zwtest::outputTail(result);
    }
}

TEST_F(ProgressRestartTest, StarsWhoseWriteReturnedSurviveSigkill) {
    int32_t expected = 0;
    const int rounds = 4;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = spawnChild("StarBurst", mDir, fds[1]);
        ASSERT_GT(child, 0);
        ::close(fds[1]);
        // Kill at a different point of the burst each round.
        const int killAfter = 50 + round * 170;
        int acks = 0;
        int32_t lastBalance = expected;
        bool killed = false;
        int32_t balance = 0;
        while (::read(fds[0], &balance, sizeof(balance)) == sizeof(balance)) {
            EXPECT_EQ(balance, lastBalance + 1) << "a star was lost or counted twice";
            lastBalance = balance;
            if (!killed && ++acks >= killAfter) {
                ::kill(child, SIGKILL);
                killed = true;
            }
        }
        ::close(fds[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child failed: status " << status;
        ASSERT_GE(acks, killAfter);

        // Restart: the balance read through the game's classes holds every acknowledged star; the
        // one in flight when the signal came may or may not have been written.
        launchOn(mDir);
        const int stored = GameManager::instance()->getUserData()->getTotalCoin();
        EXPECT_GE(stored, lastBalance);
        EXPECT_LE(stored, lastBalance + 1);
        expected = stored;
        GameManager::destroyInstance();
        Analytics::destroyInstance();
        eng::KeyValueStore::instance().close();
    }
    EXPECT_GE(expected, 50 + 220 + 390 + 560);
}

}  // namespace
