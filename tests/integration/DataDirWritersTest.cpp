// One writer per data directory, across every mode that plays on the saves: while a real game
// holds the directory, each of them is refused with the same words and exits 1; once it is free
// they run.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/io/DataDirLock.h"
#include "tests/support/RunProcess.h"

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

TEST(DataDirWritersTest, EveryModeThatWritesTheSavesIsRefusedWhileAGameHoldsThem) {
    const std::string dir = makeTempDir();
    ASSERT_FALSE(dir.empty());
    std::atomic<bool> firstDone{false};
    zwtest::ProcessResult first;
    std::thread playing([&] {
        first = zwtest::runZigwalk({"--headless", "--autoplay", "--minutes", "4", "--data-dir", dir});
        firstDone = true;
    });
    // The first game writes its process id into the lock file once it holds the lock.
    bool held = false;
    for (int i = 0; i < 4000 && !held; ++i) {
        held = !readBytes(dir + eng::DataDirLock::kLockName).empty();
        if (!held) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::vector<zwtest::ProcessResult> refused;
    if (held) {
        for (const std::vector<std::string>& mode : kWriters) {
            std::vector<std::string> args = mode;
            args.insert(args.end(), {"--data-dir", dir});
            refused.push_back(zwtest::runZigwalk(args));
        }
    }
    const bool heldThroughout = !firstDone;
    playing.join();
    ASSERT_TRUE(held) << "the first game never held the directory:\n" << first.output;
    ASSERT_TRUE(heldThroughout) << "the first game ended before the others were tried";
    EXPECT_EQ(first.exitCode, 0);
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
