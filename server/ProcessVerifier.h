// Replay checks in worker processes: the game's simulation is one per process, so each worker
// (this executable started with --verify-worker) checks one replay at a time, and the server keeps
// one worker per verification thread. A worker that dies or takes longer than the timeout is
// killed and started again; that run gets an "unavailable" verdict (the server answers 503 and the
// game sends it again later), never a ranking.
//
// Worker protocol on its stdin/stdout: "<claimed distance> <bytes>\n" then the replay's bytes;
// the answer is one line, "1 <distance> <planet>" or "0 <reason>".
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "server/RunVerifier.h"

namespace zws {

class ProcessVerifier : public RunVerifier {
public:
    // `command`: the worker's program and arguments.
    ProcessVerifier(std::vector<std::string> command, size_t workers, int timeoutMs);
    ~ProcessVerifier() override;

    Verdict verify(const std::string& replay, long claimedDistance) override;
    std::string describe() const override;

private:
    struct Worker {
        pid_t pid = -1;
        int toWorker = -1;
        int fromWorker = -1;
        bool busy = false;
        std::string pending;  // bytes read past the last answer line
    };
    bool spawn(Worker& w);
    void stop(Worker& w);
    bool readLine(Worker& w, std::string& line);

    std::vector<std::string> mCommand;
    int mTimeoutMs;
    std::mutex mMutex;
    std::condition_variable mFree;
    std::vector<Worker> mWorkers;
};

// The worker's side: answers requests on stdin with `verifier` until stdin closes. Returns the
// process exit code.
int runVerifyWorker(RunVerifier& verifier);

}  // namespace zws
