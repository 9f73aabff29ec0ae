// Entry point of every test binary. After each test the autorelease pool is drained, and at exit
// the director is torn down, so that leak checking sees only real leaks.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/Director.h"
#include "engine/core/Ref.h"

namespace {
class EngineCleanup : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { eng::AutoreleasePool::instance().clear(); }
    void OnTestProgramEnd(const ::testing::UnitTest&) override { eng::Director::destroyInstance(); }
};
}  // namespace

int main(int argc, char** argv) {
    // No sound card and no display are needed: SDL's dummy audio and offscreen video (EGL with
    // Mesa's software rasteriser). A driver set by the caller wins.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new EngineCleanup);
    return RUN_ALL_TESTS();
}
