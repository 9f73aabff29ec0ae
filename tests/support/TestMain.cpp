// Entry point of every test binary. After each test the autorelease pool is drained, and at exit
// the director is torn down, so that leak checking sees only real leaks.
#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/core/Ref.h"

namespace {
class EngineCleanup : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { eng::AutoreleasePool::instance().clear(); }
    void OnTestProgramEnd(const ::testing::UnitTest&) override { eng::Director::destroyInstance(); }
};
}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new EngineCleanup);
    return RUN_ALL_TESTS();
}
