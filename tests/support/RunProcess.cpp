/*
 * Starts a program with fork and execve, gathers its stdout and stderr through one pipe, and turns
 * its end into a ProcessResult. The ChildProcess constructor builds the argument and environment
 * arrays, forks, and hands the read end of the pipe to a reader thread. wait() reaps the child
 * first, then joins that thread, and takes the text after the join, because until then the thread
 * may still append to it. The run functions go through runProcess, which starts a child and waits
 * for it at once; the helpers after them judge a finished result or tell which test is running and
 * where.
 */
#include "tests/support/RunProcess.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace zwtest {

// Drains the child's output pipe on a thread of its own, so a child that writes a lot never
// blocks on a full pipe while the test waits for something else.
struct ChildProcess::Reader {
    int fd = -1;
    std::string output;
    std::thread thread;
    // fd is set before the thread starts because the thread reads it without a lock. From here
    // until finish() has joined the thread, output belongs to the thread.
    void start(int readFd) {
        fd = readFd;
        thread = std::thread([this] {
            char buf[4096];
            ssize_t n;
            while ((n = ::read(fd, buf, sizeof buf)) > 0) output.append(buf, static_cast<size_t>(n));
        });
    }
    // Joins before closing, so that the descriptor is not closed under a read in progress. A
    // second call does nothing, since the thread is no longer joinable and fd is -1; wait() and
    // the destructor can therefore both call it.
    void finish() {
        if (thread.joinable()) thread.join();
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::vector<std::string>& unsetEnv, const std::vector<std::string>& setEnv)
    : mReader(std::make_unique<Reader>()) {
    int fds[2];
    // Without a pipe mPid stays -1, so started() is false and wait() returns the default result
    // with exitCode -1.
    if (::pipe(fds) != 0) return;

    // Everything the child needs is prepared before fork: only exec-safe calls after it.
    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        bool drop = false;
        for (const auto& u : unsetEnv) drop = drop || u == name;
        // A variable named in setEnv is dropped from the inherited copy too: with A=1 inherited
        // and A=2 in setEnv, A=1 is left out here and A=2 is appended below.
        for (const auto& s : setEnv) drop = drop || s.substr(0, s.find('=')) == name;
        if (!drop) envStrings.push_back(entry);
    }
    for (const auto& s : setEnv) envStrings.push_back(s);
    // envp and argv hold pointers into envStrings and argStrings, so those vectors must not change
    // once the pointers are taken. execve needs the null at the end of each array.
    std::vector<char*> envp;
    for (auto& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> argStrings{program};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argStrings) argv.push_back(a.data());
    argv.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return;
    }
    // When execve fails, the child leaves with code 127 through _exit, which neither runs exit
    // handlers nor flushes the stdio buffers copied from the test process.
    if (pid == 0) {
        ::dup2(fds[1], 1);
        ::dup2(fds[1], 2);
        ::close(fds[0]);
        ::close(fds[1]);
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    // The parent's write end has to be closed by now: while it stayed open, the reader would not
    // see the end of the pipe and finish() would hang.
    mPid = pid;
    mReader->start(fds[0]);
}

ChildProcess::~ChildProcess() {
    // The kill comes first because wait() blocks until the child ends.
    if (started() && !mReaped) {
        ::kill(mPid, SIGKILL);
        wait();
    }
    // Needed even if nothing was waited for: destroying a std::thread that is still joinable
    // terminates the process.
    mReader->finish();
}

bool ChildProcess::running() const {
    if (!started() || mReaped) return false;
    // A child that has exited but is not yet reaped is a zombie: waitid with WNOWAIT sees it
    // without reaping it, so wait() still gets its status.
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(mPid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return false;
    // With WNOHANG, waitid also succeeds while the child is still running and then leaves si_pid
    // at 0.
    return info.si_pid == 0;
}

void ChildProcess::kill(int signal) const {
    // Once the child is reaped the system may give its number to another process, so no signal is
    // sent after that.
    if (started() && !mReaped) ::kill(mPid, signal);
}

ProcessResult ChildProcess::wait() {
    if (!started() || mReaped) return mResult;
    int status = 0;
    if (::waitpid(mPid, &status, 0) == mPid) {
        if (WIFEXITED(status)) mResult.exitCode = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) mResult.signal = WTERMSIG(status);
    }
    // Set even when waitpid failed, so later calls return the stored result instead of waiting
    // again.
    mReaped = true;
    // The pipe closes once the child and anything it started have gone.
    mReader->finish();
    mResult.output = std::move(mReader->output);
    return mResult;
}

ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& unsetEnv, const std::vector<std::string>& setEnv) {
    ChildProcess child(program, args, unsetEnv, setEnv);
    return child.wait();
}

ProcessResult runZigwalk(const std::vector<std::string>& args, const std::vector<std::string>& unsetEnv,
                         const std::vector<std::string>& setEnv) {
    return runProcess(ZW_BINARY, args, unsetEnv, setEnv);
}

ProcessResult runTestCase(const std::string& fullName, const std::vector<std::string>& setEnv) {
    // Until execve replaces it, the forked child is still this test binary, so /proc/self/exe
    // names the right program there.
    return runProcess("/proc/self/exe", {"--gtest_filter=" + fullName, "--gtest_also_run_disabled_tests"}, {},
                      setEnv);
}

ProcessResult runTestCaseInUserNamespace(const std::string& fullName) {
    char self[4096];
    // The real path is needed because inside unshare /proc/self/exe would name unshare itself.
    // readlink writes no terminator, hence the byte kept back for it.
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return {kNoUserNamespace, 0, "cannot find this test binary"};
    self[n] = '\0';
    for (const char* unshare : {"/usr/bin/unshare", "/bin/unshare"}) {
        if (::access(unshare, X_OK) != 0) continue;
        // First see whether a namespace can be made at all, so a refusal is told apart from a
        // failing case.
        ProcessResult probe = runProcess(unshare, {"-Urm", "true"});
        if (probe.exitCode != 0) return {kNoUserNamespace, 0, "no user namespace here: " + probe.output};
        return runProcess(unshare,
                          {"-Urm", self, "--gtest_filter=" + fullName, "--gtest_also_run_disabled_tests"}, {},
                          {"ZW_IN_USER_NAMESPACE=1"});
    }
    return {kNoUserNamespace, 0, "no unshare program (util-linux)"};
}

std::string currentTestName() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return info ? std::string(info->test_suite_name()) + "." + info->name() : std::string();
}

bool inUserNamespace() {
    const char* flag = std::getenv("ZW_IN_USER_NAMESPACE");
    return flag && std::strcmp(flag, "1") == 0;
}

bool ranOnlyAndPassed(const ProcessResult& result, const std::string& fullName) {
    // The newline after the RUN name and the space after the OK name end the match, so Suite.Case
    // is not mistaken for Suite.Case2.
    const std::string& out = result.output;
    return result.exitCode == 0 && out.find("[ RUN      ] " + fullName + "\n") != std::string::npos &&
           out.find("[       OK ] " + fullName + " ") != std::string::npos &&
           out.find("[==========] 1 test from 1 test suite ran.") != std::string::npos &&
           out.find("[  PASSED  ] 1 test.") != std::string::npos;
}

std::string outputTail(const ProcessResult& result, size_t chars) {
    const std::string& out = result.output;
    return out.size() > chars ? out.substr(out.size() - chars) : out;
}

}  // namespace zwtest
