// Every run is a replay: runs the autoplay played (touches on the real screens) and recorded play
// again to the same end through the verifier, the command line replays and verifies them, and
// replays this game cannot play are refused with their reason.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "replay/ContentHash.h"
#include "replay/ReplayFormat.h"
#include "tests/support/RunProcess.h"
#include "verifier/ReplayVerifier.h"

namespace {

namespace fs = std::filesystem;

// Reads one whole-number field from a JSON line by searching for the quoted name, a colon and
// optional minus, so `"stars":12` gives 12. A missing field gives -1, which a caller can't tell
// from a stored -1. The name goes into the pattern unescaped, so it must be free of regex special
// characters.
long field(const std::string& line, const std::string& name) {
    std::smatch m;
    if (!std::regex_search(line, m, std::regex("\"" + name + "\":(-?\\d+)"))) return -1;
    return std::stol(m[1]);
}

// Picks the run summaries out of mixed program output, in the order they were printed. Other log
// text is skipped, and output without a summary gives an empty list.
std::vector<std::string> jsonLines(const std::string& output) {
    std::vector<std::string> lines;
    // A summary has to start with "seed" and end with "endMap". `[^}]*` can't cross a closing
    // brace, so two summaries never merge into one match; a nested object inside a summary would
    // stop it from matching.
    std::regex json(R"(\{"seed":\d+,[^}]*"endMap":-?\d+\})");
    for (std::sregex_iterator it(output.begin(), output.end(), json), end; it != end; ++it)
        lines.push_back(it->str());
    return lines;
}

class ReplayRun : public ::testing::Test {
protected:
    // Runs after a failed ASSERT too, so the verifier and the folders are released however a test
    // ends. The error_code overload keeps a failed removal from throwing.
    void TearDown() override {
        replay::shutdownVerifier();
        std::error_code ignored;
        for (const std::string& dir : mDirs) fs::remove_all(dir, ignored);
    }
    std::string tempDir() {
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char dir[] = "/tmp/zw-replay-XXXXXX";
        if (!mkdtemp(dir)) return {};
        mDirs.push_back(dir);
        return dir;
    }
    // Autoplay runs recorded into a folder: the JSON lines and the replay files in run order.
    std::vector<std::string> record(std::vector<std::string> args, std::vector<std::string>& files) {
        // Replays get a folder of their own, so that listing it below yields replay files and no
        // game data.
        const std::string data = tempDir(), kept = tempDir();
        args.insert(args.begin(), {"--headless", "--autoplay", "--data-dir", data, "--record", kept});
        const zwtest::ProcessResult run = zwtest::runZigwalk(args);
        // Shows only the tail of a long output: 5000 characters start at 3000, while 500 start at
        // 0, since the unsigned subtraction would wrap.
        EXPECT_EQ(run.exitCode, 0) << run.output.substr(run.output.size() > 2000 ? run.output.size() - 2000
                                                                                 : 0);
        for (const auto& entry : fs::directory_iterator(kept)) files.push_back(entry.path().string());
        // Directory iteration has no defined order. Callers pair files[i] with lines[i], so the
        // file names must sort in run order.
        std::sort(files.begin(), files.end());
        return jsonLines(run.output);
    }
    static std::vector<uint8_t> bytesOf(const std::string& file) {
        std::vector<uint8_t> bytes;
        // EXPECT and not ASSERT, because gtest's ASSERT macros can't be used in a function that
        // returns a value.
        EXPECT_TRUE(replay::readReplayBytes(file, bytes).ok()) << file;
        return bytes;
    }
    std::vector<std::string> mDirs;
};

TEST_F(ReplayRun, RecordedRunsPlayAgainToTheSameEndInOneProcess) {
    // The first run is the tutorial and then a revived run; the next ones follow on the same screen.
    std::vector<std::string> files;
    const std::vector<std::string> lines = record({"--seed", "3", "--revive", "--minutes", "6"}, files);
    // Two summaries mean at least one finished run, which makes files[0] and lines[0] below valid.
    ASSERT_GE(lines.size(), 2u);
    // The run the time cut short never ended, so it has no replay.
    ASSERT_EQ(files.size(), lines.size() - 1);
    std::string error;
    ASSERT_TRUE(replay::initVerifier(ZW_SOURCE_ASSETS, &error)) << error;
    for (size_t i = 0; i < files.size(); ++i) {
        const std::vector<uint8_t> bytes = bytesOf(files[i]);
        const replay::Verification v = replay::verifyReplay(bytes.data(), bytes.size());
        ASSERT_TRUE(v.ok) << files[i] << ": " << v.reason;
        EXPECT_EQ(v.seed, static_cast<uint32_t>(field(lines[i], "seed")));
        EXPECT_EQ(v.distance, field(lines[i], "distance")) << lines[i];
        EXPECT_EQ(v.stars, field(lines[i], "stars")) << lines[i];
        EXPECT_EQ(v.kills, field(lines[i], "kills")) << lines[i];
        EXPECT_EQ(v.lines, field(lines[i], "lines")) << lines[i];
        EXPECT_EQ(v.revives, field(lines[i], "revives")) << lines[i];
        // The claim is the distance carried by the replay itself; it must agree with the one the
        // verifier reached by playing.
        EXPECT_TRUE(v.hasClaim);
        EXPECT_EQ(v.claimedDistance, v.distance);
        // Rules out an empty agreement, such as both sides at 0 or a missing field's -1.
        EXPECT_GT(v.distance, 0);
    }
    EXPECT_GT(field(lines[0], "revives"), 0) << "a continue offer was answered and replayed";
    // Again, in the same process: a verification leaves nothing behind that changes the next.
    const std::vector<uint8_t> first = bytesOf(files[0]);
    EXPECT_EQ(replay::verifyReplay(first.data(), first.size()).distance, field(lines[0], "distance"));
}

TEST_F(ReplayRun, TheCommandLineReplaysAndVerifies) {
    std::vector<std::string> files;
    const std::vector<std::string> lines = record({"--seed", "5", "--minutes", "2"}, files);
    ASSERT_FALSE(files.empty());
    const zwtest::ProcessResult replayed = zwtest::runZigwalk({"--replay", files[0]});
    ASSERT_EQ(replayed.exitCode, 0) << replayed.output;
    const std::vector<std::string> out = jsonLines(replayed.output);
    // One replay file prints one summary, with no further run started after it.
    ASSERT_EQ(out.size(), 1u) << replayed.output;
    for (const char* name :
         {"seed", "planet", "dog", "distance", "stars", "kills", "lines", "potions", "revives"})
        EXPECT_EQ(field(out[0], name), field(lines[0], name)) << name << ": " << out[0] << " vs " << lines[0];

    const std::string metres = std::to_string(field(lines[0], "distance"));
    EXPECT_EQ(zwtest::runZigwalk({"--verify", files[0], "--expect-distance", metres}).exitCode, 0);
    // One metre too many is enough to fail, and the message names the distance actually reached.
    // Status 1 marks a mismatch, 2 a command line lacking the option.
    const zwtest::ProcessResult wrong = zwtest::runZigwalk(
        {"--verify", files[0], "--expect-distance", std::to_string(field(lines[0], "distance") + 1)});
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_NE(wrong.output.find("the run ends at " + metres + " m"), std::string::npos) << wrong.output;
    EXPECT_EQ(zwtest::runZigwalk({"--verify", files[0]}).exitCode, 2) << "--expect-distance is required";
}

TEST_F(ReplayRun, ReplaysThisGameCannotPlayAreRefusedWithTheirReason) {
    std::vector<std::string> files;
    record({"--seed", "5", "--minutes", "2"}, files);
    ASSERT_FALSE(files.empty());
    replay::Replay good;
    ASSERT_TRUE(replay::readReplayFile(files[0], good).ok());
    // The cases below build on the recorded end: its step count places the late touch, and its
    // distance is compared last.
    ASSERT_TRUE(good.hasOutcome);

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;  // a part of the message
    };
    std::vector<Case> cases;
    // The baseline for the cases, encoded from the decoded replay; it is verified itself at the
    // end, so a refusal comes from the change and not from re-encoding.
    const std::vector<uint8_t> bytes = replay::encodeReplay(good);
    cases.push_back(
        {"half a file", std::vector<uint8_t>(bytes.begin(), bytes.begin() + bytes.size() / 2), "damaged"});
    cases.push_back({"garbage", std::vector<uint8_t>(4096, 0xa5), "not a Zigwalk replay"});
    std::vector<uint8_t> later = bytes;
    // Only this byte changes, and the reason must name format 9 rather than complain of damage.
    later[4] = 9;
    cases.push_back({"a later format", later, "format 9"});
    replay::Replay foreign = good;
    // Flipping one bit gives a different hash whatever the value was.
    foreign.contentHash ^= 1;
    cases.push_back({"other content", replay::encodeReplay(foreign), "other game content"});
    replay::Replay ahead = good;
    RunInput pause;
    pause.type = RunInputType::Pause;
    // 648000 steps, three hours at 60 steps a second, well over the hour named in the reason.
    pause.step = 3u * 60u * 60u * 60u;
    ahead.inputs.push_back(pause);
    cases.push_back({"inputs stamped hours ahead", replay::encodeReplay(ahead), "past an hour"});
    replay::Replay after = good;
    RunInput touch;
    touch.type = RunInputType::TouchBegan;
    // Relative to this run's own end: if it ended at step 5000, the touch lands at 5120.
    touch.step = good.outcome.steps + 120;
    touch.x = 25.f;
    touch.y = 200.f;
    after.inputs.push_back(touch);
    cases.push_back({"a touch after the end", replay::encodeReplay(after), "after the end"});
    // A pause never resumed: the run would never end.
    replay::Replay paused = good;
    paused.inputs.clear();
    // Reuses the input from the hours-ahead case; that replay holds its own copy and is already
    // encoded.
    pause.step = 120;
    paused.inputs.push_back(pause);
    cases.push_back({"paused for good", replay::encodeReplay(paused), "ten minutes after its last input"});
    replay::Replay otherDog = good;
    // Adding one to the recorded value makes it differ from what the game gives, whatever that is.
    otherDog.setup.mastery[0] += 1;
    cases.push_back(
        {"a loadout this game does not give", replay::encodeReplay(otherDog), "masteries differ"});

    std::string error;
    ASSERT_TRUE(replay::initVerifier(ZW_SOURCE_ASSETS, &error)) << error;
    // One verifier takes the cases in turn without a restart, so a refusal must not spoil the
    // next.
    for (const Case& c : cases) {
        const replay::Verification v = replay::verifyReplay(c.bytes.data(), c.bytes.size());
        EXPECT_FALSE(v.ok) << c.what;
        EXPECT_NE(v.reason.find(c.reason), std::string::npos) << c.what << ": " << v.reason;
    }
    // After all of them the good replay still plays to its end.
    const replay::Verification v = replay::verifyReplay(bytes.data(), bytes.size());
    EXPECT_TRUE(v.ok) << v.reason;
    EXPECT_EQ(v.distance, good.outcome.distance);

    // On the command line the reason goes to stderr and the exit status is 1.
    const std::string dir = tempDir();
    const std::string damaged = dir + "/damaged.zwr";
    // Relies on the half file being the first case; keep it there when adding others.
    ASSERT_TRUE(replay::writeReplayFile(damaged, cases[0].bytes));
    const zwtest::ProcessResult refused = zwtest::runZigwalk({"--replay", damaged});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.output.find("damaged"), std::string::npos) << refused.output;
}

}  // namespace
