// Runs a program (the zigwalk binary, usually) and collects its exit code and its output
// (stdout and stderr together), for tests of the command line.
#pragma once

#include <string>
#include <vector>

namespace zwtest {

struct ProcessResult {
    int exitCode = -1;  // -1 when it could not start or died from a signal
    int signal = 0;     // the signal that killed it, if any
    std::string output;
};

// `unsetEnv` names environment variables removed for the child; `setEnv` holds "NAME=value" entries.
ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& unsetEnv = {},
                         const std::vector<std::string>& setEnv = {});

// The zigwalk executable that this build made.
ProcessResult runZigwalk(const std::vector<std::string>& args, const std::vector<std::string>& unsetEnv = {},
                         const std::vector<std::string>& setEnv = {});

}  // namespace zwtest
