// The key-value store across process boundaries: a writer killed with SIGKILL in the middle of a
// burst loses none of the writes that had returned, and a clean close followed by a new process
// reads everything back.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/io/KeyValueStore.h"

namespace {

std::string makeTempDir() {
    char pattern[] = "/tmp/zw-kvcrash-XXXXXX";
    const char* dir = ::mkdtemp(pattern);
    return dir ? std::string(dir) + "/" : std::string();
}

void removeTree(const std::string& path) {
    std::string command = "rm -rf '" + path + "'";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", path.c_str());
}

// Runs body in a child process and returns its exit status (-1 when it did not exit normally).
template <typename Body>
int runInChild(Body body) {
    pid_t child = ::fork();
    if (child == 0) ::_exit(body());
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

class KeyValueCrashTest : public ::testing::Test {
protected:
    void SetUp() override {
        mDir = makeTempDir();
        ASSERT_FALSE(mDir.empty());
        // The parent never holds the database open across a fork.
        eng::KeyValueStore::instance().close();
    }
    void TearDown() override {
        eng::KeyValueStore::instance().close();
        removeTree(mDir);
    }
    std::string mDir;
};

constexpr int kKeys = 1000;
std::string burstKey(int i) {
    return "burst." + std::to_string(i % kKeys);
}
int burstValue(int round, int i) {
    return round * 10000000 + i;
}

TEST_F(KeyValueCrashTest, WritesThatReturnedSurviveSigkillMidBurst) {
    std::vector<int> expected(kKeys, -1);  // -1: never written
    const int rounds = 6;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            auto& store = eng::KeyValueStore::instance();
            if (!store.resetForTests(mDir)) ::_exit(2);
            // Writes until killed; each returned write is reported right after it returned.
            for (int32_t i = 0;; ++i) {
                if (!store.setIntegerForKey(burstKey(i), burstValue(round, i))) ::_exit(3);
                if (::write(fds[1], &i, sizeof(i)) != sizeof(i)) ::_exit(4);
            }
        }
        ::close(fds[1]);

        // Kill at a different point of the burst each round, sometimes before every key was touched.
        const int killAfter = 300 + round * 700;
        int32_t lastAck = -1;
        bool killed = false;
        int32_t ack;
        while (::read(fds[0], &ack, sizeof(ack)) == sizeof(ack)) {
            EXPECT_EQ(ack, lastAck + 1);
            lastAck = ack;
            if (!killed && ack >= killAfter) {
                ::kill(child, SIGKILL);
                killed = true;
            }
        }
        ::close(fds[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child failed: status " << status;
        ASSERT_GE(lastAck, killAfter);
        for (int i = 0; i <= lastAck; ++i) expected[i % kKeys] = burstValue(round, i);

        auto& store = eng::KeyValueStore::instance();
        ASSERT_TRUE(store.resetForTests(mDir));
        for (int k = 0; k < kKeys; ++k) {
            int value = store.getIntegerForKey(burstKey(k), -1);
            // The write in flight when the signal came may or may not have committed; that is fine.
            const int inFlight = lastAck + 1;
            if (k == inFlight % kKeys && value == burstValue(round, inFlight)) {
                expected[k] = value;
                continue;
            }
            ASSERT_EQ(value, expected[k]) << "key " << burstKey(k) << " lost a returned write";
        }
        store.close();
    }
}

TEST_F(KeyValueCrashTest, ValuesWrittenAndClosedAreReadByANewProcess) {
    const std::string dir = mDir;
    int written = runInChild([&dir] {
        auto& store = eng::KeyValueStore::instance();
        if (!store.resetForTests(dir)) return 2;
        bool ok = store.setIntegerForKey("zigwalk.totalCoin", 1234) &&
                  store.setIntegerForKey("zigwalk.score", -7) &&
                  store.setStringForKey("playerRecord", "{\"bestScore\":98765}") &&
                  store.setBoolForKey("zigwalk.tutorialPlayed", true);
        store.flush();
        store.close();
        return ok ? 0 : 3;
    });
    ASSERT_EQ(written, 0);

    int read = runInChild([&dir] {
        auto& store = eng::KeyValueStore::instance();
        if (!store.resetForTests(dir)) return 2;
        int wrong = 0;
        wrong += store.getIntegerForKey("zigwalk.totalCoin", 0) != 1234;
        wrong += store.getIntegerForKey("zigwalk.score", 0) != -7;
        wrong += store.getStringForKey("playerRecord") != "{\"bestScore\":98765}";
        wrong += !store.getBoolForKey("zigwalk.tutorialPlayed", false);
        wrong += store.getIntegerForKey("zigwalk.playcount", -1) != -1;
        store.close();
        return wrong == 0 ? 0 : 10 + wrong;
    });
    EXPECT_EQ(read, 0) << "a new process did not read back what the first one wrote";

    // And this process too, after both children are gone.
    auto& store = eng::KeyValueStore::instance();
    ASSERT_TRUE(store.resetForTests(dir));
    EXPECT_EQ(store.getIntegerForKey("zigwalk.totalCoin", 0), 1234);
}

}  // namespace
