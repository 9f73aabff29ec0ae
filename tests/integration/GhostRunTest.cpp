// The ghost of the planet's best run, played headless on the real game: a run recorded by the
// autoplay becomes the best run, its replay then plays with the ghost on (the ghost and the dog
// climb together, the ghost waits while the run is paused, and the run ends as recorded), and
// again with the ghost off (no ghost, the same end). Best files the ghost cannot use give no ghost
// and one warning; autoplay runs with the ghost on end exactly as with it off.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "actors/GameModel.h"
#include "autoplay/Autoplay.h"
#include "engine/core/Director.h"
#include "progression/GameManager.h"
#include "progression/PlanetManager.h"
#include "progression/UserGameData.h"
#include "replay/ContentHash.h"
#include "replay/GhostRunner.h"
#include "replay/ReplayFormat.h"
#include "replay/ReplaySession.h"
#include "replay/RunRecorder.h"
#include "tests/support/GameScreenSupport.h"
#include "tests/support/HeadlessGame.h"
#include "tests/support/RunProcess.h"
#include "tests/support/SqlHelper.h"
#include "world/GameWorld.h"
#include "world/ModelLayer.h"
#include "world/Player.h"

namespace {

namespace fs = std::filesystem;
using replay::GhostRunner;

constexpr const char* kNoGhost = "gives no ghost";

UserGameData* userData() {
    return GameManager::instance()->getUserData();
}

GhostRunner* theGhost() {
    return dynamic_cast<GhostRunner*>(GameWorld::instance()->getRunGhost());
}

float gap(const eng::Vec2& a, const eng::Vec2& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

class GhostRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(game.booted());
        ASSERT_NE(theGhost(), nullptr) << "the launch installs the ghost in the world";
        GameManager::instance()->turnOffTutorial();
        planet = PlanetManager::instance()->getSelectedPlanet();
    }

    // One autoplay run to its end, from the main screen; it is the planet's best run (none yet).
    replay::Replay recordBestRun(unsigned long seed, long pauseAt) {
        AutoplayOptions options = AutoplayOptions::endlessPlay();
        options.seed = seed;
        options.revive = false;
        options.pauseAt = pauseAt;
        options.giveUpAfter = 12.0;
        options.out = nullptr;
        eng::RefPtr<Autoplay> player = Autoplay::create(options);
        EXPECT_TRUE(game.platform().stepUntil([&] { return !player->getSummaries().empty(); }, 60 * 120));
        player->stop();
        replay::Replay best;
        EXPECT_TRUE(replay::readReplayFile(replay::RunRecorder::bestFile(planet), best).ok());
        return best;
    }

    // Plays a replay on the game screen, calling `each` after every frame, until it has ended.
    replay::SessionResult playReplay(const replay::Replay& run, const std::function<void()>& each) {
        eng::Director::instance().popToRootScene();
        game.step(3);
        replay::ReplaySession session(run);
        std::string error;
        EXPECT_TRUE(session.start(error)) << error;
        for (int frame = 0; frame < 60 * 240 && !session.finished(); ++frame) {
            game.step(1);
            each();
        }
        EXPECT_TRUE(session.finished());
        replay::SessionResult result = session.result();
        session.stop();
        return result;
    }

    static void expectSameEnd(const replay::SessionResult& played, const replay::Replay& recorded) {
        ASSERT_TRUE(played.ok) << played.error;
        EXPECT_EQ(played.outcome.distance, recorded.outcome.distance);
        EXPECT_EQ(played.outcome.stars, recorded.outcome.stars);
        EXPECT_EQ(played.outcome.kills, recorded.outcome.kills);
        EXPECT_EQ(played.outcome.lines, recorded.outcome.lines);
        EXPECT_EQ(played.outcome.steps, recorded.outcome.steps);
    }

    zwtest::HeadlessGame game;
    int planet = 0;
};

