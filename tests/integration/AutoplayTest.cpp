// The autoplay plays real headless runs: through touches only it draws lines, the dog climbs,
// a seed replays the same run, --revive takes the continue offers, --minutes chains runs.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/RunProcess.h"

namespace {

// A fresh data directory per run: saves from one run must not change the next.
class AutoplayRun : public ::testing::Test {
protected:
    void TearDown() override {
        std::error_code ignored;
        for (const std::string& dir : mDirs) std::filesystem::remove_all(dir, ignored);
    }

    // The JSON lines the run printed, in order.
    std::vector<std::string> play(std::vector<std::string> args) {
        char dir[] = "/tmp/zw-autoplay-XXXXXX";
        if (!mkdtemp(dir)) return {};
        mDirs.push_back(dir);
        args.insert(args.begin(), {"--headless", "--autoplay", "--data-dir", dir});
        zwtest::ProcessResult run = zwtest::runZigwalk(args);
        EXPECT_EQ(run.exitCode, 0) << run.output.substr(run.output.size() > 2000 ? run.output.size() - 2000
                                                                                 : 0);
        std::vector<std::string> lines;
        std::regex json(
            R"(\{"seed":\d+,"planet":\d+,"dog":\d+,"distance":\d+,"stars":\d+,"kills":\d+,)"
            R"("lines":\d+,"potions":\d+,"capsules":\d+,"revives":\d+,"frames":\d+,"endMap":-?\d+\})");
        for (std::sregex_iterator it(run.output.begin(), run.output.end(), json), end; it != end; ++it)
            lines.push_back(it->str());
        return lines;
    }

    static long field(const std::string& line, const std::string& name) {
        std::smatch m;
        if (!std::regex_search(line, m, std::regex("\"" + name + "\":(-?\\d+)"))) return -1;
        return std::stol(m[1]);
    }

    std::vector<std::string> mDirs;
};

// Runs are cut at half a game minute where a whole run is not the point: the autoplay now plays runs
// of several minutes, and the sanitizer build plays about fifty times slower.
TEST_F(AutoplayRun, PlaysOneRunThroughTouchesAndASeedReplaysIt) {
    std::vector<std::string> first = play({"--seed", "5", "--minutes", "0.5"});
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(field(first[0], "seed"), 5);
    EXPECT_GT(field(first[0], "lines"), 0) << first[0];
    EXPECT_GT(field(first[0], "distance"), 5) << first[0];
    EXPECT_GT(field(first[0], "frames"), 60) << first[0];
    EXPECT_EQ(field(first[0], "revives"), 0) << "gives up unless told to revive";

    std::vector<std::string> again = play({"--seed", "5", "--minutes", "0.5"});
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0], first[0]);
}

TEST_F(AutoplayRun, RevivesWhenToldAndChainsRunsForTheMinutesAsked) {
    // (A seed whose dog is hurt well within the three minutes today.)
    std::vector<std::string> revived = play({"--seed", "3", "--revive", "--minutes", "3"});
    ASSERT_EQ(revived.size(), 1u);
    EXPECT_GT(field(revived[0], "revives"), 0) << revived[0];
    // Every run's end, not only the first: the game screen shows the same offer again each time.
    // (Runs that stop drawing after two seconds are hit soon, revive and are hit again.)
    const std::vector<std::string> each =
        play({"--seed", "1", "--revive", "--give-up-after", "2", "--runs", "3"});
    ASSERT_EQ(each.size(), 3u);
    for (const std::string& run : each) EXPECT_EQ(field(run, "revives"), 1) << run;

    // Runs follow one another with the next seed each until the game time is up.
    // (A seed whose first run is short today, so that a second one follows.)
    std::vector<std::string> chained = play({"--seed", "8", "--minutes", "2"});
    ASSERT_GE(chained.size(), 1u);
    long before = 0;  // the frames of the runs before the last
    for (size_t i = 0; i < chained.size(); ++i) {
        EXPECT_EQ(field(chained[i], "seed"), 8 + long(i));
        if (i + 1 < chained.size()) before += field(chained[i], "frames");
    }
    EXPECT_LT(before, 2L * 60L * 60L);
    EXPECT_GE(before + field(chained.back(), "frames"), 2L * 60L * 60L - 60L * long(chained.size()));
    // The run still going when the time is up ends the program there: a soak lasts what it asks.
    EXPECT_LE(before + field(chained.back(), "frames"), 2L * 60L * 60L);
}

// --runs stops after that many whole runs, before the game time asked for is up; with less time
// than the runs need, the time still ends it (the run going on then reported as it stands).
TEST_F(AutoplayRun, RunsStopsAfterTheRunsAskedOrWhenTheTimeIsUp) {
    std::vector<std::string> three =
        play({"--seed", "1", "--give-up-after", "2", "--runs", "3", "--minutes", "10"});
    ASSERT_EQ(three.size(), 3u);
    for (size_t i = 0; i < three.size(); ++i) EXPECT_EQ(field(three[i], "seed"), 1 + long(i)) << three[i];

    std::vector<std::string> cut =
        play({"--seed", "1", "--give-up-after", "2", "--runs", "50", "--minutes", "0.5"});
    ASSERT_GE(cut.size(), 1u);
    EXPECT_LT(cut.size(), 50u);
    long frames = 0;
    for (const std::string& line : cut) frames += field(line, "frames");
    EXPECT_LE(frames, 30L * 60L);
}

TEST_F(AutoplayRun, PlanetAndDogChoicesAreReportedAndBadValuesRefused) {
    std::vector<std::string> lines = play({"--seed", "3", "--planet", "2", "--dog", "2", "--minutes", "0.5"});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(field(lines[0], "planet"), 2);
    EXPECT_EQ(field(lines[0], "dog"), 2);

    for (const char* bad : {"--seed=-1", "--minutes=0", "--planet=x", "--dog=0", "--runs=0", "--runs=x"}) {
        zwtest::ProcessResult run = zwtest::runZigwalk({"--headless", "--autoplay", bad});
        EXPECT_EQ(run.exitCode, 2) << bad;
    }
}

}  // namespace
