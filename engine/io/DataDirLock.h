// One writer per data directory: a lock on the file "zigwalk.lock" in it, held for as long as the
// object lives (and released by the kernel when the process dies, so a crash leaves no stale lock).
// A second game on the same directory is refused instead of writing its own idea of the saves over
// the first one's.
#pragma once

#include <string>

namespace eng {

class DataDirLock {
public:
    static constexpr const char* kLockName = "zigwalk.lock";

    DataDirLock() = default;
    ~DataDirLock();
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;

    enum class Result { Acquired, Held, Failed };
    // Creates dir when missing and takes its lock without waiting. Held: another process has it;
    // Failed: the lock file cannot be made (error() says why).
    Result acquire(const std::string& dir);
    void release();

    const std::string& path() const { return mPath; }
    const std::string& error() const { return mError; }

private:
    int mFd = -1;
    std::string mPath;
    std::string mError;
};

}  // namespace eng