TEST_F(GhostRun, TheBestRunsGhostClimbsWithItsReplayInLockstepAndChangesNothing) {
    userData()->setGhostState(true);
    // Paused once, two seconds in: the best run's own wait is left out of the ghost's path.
    const replay::Replay best = recordBestRun(21, 120);
    ASSERT_TRUE(best.hasOutcome);
    ASSERT_GT(best.track.size(), 60u);
    EXPECT_FALSE(theGhost()->isPlaying()) << "no best run yet, so the recorded run had no ghost";

    GameWorld* world = GameWorld::instance();
    GhostRunner* ghost = theGhost();
    bool paused = false;
    int frames = 0, compared = 0, exact = 0;
    float worst = 0.f, lowest = 1e9f, highest = -1e9f;
    eng::Vec2 lastGhost;
    uint32_t lastClock = 0;
    const replay::SessionResult withGhost = playReplay(best, [&] {
        if (world->getState() == GameWorld::State::Idle) return;
        GameModel* model = ghost->getGhostModel();
        ASSERT_NE(model, nullptr) << "a ghost plays from the run's start";
        Player* dog = world->getPlayer();
        ASSERT_NE(dog, nullptr);
        if (frames++ == 0) {
            // Faint, pale, beneath the ladder and the models, and the same size as the dog.
            EXPECT_EQ(model->getName(), GhostRunner::kGhostName);
            EXPECT_EQ(model->getOpacity(), GhostRunner::kOpacity);
            EXPECT_LT(model->getOpacity(), 128);
            EXPECT_EQ(model->getColor(), GhostRunner::kTint);
            EXPECT_TRUE(model->isVisible());
            EXPECT_LT(ghost->getLocalZOrder(), world->getModelLayer()->getLocalZOrder());
            EXPECT_FLOAT_EQ(std::fabs(model->getScaleY()), std::fabs(dog->getScaleY()));
            EXPECT_EQ(ghost->getGhostDog(), best.setup.dog);
        }
        const eng::Vec2 at = model->getPosition();
        const GameWorld::State state = world->getState();
        if (state == GameWorld::State::Pause) {
            paused = true;
            EXPECT_EQ(ghost->getGhostStep(), lastClock) << "the ghost waits while the run is paused";
            EXPECT_EQ(at, lastGhost);
        } else if (state == GameWorld::State::Running && model->isVisible()) {
            // The same run: the ghost is where the dog is, up to the track's whole points between
            // samples and, after the pause, up to one sample's way ahead (the wait's part-sample).
            const float d = gap(at, dog->getPosition());
            worst = std::max(worst, d);
            EXPECT_LT(d, paused ? 30.f : 16.f) << "run step " << world->getRunStep();
            if (!paused) {
                EXPECT_EQ(ghost->getGhostStep(), world->getRunStep())
                    << "no pause yet: the clock is the run's step";
                if (world->getRunStep() % replay::kTrackEvery == 0) {
                    // On a sample: exactly the recorded track point, the dog within its rounding.
                    const size_t k = world->getRunStep() / replay::kTrackEvery - 1;
                    ASSERT_LT(k, best.track.size());
                    EXPECT_EQ(at, (eng::Vec2{best.track[k].x, best.track[k].y}));
                    EXPECT_LE(d, 1.5f) << "run step " << world->getRunStep();
                    ++exact;
                }
            }
            ++compared;
            lowest = std::min(lowest, at.y);
            highest = std::max(highest, at.y);
        }
        lastGhost = at;
        lastClock = ghost->getGhostStep();
    });
    expectSameEnd(withGhost, best);
    EXPECT_TRUE(paused) << "the replay paused as the recorded run did";
    EXPECT_GT(compared, 300);
    EXPECT_GT(exact, 10);
    EXPECT_GT(highest - lowest, 500.f) << "the ghost climbed";
    std::printf("ghost vs dog: %d frames compared, farthest %.1f points\n", compared, worst);

    // The setting off: the next run has no ghost, and still ends the same.
    userData()->setGhostState(false);
    bool sawGhost = false;
    const replay::SessionResult without = playReplay(best, [&] {
        if (ghost->isPlaying() || game.findNode(GhostRunner::kGhostName)) sawGhost = true;
    });
    expectSameEnd(without, best);
    EXPECT_FALSE(sawGhost);
}

