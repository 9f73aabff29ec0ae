// Test support for the progression tests: a private data directory (key-value store and writable
// path point at it, removed afterwards), the test catalogues as the asset root, and a log capture.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/KeyValueStore.h"
#include "progression/GameManager.h"
#include "services/Analytics.h"

namespace zwtest {

inline std::string makeTempDir(const char* prefix = "zw-progress") {
    std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const char* dir = ::mkdtemp(buffer.data());
    return dir ? std::string(dir) + "/" : std::string();
}

inline void removeTree(const std::string& path) {
    if (path.size() < 6 || path.compare(0, 5, "/tmp/") != 0) return;
    std::string command = "rm -rf '" + path + "'";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", path.c_str());
}

// Points the store and the writable path at a fresh directory, and the assets at the fixtures.
class DataDir {
public:
    DataDir() : mPath(makeTempDir()) {
        eng::FileUtils::instance().setWritablePath(mPath);
        eng::FileUtils::instance().setAssetsRoot(ZW_TEST_FIXTURES);
        eng::KeyValueStore::instance().resetForTests(mPath);
    }
    ~DataDir() {
        eng::KeyValueStore::instance().close();
        eng::FileUtils::instance().setWritablePath("");
        removeTree(mPath);
    }
    const std::string& path() const { return mPath; }
    eng::KeyValueStore& store() { return eng::KeyValueStore::instance(); }

private:
    std::string mPath;
};

// Collects every log line while alive. Kept in its own namespace: tests/support/LogCapture.h has a
// zwtest::LogCapture of a different shape, and two such classes in one binary break each other.
namespace progress_env {
class LogCapture {
public:
    LogCapture() {
        eng::setLogSink([this](eng::LogLevel, const std::string& line) { mLines.push_back(line); });
    }
    ~LogCapture() { eng::setLogSink(nullptr); }
    bool contains(const std::string& text) const {
        for (const auto& line : mLines)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    int count(const std::string& text) const {
        int n = 0;
        for (const auto& line : mLines)
            if (line.find(text) != std::string::npos) ++n;
        return n;
    }
    const std::vector<std::string>& lines() const { return mLines; }
    void clear() { mLines.clear(); }

private:
    std::vector<std::string> mLines;
};
}  // namespace progress_env
using progress_env::LogCapture;

// A started game on a private data directory with the test catalogues: the managers are set up as at
// launch and torn down afterwards, so a test can also "relaunch" with restart().
class StartedGame {
public:
    StartedGame() { start(); }
    ~StartedGame() { stop(); }
    void start() { GameManager::instance()->setup(); }
    void stop() {
        GameManager::destroyInstance();
        Analytics::destroyInstance();
    }
    void restart() {
        stop();
        start();
    }
    DataDir& dir() { return mDir; }
    eng::KeyValueStore& store() { return mDir.store(); }

private:
    DataDir mDir;
};

}  // namespace zwtest
