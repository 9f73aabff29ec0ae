// A run played with a developer switch that changes its course (the GM screen's collision off, a
// fixed map) is not kept as a replay: the replay format carries neither switch, so its replay would
// play an ordinary run and end elsewhere, and such a run would become the planet's best (the ghost)
// and be sent to the online board. An ordinary run on the same screen is kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "progression/GameManager.h"
#include "progression/PlanetManager.h"
#include "replay/ReplayFormat.h"
#include "replay/RunRecorder.h"
#include "tests/support/GameScreenSupport.h"
#include "tests/support/HeadlessGame.h"
#include "tests/support/LogCapture.h"
#include "world/GameWorld.h"
#include "world/StateLogic.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kNotRecorded = "this run is not recorded";

class RunRecorderSwitches : public ::testing::Test {
protected:
    void TearDown() override {
        GameManager::instance()->setDebugProperty("noCollision", 0);
        GameManager::instance()->resetDebugMap();
    }

    // Plays a run on the game screen for two seconds and ends it as a hit with no revive left does.
    void playAndEndARun() {
        ASSERT_NE(zwtest::openGameScreen(game), nullptr);
        game.step(120);
        GameWorld* world = GameWorld::instance();
        world->setReviveCount(kMaxReviveCount);  // no continue offer: the run ends at once
        world->handleGameOver();
        game.step(60 * 4);  // the dying animation, then the end
    }

    zwtest::HeadlessGame game;
};

TEST_F(RunRecorderSwitches, RunsWithSwitchesThatChangeTheirCourseAreNotKept) {
    struct Case {
        const char* what;
        std::function<void()> set;
        bool kept;
    };
    const Case cases[] = {
        {"no switch", [] {}, true},
        {"collision off", [] { GameManager::instance()->setDebugProperty("noCollision", 1); }, false},
        {"a fixed map", [] { GameManager::instance()->setDebugMap(0); }, false},
    };
    const int planet = PlanetManager::instance()->getSelectedPlanet();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ignored;
        fs::remove_all(replay::RunRecorder::folder(), ignored);
        TearDown();
        c.set();
        zwtest::LogCapture log(false);
        playAndEndARun();
        const std::string last = replay::RunRecorder::folder() + replay::RunRecorder::kLastFile;
        EXPECT_EQ(fs::exists(last), c.kept) << log.text();
        EXPECT_EQ(log.contains(kNotRecorded), !c.kept) << log.text();
        if (c.kept) {
            replay::Replay run;
            const replay::ReadResult read = replay::readReplayFile(last, run);
            ASSERT_TRUE(read.ok()) << read.message;
            EXPECT_TRUE(run.hasOutcome);
            EXPECT_GT(run.outcome.steps, 100u);
        } else {
            EXPECT_FALSE(fs::exists(replay::RunRecorder::bestFile(planet)));
            EXPECT_FALSE(replay::RunRecorder::instance().current().hasOutcome)
                << "the online board is handed only a run that ended recorded";
        }
        eng::Director::instance().popToRootScene();
        game.step(3);
    }
}

}  // namespace