// A best file made by hand: the planet's run with a straight track and a wait in its middle.
replay::Replay handMadeBest(int planet) {
    replay::Replay r;
    r.contentHash = replay::currentContentHash();
    r.setup.planet = planet;
    r.setup.dog = 1;
    r.setup.viewHeight = 480;
    r.hasOutcome = true;
    r.outcome.distance = 7;
    r.outcome.steps = 400;
    for (int i = 1; i <= 30; ++i) r.track.push_back({60.f, 100.f + 20.f * i});  // 20 points a sample
    for (int i = 0; i < 10; ++i) r.track.push_back(r.track.back());             // paused: stands still
    for (int i = 1; i <= 10; ++i) r.track.push_back({60.f + 15.f * i, 700.f});  // walks right
    return r;
}

TEST_F(GhostRun, BestFilesTheGhostCannotUseGiveNoGhostAndOneWarning) {
    userData()->setGhostState(true);
    // The dog climbs on untouched for as long as the ghost needs to walk its whole track.
    GameManager::instance()->setDebugProperty("noCollision", 1);
    const replay::Replay good = handMadeBest(planet);
    const std::vector<uint8_t> goodBytes = replay::encodeReplay(good);
    replay::Replay foreign = good;
    foreign.contentHash ^= 1;
    replay::Replay otherPlanet = good;
    otherPlanet.setup.planet = planet + 1;
    std::vector<uint8_t> later = goodBytes;
    later[4] = 9;  // a later format version
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;  // part of the warning
    };
    const Case cases[] = {
        {"half a file", std::vector<uint8_t>(goodBytes.begin(), goodBytes.begin() + goodBytes.size() / 2),
         "damaged"},
        {"garbage", std::vector<uint8_t>(3000, 0x5a), "not a Zigwalk replay"},
        {"a later format", later, "format 9"},
        {"other content", replay::encodeReplay(foreign), "other game content"},
        {"another planet", replay::encodeReplay(otherPlanet), "a run of planet"},
    };
    fs::create_directories(replay::RunRecorder::folder());
    const std::string file = replay::RunRecorder::bestFile(planet);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(replay::writeReplayFile(file, c.bytes));
        game.log().clear();
        // Two runs on the same file: no ghost in either, one warning for both.
        for (int run = 0; run < 2; ++run) {
            eng::Director::instance().popToRootScene();
            game.step(2);
            ASSERT_NE(zwtest::openGameScreen(game), nullptr);
            game.step(30);
            EXPECT_EQ(GameWorld::instance()->getState(), GameWorld::State::Running) << "the run plays on";
            EXPECT_FALSE(theGhost()->isPlaying());
            EXPECT_EQ(game.findNode(GhostRunner::kGhostName), nullptr);
        }
        EXPECT_EQ(game.log().count(kNoGhost), 1u) << game.log().text();
        EXPECT_TRUE(game.log().contains(c.reason)) << game.log().text();
    }

    // The good file after them: a ghost, along its track with the wait left out.
    ASSERT_TRUE(replay::writeReplayFile(file, goodBytes));
    game.log().clear();
    eng::Director::instance().popToRootScene();
    game.step(2);
    ASSERT_NE(zwtest::openGameScreen(game), nullptr);
    ASSERT_TRUE(theGhost()->isPlaying());
    const GhostRunner* ghost = theGhost();
    const uint32_t every = replay::kTrackEvery;
    EXPECT_EQ(ghost->positionAt(30 * every), (eng::Vec2{60.f, 700.f}));
    EXPECT_EQ(ghost->positionAt(31 * every), (eng::Vec2{75.f, 700.f})) << "the wait is left out";
    const eng::Vec2 between = ghost->positionAt(30 * every + 2);
    EXPECT_NEAR(between.x, 65.f, 1e-3f) << "between samples: a straight line";
    EXPECT_NEAR(between.y, 700.f, 1e-3f);
    EXPECT_EQ(ghost->endStep(), 40 * every);
    // It walks right along the last part, then fades out and goes where the track ends.
    ASSERT_TRUE(game.platform().stepUntil([&] { return ghost->getGhostStep() >= 35 * every; }, 600));
    GameModel* model = ghost->getGhostModel();
    ASSERT_NE(model, nullptr);
    EXPECT_GT(model->getScaleX(), 0.f) << "faces right";
    ASSERT_TRUE(
        game.platform().stepUntil([&] { return ghost->getGhostStep() >= ghost->endStep() + 10; }, 600));
    EXPECT_LT(model->getOpacity(), GhostRunner::kOpacity);
    EXPECT_EQ(model->getPosition(), (eng::Vec2{210.f, 700.f}));
    ASSERT_TRUE(game.platform().stepUntil(
        [&] { return ghost->getGhostStep() >= ghost->endStep() + GhostRunner::kFadeSteps; }, 600));
    EXPECT_FALSE(model->isVisible());
    EXPECT_EQ(game.log().count(kNoGhost), 0u);
}

