#include "engine/io/DataDirLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/io/FileUtils.h"

namespace eng {

DataDirLock::~DataDirLock() {
    release();
}

DataDirLock::Result DataDirLock::acquire(const std::string& dir) {
    release();
    std::string base = dir;
    if (!base.empty() && base.back() != '/') base += '/';
    FileUtils::createDirectories(base);
    mPath = base + kLockName;
    mFd = ::open(mPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (mFd < 0) {
        mError = std::strerror(errno);
        return Result::Failed;
    }
    if (::flock(mFd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(mFd);
        mFd = -1;
        if (error == EWOULDBLOCK) return Result::Held;
        mError = std::strerror(error);
        return Result::Failed;
    }
    // The holder's process id, for whoever wonders which game holds the directory.
    char pid[32];
    const int n = std::snprintf(pid, sizeof pid, "%ld\n", static_cast<long>(::getpid()));
    if (::ftruncate(mFd, 0) == 0 && n > 0) {
        if (::write(mFd, pid, static_cast<size_t>(n)) < 0) {
            // The number is only informative; the lock holds without it.
        }
    }
    return Result::Acquired;
}

void DataDirLock::release() {
    if (mFd >= 0) {
        ::close(mFd);  // closing the last descriptor drops the lock
        mFd = -1;
    }
}

}  // namespace eng
