// The server tests' main: `--serve REDIS_PORT PORT_FILE` makes this binary a server child (the
// crash tests kill it), anything else runs the tests.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/server/ServerHarness.h"

int main(int argc, char** argv) {
    if (argc > 1 && !std::strcmp(argv[1], "--serve")) return zwstest::serveMain(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
