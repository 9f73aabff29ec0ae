// A fixed number of threads that check replays, with a bounded queue in front of them. A
// submission that finds the queue full is turned away at once (the server answers 503 with
// Retry-After) instead of piling up behind slow work.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "server/RunVerifier.h"

namespace zws {

class VerifyPool {
public:
    VerifyPool(RunVerifier& verifier, size_t threads, size_t queueLimit);
    ~VerifyPool();

    // nullopt when the queue is full.
    std::optional<std::future<Verdict>> submit(std::string replay, long claimedDistance);
    size_t queued() const;
    size_t threads() const { return mThreads.size(); }

private:
    struct Job {
        std::string replay;
        long claimed = 0;
        std::promise<Verdict> promise;
    };
    void work();

    RunVerifier& mVerifier;
    size_t mLimit;
    mutable std::mutex mMutex;
    std::condition_variable mReady;
    std::deque<Job> mJobs;
    bool mStopping = false;
    std::vector<std::thread> mThreads;
};

}  // namespace zws
