/*
 * Checks replays in child processes that are kept and reused, so a crash or hang in a check costs
 * one worker and not the server. verify claims an idle worker, starts it if needed, sends the run
 * down a pipe and waits for one line of answer. runVerifyWorker is the loop at the other end. A
 * worker that fails to answer is killed, and a new one is started in its slot when next needed.
 */
#include "server/ProcessVerifier.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace zws {

namespace {

// A pipe may take only part of the data, so the rest is sent until nothing is left; an interrupted
// call is tried again.
bool writeAll(int fd, const char* data, size_t size) {
    while (size) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// The answer ends at the first newline, so one inside a reason would leave its remainder to be
// read as the next run's answer.
std::string oneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

}  // namespace

// With no workers verify would wait forever, so 0 becomes 1. Processes are not started here but by
// the first verify that needs them.
ProcessVerifier::ProcessVerifier(std::vector<std::string> command, size_t workers, int timeoutMs)
    : mCommand(std::move(command)), mTimeoutMs(timeoutMs), mWorkers(workers ? workers : 1) {}

ProcessVerifier::~ProcessVerifier() {
    for (Worker& w : mWorkers) stop(w);
}

std::string ProcessVerifier::describe() const {
    return "the game's replay check in " + std::to_string(mWorkers.size()) + " worker processes";
}

bool ProcessVerifier::spawn(Worker& w) {
    int in[2], out[2];
    // Close-on-exec keeps these ends out of other workers started later; a copy held there would
    // stop this worker from seeing end of input. The dup2 copies on 0 and 1 do not carry the flag.
    if (::pipe2(in, O_CLOEXEC) != 0) return false;
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return false;
    }
    // Built before the fork, as the child of a threaded process should not allocate memory. execv
    // does not search PATH, so the first entry must be a path.
    std::vector<std::string> args = mCommand;
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    if (pid < 0) {
        ::close(in[1]);
        ::close(out[0]);
        return false;
    }
    w.pid = pid;
    w.toWorker = in[1];
    w.fromWorker = out[0];
    w.pending.clear();
    return true;
}

void ProcessVerifier::stop(Worker& w) {
    if (w.toWorker >= 0) ::close(w.toWorker);
    if (w.fromWorker >= 0) ::close(w.fromWorker);
    // The test also matters for kill, where a pid of -1 would mean every process it may signal.
    // Waiting after the kill leaves no zombie.
    if (w.pid > 0) {
        ::kill(w.pid, SIGKILL);
        int status = 0;
        ::waitpid(w.pid, &status, 0);
    }
    w.pid = -1;
    w.toWorker = w.fromWorker = -1;
    w.pending.clear();
}

bool ProcessVerifier::readLine(Worker& w, std::string& line) {
    // One deadline covers the whole line, so an answer that trickles in cannot extend the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(mTimeoutMs);
    for (;;) {
        const size_t end = w.pending.find('\n');
        if (end != std::string::npos) {
            line = w.pending.substr(0, end);
            // Bytes after the newline stay in pending for the next call.
            w.pending.erase(0, end + 1);
            return true;
        }
        const long left = long(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                .count());
        if (left <= 0) return false;
        pollfd p{w.fromWorker, POLLIN, 0};
        const int ready = ::poll(&p, 1, int(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        char buf[4096];
        const ssize_t n = ::read(w.fromWorker, buf, sizeof buf);
        // 0 means the worker closed its end, usually by exiting.
        if (n <= 0) return false;
        w.pending.append(buf, size_t(n));
    }
}

Verdict ProcessVerifier::verify(const std::string& replay, long claimedDistance) {
    Worker* w = nullptr;
    {
        std::unique_lock<std::mutex> lock(mMutex);
        for (;;) {
            for (Worker& candidate : mWorkers)
                if (!candidate.busy) {
                    w = &candidate;
                    break;
                }
            if (w) break;
            mFree.wait(lock);
        }
        // The flag gives this thread the worker to itself, so the slow check runs without the lock
        // and other workers serve other threads.
        w->busy = true;
    }
    Verdict v;
    // A claim of 1200 m with a 5000-byte replay sends "1200 5000", a newline, then the raw bytes.
    const std::string head = std::to_string(claimedDistance) + " " + std::to_string(replay.size()) + "\n";
    std::string line;
    const bool ok = (w->pid > 0 || spawn(*w)) && writeAll(w->toWorker, head.data(), head.size()) &&
                    writeAll(w->toWorker, replay.data(), replay.size()) && readLine(*w, line);
    if (!ok) {
        // Dead, stuck or never started: the next run gets a fresh worker.
        stop(*w);
        v.unavailable = true;
        v.reason = "The run could not be checked just now";
    } else if (line.rfind("1 ", 0) == 0) {
        // "1 1200 3" reads as distance 1200 on planet 3; both numbers must be there.
        v.ok = std::sscanf(line.c_str() + 2, "%ld %d", &v.distance, &v.planet) == 2;
        if (!v.ok) v.reason = "The replay check answered nonsense";
    } else {
        // The reason follows "0 "; an empty one gets the general text.
        v.reason = line.size() > 2 ? line.substr(2) : "The replay does not verify";
    }
    {
        std::lock_guard<std::mutex> lock(mMutex);
        w->busy = false;
    }
    mFree.notify_one();
    return v;
}

int runVerifyWorker(RunVerifier& verifier) {
    // The answers get stdout to themselves: whatever the game logs goes to stderr.
    const int answers = ::dup(1);
    ::dup2(2, 1);
    FILE* out = ::fdopen(answers, "w");
    if (!out) return 1;
    long claimed = 0;
    size_t size = 0;
    // Ends when the server closes the pipe, or at a header that is not two numbers.
    while (std::cin >> claimed >> size) {
        // Left in place, it would be taken as the replay's first byte.
        std::cin.get();  // the newline
        std::string replay(size, '\0');
        if (size && !std::cin.read(&replay[0], std::streamsize(size))) return 1;
        const Verdict v = verifier.verify(replay, claimed);
        if (v.ok)
            std::fprintf(out, "1 %ld %d\n", v.distance, v.planet);
        else
            std::fprintf(out, "0 %s\n",
                         oneLine(v.reason.empty() ? "The replay does not verify" : v.reason).c_str());
        // Output to a pipe is held in a buffer, and the server would wait for it until its
        // deadline.
        std::fflush(out);
    }
    std::fclose(out);
    return 0;
}

}  // namespace zws
