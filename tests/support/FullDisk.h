// Two ways for a test to make writes fail as on a full disk:
//   - SmallTmpfs: a small filesystem of its own that the test fills up (ENOSPC, the real thing);
//     it needs root or a user namespace: ZW_NEED_MOUNTED(disk) runs the case again in a user
//     namespace of its own when this process may not mount, and skips it only where neither works.
//   - inChildWithFileLimit: runs a body in a forked child whose writes past a file size fail with
//     EFBIG (RLIMIT_FSIZE, SIGXFSZ ignored); needs no privileges. The body can lift the limit
//     again (liftFileLimit) to see what happens once there is room.
#pragma once

#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/RunProcess.h"

namespace zwtest {

class SmallTmpfs {
public:
    explicit SmallTmpfs(const char* size = "512k") {
        char pattern[] = "/tmp/zw-full-XXXXXX";
        if (const char* dir = ::mkdtemp(pattern)) mDir = std::string(dir) + "/";
        if (mDir.empty()) {
            mError = std::string("cannot make a directory: ") + std::strerror(errno);
            return;
        }
        const std::string options = std::string("size=") + size;
        if (::mount("zw-full", mDir.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            mError = std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
            return;
        }
        mMounted = true;
    }
    ~SmallTmpfs() {
        if (mMounted) ::umount2(mDir.c_str(), MNT_DETACH);
        std::error_code ignored;
        if (!mDir.empty()) std::filesystem::remove_all(mDir, ignored);
    }
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    bool mounted() const { return mMounted; }
    const std::string& error() const { return mError; }
    // With a trailing slash.
    const std::string& dir() const { return mDir; }

    // Writes a filler file until the disk takes no more; false when it could not be made.
    bool fill() {
        std::FILE* f = std::fopen((mDir + "filler").c_str(), "wb");
        if (!f) return false;
        const std::vector<char> block(4096, 'x');
        while (std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0) {
        }
        std::fclose(f);
        // The last partial block may have left a few bytes free: take those too.
        f = std::fopen((mDir + "filler2").c_str(), "wb");
        if (f) {
            while (std::fputc('x', f) != EOF && std::fflush(f) == 0) {
            }
            std::fclose(f);
        }
        return true;
    }
    void makeRoom() {
        ::unlink((mDir + "filler").c_str());
        ::unlink((mDir + "filler2").c_str());
    }

private:
    std::string mDir;
    std::string mError;
    bool mMounted = false;
};

// Files may not grow past `bytes` from now on in this process (writes past it fail with EFBIG).
inline bool limitFileSize(long bytes) {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

inline bool liftFileLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
    limit.rlim_cur = limit.rlim_max;
    return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

// Runs body in a forked child and returns its exit code (the body's result), or -1 when it did
// not exit normally (a signal). The body reports its own failures as distinct non-zero codes.
inline int inChild(const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        const int code = body();
        ::_exit(code);
    }
    if (child < 0) return -1;
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace zwtest

// In a test body, right after making `disk`: when it could not be mounted here, the case runs
// again in a user namespace of its own (where an ordinary user may mount a tmpfs) and ends with
// that run's result; it is skipped, with the reason, only where neither works. Make nothing the
// case must clean up before it.
#define ZW_NEED_MOUNTED(disk)                                                                                \
    do {                                                                                                     \
        if ((disk).mounted()) break;                                                                         \
        if (::zwtest::inUserNamespace()) GTEST_SKIP() << (disk).error() << " (even in a user namespace)";    \
        const std::string zwSelf = ::zwtest::currentTestName();                                              \
        const ::zwtest::ProcessResult zwChild = ::zwtest::runTestCaseInUserNamespace(zwSelf);                \
        if (zwChild.exitCode == ::zwtest::kNoUserNamespace)                                                  \
            GTEST_SKIP() << (disk).error() << "; " << zwChild.output << " (needs root or a user namespace)"; \
        EXPECT_TRUE(::zwtest::ranOnlyAndPassed(zwChild, zwSelf)) << ::zwtest::outputTail(zwChild);           \
        return;                                                                                              \
    } while (false)
