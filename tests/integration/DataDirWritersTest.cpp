// One writer per data directory, across every mode that plays on the saves: while a real game
// holds the directory, each of them is refused with the same words and exits 1; once it is free
// they run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/io/DataDirLock.h"
#include "tests/support/RunProcess.h"

extern char** environ;

namespace {

std::string makeTempDir() {
    char pattern[] = "/tmp/zw-writers-XXXXXX";
    const char* dir = ::mkdtemp(pattern);
    return dir ? std::string(dir) + "/" : std::string();
}

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The modes that write the saves (the service demo buys stars through its store).
const std::vector<std::vector<std::string>> kWriters = {
    {"--headless", "--service-demo", "store", "--frames", "200"},
    {"--headless", "--service-demo", "share", "--frames", "200"},
    {"--headless", "--open-screen", "shop", "--frames", "30"},
    {"--headless", "--quick-run", "--frames", "30"},
    {"--headless", "--quick-run-effect", "3", "--frames", "30"},
};

// A real game that plays until it is stopped; stopped (and reaped) when the object goes.
class HoldingGame {
public:
    explicit HoldingGame(const std::string& dir) {
        std::vector<std::string> args = {ZW_BINARY,    "--headless", "--frames",
                                         "2000000000", "--data-dir", dir};
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&mPid, ZW_BINARY, &actions, nullptr, argv.data(), environ) != 0) mPid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~HoldingGame() { stop(); }
    // Still playing (it has not exited on its own; one that has is reaped here).
    bool running() {
        if (mPid <= 0) return false;
        if (::waitpid(mPid, nullptr, WNOHANG) == 0) return true;
        mPid = -1;
        return false;
    }
    void stop() {
        if (mPid <= 0) return;
        ::kill(mPid, SIGTERM);
        ::waitpid(mPid, nullptr, 0);
        mPid = -1;
    }

private:
    pid_t mPid = -1;
};

TEST(DataDirWritersTest, EveryModeThatWritesTheSavesIsRefusedWhileAGameHoldsThem) {
    const std::string dir = makeTempDir();
    ASSERT_FALSE(dir.empty());
    HoldingGame first(dir);
    // The first game writes its process id into the lock file once it holds the lock.
    bool held = false;
    for (int i = 0; i < 4000 && !held && first.running(); ++i) {
        held = !readBytes(dir + eng::DataDirLock::kLockName).empty();
        if (!held) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(held) << "the first game never held the directory";
    std::vector<zwtest::ProcessResult> refused;
    for (const std::vector<std::string>& mode : kWriters) {
        std::vector<std::string> args = mode;
        args.insert(args.end(), {"--data-dir", dir});
        refused.push_back(zwtest::runZigwalk(args));
    }
    ASSERT_TRUE(first.running()) << "the first game ended before the others were tried";
    first.stop();
    for (size_t i = 0; i < refused.size(); ++i) {
        EXPECT_EQ(refused[i].exitCode, 1) << kWriters[i][1] << ":\n" << refused[i].output;
        EXPECT_NE(refused[i].output.find("another Zigwalk is already using the data directory " + dir),
                  std::string::npos)
            << kWriters[i][1] << ":\n"
            << refused[i].output;
    }

    // Free again: the same modes run.
    for (const std::vector<std::string>& mode : kWriters) {
        std::vector<std::string> args = mode;
        args.insert(args.end(), {"--data-dir", dir});
        const zwtest::ProcessResult alone = zwtest::runZigwalk(args);
        EXPECT_EQ(alone.exitCode, 0) << mode[1] << ":\n" << alone.output;
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

}  // namespace
