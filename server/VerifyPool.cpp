/*
 * Hands replays from request threads to a fixed set of workers through a bounded queue, and
 * returns each verdict through a future. One mutex guards the queue and the stop flag. Destruction
 * refuses new jobs but lets the workers empty the queue before joining them.
 */
#include "server/VerifyPool.h"

namespace zws {

VerifyPool::VerifyPool(RunVerifier& verifier, size_t threads, size_t queueLimit)
    : mVerifier(verifier), mLimit(queueLimit) {
    for (size_t i = 0; i < (threads ? threads : 1); ++i) mThreads.emplace_back([this] { work(); });
}

VerifyPool::~VerifyPool() {
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStopping = true;
    }
    mReady.notify_all();
    for (std::thread& t : mThreads) t.join();
}

std::optional<std::future<Verdict>> VerifyPool::submit(std::string replay, long claimedDistance) {
    std::lock_guard<std::mutex> lock(mMutex);
    // Only waiting jobs count towards the limit; those being checked have already left the queue.
    if (mStopping || mJobs.size() >= mLimit) return std::nullopt;
    Job job;
    job.replay = std::move(replay);
    job.claimed = claimedDistance;
    std::future<Verdict> future = job.promise.get_future();
    mJobs.push_back(std::move(job));
    mReady.notify_one();
    return future;
}

size_t VerifyPool::queued() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mJobs.size();
}

void VerifyPool::work() {
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mMutex);
            mReady.wait(lock, [this] { return mStopping || !mJobs.empty(); });
            // Reached with an empty queue only when stopping, so jobs already accepted still get
            // their verdict.
            if (mJobs.empty()) return;
            job = std::move(mJobs.front());
            mJobs.pop_front();
        }
        // Runs outside the lock so that a slow check blocks neither submit() nor the other
        // workers.
        try {
            job.promise.set_value(mVerifier.verify(job.replay, job.claimed));
        } catch (const std::exception& e) {
            Verdict v;
            v.reason = std::string("The replay could not be checked: ") + e.what();
            job.promise.set_value(v);
        }
    }
}

}  // namespace zws
