// Runs the game really played (the autoplay, headless) and their replays, checked by the server's
// own verification workers (zigwalk-server --verify-worker, the game's replay check): the run
// ranks with the distance the check found; edited, cut or foreign replays never rank.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "replay/ReplayFormat.h"
#include "server/ProcessVerifier.h"
#include "tests/server/ServerHarness.h"
#include "tests/support/RunProcess.h"

namespace {

struct PlayedRun {
    std::string replay;
    // Stays -1 when no output line carries an integer distance, which the test's check for a
    // positive distance then catches.
    long distance = -1;
};

// One autoplay run on a fresh data directory: its replay file and the distance it printed.
PlayedRun playRun(unsigned seed) {
    PlayedRun run;
    char pattern[] = "/tmp/zw-replay-XXXXXX";
    // mkdtemp writes the chosen name into pattern itself, so the array has to be writable.
    const std::string dir = ::mkdtemp(pattern) ? pattern : "";
    const zwtest::ProcessResult played =
        zwtest::runZigwalk({"--headless", "--autoplay", "--seed", std::to_string(seed), "--data-dir", dir});
    std::istringstream lines(played.output);
    // Lines that do not parse to a JSON object are passed over, and a later line with a distance
    // replaces an earlier one.
    for (std::string line; std::getline(lines, line);) {
        rapidjson::Document doc;
        doc.Parse(line.c_str());
        if (doc.IsObject() && doc.HasMember("distance") && doc["distance"].IsInt())
            run.distance = doc["distance"].GetInt();
    }
    // Read before the directory is removed below; a missing file leaves the replay empty, which
    // the test asserts against.
    std::ifstream in(dir + "/replays/last.zwr", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    run.replay = bytes.str();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return run;
}

// Edits decoded fields rather than raw bytes. Returns an empty string when the replay does not
// decode, so the loop over the refused cases stops there instead of submitting nothing.
std::string reencoded(const std::string& bytes, const std::function<void(replay::Replay&)>& edit) {
    replay::Replay r;
    if (!replay::decodeReplay(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), r).ok())
        return "";
    edit(r);
    const std::vector<uint8_t> out = replay::encodeReplay(r);
    return std::string(out.begin(), out.end());
}

TEST(RealReplayTest, AReallyPlayedRunRanksAndEditedOrForeignReplaysNeverDo) {
    const PlayedRun run = playRun(11);
    ASSERT_FALSE(run.replay.empty()) << "the autoplay left no replay";
    ASSERT_GT(run.distance, 0);

    zwstest::Redis redis;
    ASSERT_TRUE(redis.start()) << redis.log();
    zws::ServerConfig config = zwstest::testConfig(redis);
    // The verifier below gets the same 2 and 170000 as literals: change both places together.
    config.verifyThreads = 2;
    // Generous: under the sanitizers the game plays a run many times slower.
    config.verifyTimeoutMs = 170000;
    auto verifier = std::make_unique<zws::ProcessVerifier>(
        std::vector<std::string>{ZW_SERVER_BINARY, "--verify-worker", "--assets", ZW_SOURCE_ASSETS}, 2,
        170000);
    zwstest::InProcessServer server(redis, config, std::move(verifier));
    const std::string url = server.url();

    struct Case {
        const char* name;
        std::string replay;
        long claimed;
        // A fragment the refusal's body must contain, so a case refused for another reason fails.
        const char* reason;
    };
    // The first case raises only the claim. The second raises file and claim alike: for a run of
    // 300 both say 340, and only playing the inputs again gives 300. The XOR with a non-zero
    // constant always changes the content hash.
    const Case refused[] = {
        {"distance edited", run.replay, run.distance + 40, "not the"},
        {"claim in the file edited",
         reencoded(run.replay, [&](replay::Replay& r) { r.outcome.distance += 40; }), run.distance + 40,
         "not the"},
        {"inputs cut", reencoded(run.replay, [](replay::Replay& r) { r.inputs.resize(r.inputs.size() / 2); }),
         run.distance, "verify"},
        {"bytes cut", run.replay.substr(0, run.replay.size() * 2 / 3), run.distance, "verify"},
        {"other content", reencoded(run.replay, [](replay::Replay& r) { r.contentHash ^= 0x5a5a; }),
         run.distance, "content"},
        {"not a replay", std::string(2000, 'x'), run.distance, "verify"},
    };
    for (const Case& c : refused) {
        ASSERT_FALSE(c.replay.empty()) << c.name;
        zwstest::Install cheat;
        const zwstest::Reply r = zwstest::submit(url, cheat, c.replay, c.claimed, "Cheat");
        EXPECT_EQ(r.status, 422) << c.name << ": " << r.body;
        EXPECT_NE(r.body.find(c.reason), std::string::npos) << c.name << ": " << r.body;
    }
    // Has to come before the honest submission, which would itself make the total non-zero.
    EXPECT_NE(zwstest::get(url, "/v1/leaderboards/overall/top").body.find("\"total\":0"), std::string::npos);

    zwstest::Install player;
    // The same bytes as in the first refused case, now with the true distance: the claim alone
    // made the difference.
    const zwstest::Reply ok = zwstest::submit(url, player, run.replay, run.distance, "Player One");
    ASSERT_EQ(ok.status, 200) << ok.body;
    rapidjson::Document doc;
    doc.Parse(ok.body.c_str());
    EXPECT_EQ(doc["distance"].GetInt64(), run.distance);
    const std::string top = zwstest::get(url, "/v1/leaderboards/overall/top").body;
    // Matches the raw text, so it relies on the distance directly following the name in the JSON.
    EXPECT_NE(top.find("\"name\":\"Player One\",\"distance\":" + std::to_string(run.distance)),
              std::string::npos)
        << top;
}

}  // namespace
