// Runs a program (the zigwalk binary, usually, or this test binary on one of its child cases) and
// collects its exit code and its output (stdout and stderr together), for tests of the command
// line and of several processes on one data directory.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace zwtest {

struct ProcessResult {
    int exitCode = -1;  // -1 when it could not start or died from a signal
    int signal = 0;     // the signal that killed it, if any
    std::string output;
};

// A program started in the background; its output is collected as it comes. A child still running
// when the object goes is killed (SIGKILL) and reaped.
// `unsetEnv` names environment variables removed for the child; `setEnv` holds "NAME=value" entries.
class ChildProcess {
public:
    ChildProcess(const std::string& program, const std::vector<std::string>& args,
                 const std::vector<std::string>& unsetEnv = {}, const std::vector<std::string>& setEnv = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return mPid > 0; }
    pid_t pid() const { return mPid; }
    // True while the child has not exited (it is not reaped by asking).
    bool running() const;
    void kill(int signal) const;
    // Waits for the child to end and returns its status and all of its output.
    ProcessResult wait();

private:
    struct Reader;
    pid_t mPid = -1;
    bool mReaped = false;
    ProcessResult mResult;
    std::unique_ptr<Reader> mReader;
};

ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& unsetEnv = {},
                         const std::vector<std::string>& setEnv = {});

// The zigwalk executable that this build made.
ProcessResult runZigwalk(const std::vector<std::string>& args, const std::vector<std::string>& unsetEnv = {},
                         const std::vector<std::string>& setEnv = {});

// Runs one case of this test binary ("Suite.DISABLED_Case": child cases are kept disabled so that
// only a parent starts them) in a new process with `setEnv` added to its environment.
ProcessResult runTestCase(const std::string& fullName, const std::vector<std::string>& setEnv = {});

// Runs one case of this test binary again in a new user and mount namespace (util-linux's
// `unshare -Urm`), where an ordinary user is root enough to mount a filesystem of their own.
// `ZW_IN_USER_NAMESPACE=1` is set for the child. When no such namespace can be made here, the
// result's exitCode is kNoUserNamespace and its output says why.
constexpr int kNoUserNamespace = 125;
ProcessResult runTestCaseInUserNamespace(const std::string& fullName);
// True in a case started by runTestCaseInUserNamespace.
bool inUserNamespace();

// "Suite.Case" of the case running now, as a filter names it.
std::string currentTestName();

// Whether a test binary's output shows that it ran exactly the case `fullName` and that it passed.
// A filter that matches nothing also exits 0, so the exit code alone proves nothing.
bool ranOnlyAndPassed(const ProcessResult& result, const std::string& fullName);

// The last `chars` characters of a child's output, for failure messages.
std::string outputTail(const ProcessResult& result, size_t chars = 4000);

}  // namespace zwtest