TEST_F(GhostRun, NoGhostInTheTutorialNorWithoutABestRun) {
    userData()->setGhostState(true);
    // No best file yet: no ghost and nothing to warn about.
    ASSERT_NE(zwtest::openGameScreen(game), nullptr);
    game.step(10);
    EXPECT_FALSE(theGhost()->isPlaying());
    EXPECT_EQ(game.log().count(kNoGhost), 0u);

    fs::create_directories(replay::RunRecorder::folder());
    ASSERT_TRUE(replay::writeReplayFile(replay::RunRecorder::bestFile(planet),
                                        replay::encodeReplay(handMadeBest(planet))));
    eng::Director::instance().popToRootScene();
    game.step(2);
    GameManager::instance()->resetTutorial();
    eng::Director::instance().pushScene(GameSceneLayer::createScene());
    game.step(10);
    ASSERT_TRUE(GameWorld::instance()->getRunSetup().tutorial);
    EXPECT_FALSE(theGhost()->isPlaying());
    EXPECT_EQ(game.findNode(GhostRunner::kGhostName), nullptr);
}

// --- whole autoplay sessions in child processes --------------------------------------------------

std::vector<std::string> jsonLines(const std::string& output) {
    std::vector<std::string> lines;
    std::regex json(R"(\{"seed":\d+,[^}]*\})");
    for (std::sregex_iterator it(output.begin(), output.end(), json), end; it != end; ++it)
        lines.push_back(it->str());
    return lines;
}

TEST(GhostAutoplay, RunsWithTheGhostOnEndExactlyAsWithItOff) {
    // The same seeded session (the tutorial, then runs one after another, each new best the next
    // run's ghost) on a data directory with the ghost on and on one with it off.
    std::vector<std::string> dirs;
    std::vector<std::vector<std::string>> lines;
    std::vector<std::string> outputs;
    for (const bool on : {true, false}) {
        char pattern[] = "/tmp/zw-ghost-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dirs.push_back(pattern);
        if (on) {
            ASSERT_EQ(
                zwtest::sql(dirs.back() + "/zigwalk.db",
                            "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID;"
                            "INSERT INTO kv VALUES ('zigwalk.ghostOn', 1);"),
                "");
        }
        const zwtest::ProcessResult run =
            zwtest::runZigwalk({"--headless", "--autoplay", "--verbose", "--seed", "8", "--minutes", "1.5",
                                "--give-up-after", "4", "--data-dir", dirs.back()});
        EXPECT_EQ(run.exitCode, 0) << zwtest::outputTail(run);
        lines.push_back(jsonLines(run.output));
        outputs.push_back(run.output);
    }
    ASSERT_GE(lines[0].size(), 3u) << outputs[0];
    EXPECT_EQ(lines[0], lines[1]);
    EXPECT_NE(outputs[0].find("plays as a ghost"), std::string::npos)
        << "the ghost played in the runs after the first";
    EXPECT_EQ(outputs[1].find("plays as a ghost"), std::string::npos);
    for (const std::string& output : outputs) EXPECT_EQ(output.find(kNoGhost), std::string::npos);
    std::error_code ignored;
    for (const std::string& dir : dirs) fs::remove_all(dir, ignored);
}

}  // namespace
