// The server tests' main: `--serve REDIS_PORT PORT_FILE` makes this binary a server child (the
// crash tests kill it), `--verify-worker` a replay-checking worker with the stand-in check;
// anything else runs the tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "server/ProcessVerifier.h"

#include "tests/server/ServerHarness.h"

namespace {
// The stand-in check as a worker process; the replay "CRASH" makes the worker die mid-check.
class WorkerVerifier : public zwstest::TestVerifier {
public:
    zws::Verdict verify(const std::string& replay, long claimed) override {
        if (replay == "CRASH") std::_Exit(3);
        return TestVerifier::verify(replay, claimed);
    }
};
}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && !std::strcmp(argv[1], "--serve")) return zwstest::serveMain(argc, argv);
    if (argc > 1 && !std::strcmp(argv[1], "--verify-worker")) {
        WorkerVerifier verifier;
        return zws::runVerifyWorker(verifier);
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
