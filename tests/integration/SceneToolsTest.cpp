// The scene tools of the zigwalk executable: --lint-scene exit codes and output, --preview
// headless (it loads and runs the scene file; the screenshot path is covered by the render tests).
#include <gtest/gtest.h>

#include <string>

#include "tests/support/RunProcess.h"

namespace {
// Serves as the asset root of each run below, so bare names such as "sample.csb" resolve inside
// it; lint_bad.csb is instead passed by its full path.
const std::string kScenes = std::string(ZW_TEST_FIXTURES) + "/scenes";
}

TEST(SceneTools, LintScenePassesCleanFilesAndFailsBrokenOnes) {
    auto ok = zwtest::runZigwalk({"--assets", kScenes, "--lint-scene", "sample.csb", "nested.csb"});
    EXPECT_EQ(ok.exitCode, 0) << ok.output;
    EXPECT_NE(ok.output.find("lint-scene: 2 files, 0 errors"), std::string::npos) << ok.output;

    // One good and one broken file together: a single broken file is enough to turn the exit code
    // of the whole run to 1.
    auto bad =
        zwtest::runZigwalk({"--assets", kScenes, "--lint-scene", "sample.csb", kScenes + "/lint_bad.csb"});
    EXPECT_EQ(bad.exitCode, 1) << bad.output;
    EXPECT_NE(bad.output.find("lint_bad.csb: error: root/twin[0]: picture \"nope.png\" not found"),
              std::string::npos)
        << bad.output;
    // The count is pinned, so a change to lint_bad.csb or to the lint rules has to update this
    // number too.
    EXPECT_NE(bad.output.find("13 errors"), std::string::npos) << bad.output;

    // Without a file to check the tool exits with 2, which keeps wrong usage apart from the 1 of a
    // scene with errors.
    auto none = zwtest::runZigwalk({"--assets", kScenes, "--lint-scene"});
    EXPECT_EQ(none.exitCode, 2) << none.output;
}

TEST(SceneTools, PreviewRunsTheSceneHeadless) {
    // --frames 5 bounds the run, so the process ends by itself and its exit code can be read.
    auto ok = zwtest::runZigwalk({"--assets", kScenes, "--headless", "--frames", "5", "--preview",
                                  "sample.csb", "--animation", "intro"});
    EXPECT_EQ(ok.exitCode, 0) << ok.output;
    auto missing =
        zwtest::runZigwalk({"--assets", kScenes, "--headless", "--frames", "5", "--preview", "nope.csb"});
    EXPECT_EQ(missing.exitCode, 1) << missing.output;
    EXPECT_NE(missing.output.find("SceneLoader: cannot load \"nope.csb\""), std::string::npos)
        << missing.output;
    // The same file loads above with "intro", so the exit code 1 here comes from the unknown
    // animation name alone.
    auto noAnimation = zwtest::runZigwalk({"--assets", kScenes, "--headless", "--frames", "5", "--preview",
                                           "sample.csb", "--animation", "jump"});
    EXPECT_EQ(noAnimation.exitCode, 1) << noAnimation.output;
}
