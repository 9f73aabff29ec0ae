#include "tests/support/RunProcess.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

extern char** environ;

namespace zwtest {

ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& unsetEnv, const std::vector<std::string>& setEnv) {
    ProcessResult result;
    int fds[2];
    if (::pipe(fds) != 0) return result;

    // Everything the child needs is prepared before fork: only exec-safe calls after it.
    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        bool drop = false;
        for (const auto& u : unsetEnv) drop = drop || u == name;
        for (const auto& s : setEnv) drop = drop || s.substr(0, s.find('=')) == name;
        if (!drop) envStrings.push_back(entry);
    }
    for (const auto& s : setEnv) envStrings.push_back(s);
    std::vector<char*> envp;
    for (auto& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> argStrings{program};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argStrings) argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return result;
    }
    if (pid == 0) {
        ::dup2(fds[1], 1);
        ::dup2(fds[1], 2);
        ::close(fds[0]);
        ::close(fds[1]);
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0) result.output.append(buf, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    if (::waitpid(pid, &status, 0) == pid) {
        if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    }
    return result;
}

ProcessResult runZigwalk(const std::vector<std::string>& args, const std::vector<std::string>& unsetEnv,
                         const std::vector<std::string>& setEnv) {
    return runProcess(ZW_BINARY, args, unsetEnv, setEnv);
}

}  // namespace zwtest
