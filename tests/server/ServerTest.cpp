// zigwalk-server against a private redis-server: what is ranked, what is refused and why, what
// survives Redis or the server dying.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <thread>

#include "server/Crypto.h"
#include "server/ProcessVerifier.h"
#include "server/Redis.h"
#include "server/Store.h"
#include "engine/core/DisplayName.h"
#include "tests/server/ServerHarness.h"

namespace {

using zwstest::Install;
using zwstest::Reply;

// Malformed text does not throw: rapidjson then leaves a document with a parse error that is no
// object. Indexing it with a key is an assertion failure inside rapidjson, so callers first check
// the reply's status or, as board() does, IsObject().
rapidjson::Document parse(const std::string& text) {
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    return doc;
}

// googletest builds a new fixture object for each test, so each one starts with its own Redis
// folder and an empty board. SetUp starts Redis before the server, since the server's
// configuration is made from the redis object.
class ServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(redis.start()) << redis.log();
        startServer(zwstest::testConfig(redis));
    }
    // Replaces the running server while Redis keeps running with its data. Tests that need other
    // limits call it a second time after SetUp, so they must finish changing `config` before the
    // call. The ASSERT leaves only this function, not the test that called it, and `url` is then
    // still the old server's.
    void startServer(zws::ServerConfig config) {
        // The old server is destroyed before the new one is built, so two servers never work on
        // the same Redis at once through this fixture.
        server.reset();
        server = std::make_unique<zwstest::InProcessServer>(redis, config);
        ASSERT_GT(server->port(), 0);
        url = server->url();
    }
    // The board's entries as (name, distance) pairs, best first.
    std::vector<std::pair<std::string, long>> board(const std::string& name, int n = 10) {
        const Reply r = zwstest::get(url, "/v1/leaderboards/" + name + "/top?n=" + std::to_string(n));
        EXPECT_EQ(r.status, 200) << r.body;
        std::vector<std::pair<std::string, long>> out;
        rapidjson::Document doc = parse(r.body);
        // A failed read gives an empty list here. The status check above has already recorded the
        // failure, so a test that expects an empty board cannot pass on an error reply.
        if (!doc.IsObject() || !doc.HasMember("entries")) return out;
        for (const auto& e : doc["entries"].GetArray())
            out.emplace_back(e["name"].GetString(), long(e["distance"].GetInt64()));
        return out;
    }

    // The order matters: members are destroyed in reverse, so the server goes first and the Redis
    // it was built on goes after it.
    zwstest::Redis redis;
    std::unique_ptr<zwstest::InProcessServer> server;
    std::string url;
};

TEST_F(ServerTest, AVerifiedRunRanksOnItsPlanetAndOverallWithNameAndRank) {
    Install ann, bob;
    Reply r = zwstest::submit(url, ann, zwstest::testReplay(2, 500, "a1"), 500, "Ann");
    ASSERT_EQ(r.status, 200) << r.body;
    rapidjson::Document doc = parse(r.body);
    EXPECT_TRUE(doc["accepted"].GetBool());
    EXPECT_EQ(doc["distance"].GetInt(), 500);
    // One entry for the overall board and one for the run's planet. The overall board is expected
    // first, and Ann is rank 1 there because Bob has not submitted yet.
    ASSERT_EQ(doc["boards"].Size(), 2u);
    EXPECT_STREQ(doc["boards"][0]["board"].GetString(), "overall");
    EXPECT_EQ(doc["boards"][0]["rank"].GetInt(), 1);
    ASSERT_EQ(zwstest::submit(url, bob, zwstest::testReplay(1, 800, "b1"), 800, "Bob").status, 200);

    using Board = std::vector<std::pair<std::string, long>>;
    EXPECT_EQ(board("overall"), (Board{{"Bob", 800}, {"Ann", 500}}));
    EXPECT_EQ(board("planet-2"), (Board{{"Ann", 500}}));
    EXPECT_EQ(board("planet-1"), (Board{{"Bob", 800}}));
    EXPECT_EQ(board("planet-3"), Board{});
    // A score only rises: a shorter run later leaves the best as it was.
    ASSERT_EQ(zwstest::submit(url, ann, zwstest::testReplay(2, 100, "a2"), 100).status, 200);
    // 100 is below the stored 500, so the entry stays at 500 although the shorter run was answered
    // with 200. That run came with an empty name, and the board still has to say Ann.
    EXPECT_EQ(board("planet-2"), (Board{{"Ann", 500}}));

    // Around the player: its rank and its neighbours.
    r = zwstest::get(url, "/v1/leaderboards/overall/around/" + ann.id() + "?n=1");
    ASSERT_EQ(r.status, 200) << r.body;
    doc = parse(r.body);
    EXPECT_EQ(doc["rank"].GetInt(), 2);
    EXPECT_EQ(doc["total"].GetInt(), 2);
    // With n=1 the reply holds at most one neighbour on either side. Ann is last of two, so there
    // is nobody below her and the two entries are Bob and Ann herself.
    ASSERT_EQ(doc["entries"].Size(), 2u);
    EXPECT_STREQ(doc["entries"][0]["name"].GetString(), "Bob");
    // Ann has no run on planet 1, so there is no place to look around: 404, not an empty list.
    EXPECT_EQ(zwstest::get(url, "/v1/leaderboards/planet-1/around/" + ann.id()).status, 404);
}

// Uses three players on one planet, so the planet board and the overall board have the same order
// and a rename can be checked at index 2 of both.
TEST_F(ServerTest, EqualDistancesShareARankAndNamesCanChange) {
    Install a, b, c;
    ASSERT_EQ(zwstest::submit(url, a, zwstest::testReplay(1, 300, "a"), 300, "Ann").status, 200);
    ASSERT_EQ(zwstest::submit(url, b, zwstest::testReplay(1, 300, "b"), 300, "Bea").status, 200);
    ASSERT_EQ(zwstest::submit(url, c, zwstest::testReplay(1, 100, "c"), 100, "Cy").status, 200);
    rapidjson::Document doc = parse(zwstest::get(url, "/v1/leaderboards/overall/top").body);
    ASSERT_EQ(doc["entries"].Size(), 3u);
    EXPECT_EQ(doc["entries"][0]["rank"].GetInt(), 1);
    EXPECT_EQ(doc["entries"][1]["rank"].GetInt(), 1);
    // A rank is one more than the number of players with a longer distance: 300, 300, 100 gives 1,
    // 1, 3, and rank 2 is left out.
    EXPECT_EQ(doc["entries"][2]["rank"].GetInt(), 3);

    // The body is kept in a variable because the signature is made over its exact text; the same
    // string has to be signed and sent. The spaces around the name are there to be trimmed.
    const std::string body = "{\"player\":\"" + c.id() + "\",\"name\":\"  Cyrus  \"}";
    Reply r = zwstest::post(url, "/v1/players/name", body, c.sign(body));
    ASSERT_EQ(r.status, 200) << r.body;
    // The rename has to reach the planet board as well as the overall one, without a new run and
    // with the distance of 100 unchanged.
    EXPECT_EQ(board("planet-1")[2], (std::pair<std::string, long>{"Cyrus", 100}));
    EXPECT_EQ(board("overall")[2].first, "Cyrus");
    // Someone else cannot rename the player.
    Install mallory;
    const std::string forged = "{\"player\":\"" + c.id() + "\",\"name\":\"Owned\"}";
    EXPECT_EQ(zwstest::post(url, "/v1/players/name", forged, mallory.sign(forged)).status, 401);
    EXPECT_EQ(board("overall")[2].first, "Cyrus");
}

// One refused submission: the replay and the distance claimed for it, then the status and a piece
// of the error text the server must answer with. `name` only labels a failed check.
struct RefusedCase {
    const char* name;
    std::string replay;
    long claimed;
    int status;
    const char* reason;  // part of the error text
};

TEST_F(ServerTest, RunsThatDoNotVerifyAreRefusedWithAReasonAndNeverRank) {
    const std::string good = zwstest::testReplay(1, 700, "x");
    // The first case keeps a valid replay of 700 and claims 900. The cut one keeps 9 characters,
    // which is the marker and the planet without distance or nonce. The long one is refused for
    // its size with 413, the others for their content.
    const RefusedCase cases[] = {
        {"distance edited", good, 900, 422, "distance"},
        {"inputs cut", good.substr(0, 9), 700, 422, "not a replay"},
        {"other content", "\x89PNG\r\n\x1a\n...", 700, 422, "not a replay"},
        {"too long", std::string(150 * 1024, 'r'), 700, 413, "too long"},
        {"empty", "", 700, 400, "replay"},
    };
    for (const RefusedCase& c : cases) {
        // A new install for each case, so no case depends on a registration or a per-install count
        // left by the one before.
        Install player;
        const Reply r = zwstest::submit(url, player, c.replay, c.claimed);
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.body;
        EXPECT_NE(r.body.find(c.reason), std::string::npos) << c.name << ": " << r.body;
    }
    // A body that is no submission at all.
    Install player;
    EXPECT_EQ(zwstest::post(url, "/v1/runs", "not json", player.sign("not json")).status, 400);
    // The signature is empty, yet 413 is expected and not 401: an oversized body is refused for
    // its size whatever its signature.
    EXPECT_EQ(zwstest::post(url, "/v1/runs", std::string(300 * 1024, '{'), "").status, 413);
    EXPECT_TRUE(board("overall").empty());
}

// A replay belongs to the install that first submitted it. The same install sending it again gets
// 200 marked as a duplicate, which lets a client retry after a lost answer; another install gets
// 409.
TEST_F(ServerTest, TheSameRunTwiceCountsOnceAndAnotherPlayerCannotTakeIt) {
    Install ann, copier;
    const std::string replay = zwstest::testReplay(3, 420, "once");
    const Reply first = zwstest::submit(url, ann, replay, 420, "Ann");
    ASSERT_EQ(first.status, 200) << first.body;
    const Reply again = zwstest::submit(url, ann, replay, 420, "Ann");
    ASSERT_EQ(again.status, 200) << again.body;
    EXPECT_TRUE(parse(again.body)["duplicate"].GetBool());
    EXPECT_EQ(zwstest::submit(url, copier, replay, 420, "Copier").status, 409);
    EXPECT_EQ(board("overall").size(), 1u);
    // Only the first was checked.
    const std::string metrics = zwstest::get(url, "/metrics").body;
    // The newline at the end of the searched text makes the value exactly 1; without it, 10 or 12
    // would match too. Three submissions were sent, so the repeat and the copy were both settled
    // without a check.
    EXPECT_NE(metrics.find("zw_verifications_total{result=\"verified\"} 1\n"), std::string::npos) << metrics;
    EXPECT_NE(metrics.find("zw_duplicate_runs_total 1\n"), std::string::npos);
}

TEST_F(ServerTest, NobodyPostsAsAnotherPlayer) {
    Install ann;
    // Ann has to be registered before the cases below: they rely on her id already having a key.
    ASSERT_EQ(zwstest::submit(url, ann, zwstest::testReplay(1, 100, "r"), 100, "Ann").status, 200);
    // Mallory knows Ann's id (boards show it) and registers her own key under it.
    Install mallory(ann.id(), zws::toHex(zws::randomBytes(32)));
    struct Forgery {
        const char* name;
        std::string body, signature;
    };
    // This body carries Mallory's key under Ann's id, while the next one is Ann's own without a
    // key, since she is registered by now. Both claim more than Ann's 100, so a wrongly accepted
    // one would show on the board.
    const std::string body = mallory.runBody(zwstest::testReplay(1, 9999, "f"), 9999, "Ann");
    const std::string annsBody = ann.runBody(zwstest::testReplay(1, 5000, "g"), 5000, "", false);
    // The added space in the fourth case leaves the JSON's meaning as it was and still has to be
    // refused: the signature covers the bytes of the body, not its parsed content.
    const Forgery forgeries[] = {
        {"own key on a taken id", body, mallory.sign(body)},
        {"unsigned", body, ""},
        {"signature of another body", body, ann.sign(annsBody)},
        {"body changed after signing", annsBody + " ", ann.sign(annsBody)},
        {"signature not hex", body, "zz"},
    };
    for (const Forgery& f : forgeries) {
        const Reply r = zwstest::post(url, "/v1/runs", f.body, f.signature);
        EXPECT_EQ(r.status, 401) << f.name << ": " << r.body;
    }
    // A new id that never registered cannot post without its key.
    Install stranger;
    const std::string unregistered = stranger.runBody(zwstest::testReplay(1, 50, "s"), 50, "", false);
    EXPECT_EQ(zwstest::post(url, "/v1/runs", unregistered, stranger.sign(unregistered)).status, 401);
    // Ann's entry is still 100, so neither 9999 nor 5000 was stored by a refused request, and the
    // stranger's 50 made no entry.
    EXPECT_EQ(board("overall"), (std::vector<std::pair<std::string, long>>{{"Ann", 100}}));
    // Ann herself still can.
    EXPECT_EQ(zwstest::post(url, "/v1/runs", annsBody, ann.sign(annsBody)).status, 200);
}

// Reads the player's record directly from Redis and opens it with the server's key. The player's
// id is the context of the sealing, so the stored value opens under that id and not under another.
TEST_F(ServerTest, TheSigningKeyIsStoredSealed) {
    Install ann;
    ASSERT_EQ(zwstest::submit(url, ann, zwstest::testReplay(1, 10, "k"), 10).status, 200);
    zws::RedisPool pool("127.0.0.1", redis.port(), 500, 1);
    const zws::RedisValue stored = pool.run({"HGET", zws::Store::playerKey(ann.id()), "key"});
    ASSERT_FALSE(stored.isNil());
    // secret() is hex, so it is decoded first: the search is for the raw bytes of the key within
    // the stored value.
    EXPECT_EQ(stored.text.find(*zws::fromHex(ann.secret())), std::string::npos);
    EXPECT_EQ(zws::open(*zws::fromHex(zwstest::testKeyHex()), stored.text, ann.id()),
              zws::fromHex(ann.secret()));
    // Sealed for this player only.
    EXPECT_FALSE(zws::open(*zws::fromHex(zwstest::testKeyHex()), stored.text, Install().id()));
}

TEST_F(ServerTest, RateLimitsAnswer429WithRetryAfter) {
    zws::ServerConfig config = zwstest::testConfig(redis);
    config.runsPerInstall = 3;
    config.runsPerAddress = 5;
    config.readsPerAddress = 4;
    // An hour is far longer than the test runs, so the counts are not expected to start again
    // between its requests.
    config.rateWindowSeconds = 3600;
    startServer(config);
    Install ann;
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(zwstest::submit(url, ann, zwstest::testReplay(1, 10 + i, std::to_string(i)), 10 + i).status,
                  200);
    Reply r = zwstest::submit(url, ann, zwstest::testReplay(1, 99, "x"), 99);
    EXPECT_EQ(r.status, 429) << r.body;
    // atoi gives 0 for an empty string, so this also fails when the header is missing.
    EXPECT_GT(std::atoi(r.retryAfter.c_str()), 0);
    // Another install from the same address has one left before the address's limit (every
    // request counts there, the refused one too).
    Install bob;
    // Ann used 4 of the address's 5, three accepted and one refused. Bob's first run is the fifth
    // and passes; his second is the sixth and gets 429, although his own limit of 3 is not
    // reached.
    EXPECT_EQ(zwstest::submit(url, bob, zwstest::testReplay(1, 5, "b"), 5).status, 200);
    EXPECT_EQ(zwstest::submit(url, bob, zwstest::testReplay(1, 6, "c"), 6).status, 429);
    // Reads have their own count: four pass although the address has no runs left, and the fifth
    // is refused. The health check below still answers after that.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(zwstest::get(url, "/v1/leaderboards/overall/top").status, 200);
    r = zwstest::get(url, "/v1/leaderboards/overall/top");
    EXPECT_EQ(r.status, 429);
    EXPECT_FALSE(r.retryAfter.empty());
    EXPECT_EQ(parse(zwstest::get(url, "/healthz").body)["status"], "ok");
}

// One thread checks and one run may wait, while six clients submit at about the same time and each
// check takes 400 ms. Typically two are taken and four refused, but thread timing varies, so the
// test asks only for at least one of each.
TEST_F(ServerTest, AFullVerificationQueueAnswers503WithRetryAfter) {
    zws::ServerConfig config = zwstest::testConfig(redis);
    config.verifyThreads = 1;
    config.verifyQueue = 1;
    startServer(config);
    std::vector<std::thread> clients;
    std::mutex mutex;
    std::vector<Reply> replies;
    for (int i = 0; i < 6; ++i)
        clients.emplace_back([&, i] {
            Install player;
            // The nonce is the same for all six, so it is the distance, 10 to 15, that makes the
            // replays differ. Equal replays from different installs would be answered with 409 and
            // break the sum below.
            Reply r = zwstest::submit(url, player, zwstest::testReplay(1, 10 + i, "slow", 400), 10 + i);
            std::lock_guard<std::mutex> lock(mutex);
            replies.push_back(r);
        });
    for (std::thread& t : clients) t.join();
    int busy = 0, ok = 0;
    for (const Reply& r : replies) {
        if (r.status == 503) {
            ++busy;
            EXPECT_EQ(r.retryAfter, "2");
        }
        if (r.status == 200) ++ok;
    }
    EXPECT_GE(ok, 1);
    EXPECT_GE(busy, 1);
    EXPECT_EQ(ok + busy, 6);
    // A run refused with 503 must leave nothing behind: the board has as many entries as there
    // were 200 answers.
    EXPECT_EQ(board("overall").size(), size_t(ok));
}

// One client keeps submitting while Redis is killed and started again. The rule under test is that
// a 200 is a promise: each id answered with it must be on the board afterwards. Runs answered with
// 503 are only counted.
TEST_F(ServerTest, RedisDownGives503AndEveryAnsweredRunIsThereAfterARestart) {
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::vector<std::string> accepted;
    int refused = 0;
    std::thread client([&] {
        for (int i = 0; i < 400 && !stop; ++i) {
            // A new install per run gives each accepted run its own board entry, which can be
            // looked up by id. With one install, later runs would only raise a single score and a
            // lost one would not show.
            Install player;
            const Reply r = zwstest::submit(
                url, player, zwstest::testReplay(1, 1000 + i, "r" + std::to_string(i)), 1000 + i);
            std::lock_guard<std::mutex> lock(mutex);
            if (r.status == 200)
                accepted.push_back(player.id());
            else if (r.status == 503)
                ++refused;
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    redis.kill();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    const Reply health = zwstest::get(url, "/healthz");
    EXPECT_EQ(health.status, 503);
    const Reply read = zwstest::get(url, "/v1/leaderboards/overall/top");
    EXPECT_EQ(read.status, 503);
    EXPECT_FALSE(read.retryAfter.empty());
    ASSERT_TRUE(redis.start()) << redis.log();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    stop = true;
    // The join comes before `refused` and `accepted` are read, which is why the lines below need
    // no lock.
    client.join();
    EXPECT_GT(refused, 0);
    // Without an accepted run the loop below would check nothing and pass.
    ASSERT_FALSE(accepted.empty());
    zws::RedisPool pool("127.0.0.1", redis.port(), 1000, 1);
    for (const std::string& id : accepted)
        EXPECT_FALSE(pool.run({"ZSCORE", zws::Store::boardKey("overall"), id}).isNil()) << id;
    // The operator sees the outage.
    const std::string metrics = zwstest::get(url, "/metrics").body;
    // The newline in front ties the match to the start of a line, so a comment line that mentions
    // the metric's name is not taken for its value.
    const size_t at = metrics.find("\nzw_redis_errors_total ");
    ASSERT_NE(at, std::string::npos);
    // 23 is the length of the searched text: the newline, the 21 characters of the name and the
    // space. It has to change with the name, or atol starts at the wrong place.
    EXPECT_GT(std::atol(metrics.c_str() + at + 23), 0) << metrics.substr(at, 40);
    // The server was not restarted, so it has to have connected to the returned Redis by itself.
    EXPECT_EQ(zwstest::get(url, "/healthz").status, 200);
}

TEST_F(ServerTest, AServerKilledMidLoadLosesNoAcceptedRun) {
    // The server as a child process (this binary with --serve), killed with SIGKILL under load.
    const std::string portFile = redis.dir() + "/port";
    zwstest::Child child;
    ASSERT_TRUE(child.start({zwstest::selfPath(), "--serve", std::to_string(redis.port()), portFile},
                            redis.dir() + "/serve.log"));
    int port = 0;
    // Waits up to about 3 s (300 times 10 ms) for the child to write its port. `port` stays 0
    // while the file is missing or empty, which keeps the loop going.
    for (int i = 0; i < 300 && !port; ++i) {
        std::ifstream in(portFile);
        in >> port;
        if (!port) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GT(port, 0) << "the server child never listened";
    const std::string childUrl = "http://127.0.0.1:" + std::to_string(port);
    ASSERT_EQ(zwstest::get(childUrl, "/healthz").status, 200);

    std::mutex mutex;
    std::vector<std::string> accepted;
    std::atomic<int> unanswered{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < 4; ++c)
        clients.emplace_back([&, c] {
            for (int i = 0; i < 200; ++i) {
                Install player;
                // Distances overlap between clients: 10 comes from client 0 at i = 10 and from
                // client 1 at i = 0. The player's id as nonce keeps those replays different, so
                // none is taken for a copy.
                const long d = 10 * c + i;
                const Reply r = zwstest::submit(childUrl, player, zwstest::testReplay(2, d, player.id()), d);
                // No answer means the child is gone, so this client stops. Its last run is not
                // added to `accepted`: it may or may not have been stored, and nothing was
                // promised for it.
                if (r.status == 0) {
                    ++unanswered;
                    return;
                }
                std::lock_guard<std::mutex> lock(mutex);
                if (r.status == 200) accepted.push_back(player.id());
            }
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    child.kill(SIGKILL);
    for (std::thread& t : clients) t.join();
    // Four clients have 800 runs between them. If all were answered before the kill, the test
    // would say nothing about dying under load, so it fails here.
    EXPECT_GT(unanswered.load(), 0) << "the load ended before the kill";
    ASSERT_FALSE(accepted.empty());
    zws::RedisPool pool("127.0.0.1", redis.port(), 1000, 1);
    for (const std::string& id : accepted) {
        // Redis itself was not killed, so it is asked directly. An accepted run must be both on
        // its planet's board and in the player's record; one without the other would mean the kill
        // left a run half stored.
        EXPECT_FALSE(pool.run({"ZSCORE", zws::Store::boardKey("planet-2"), id}).isNil()) << id;
        EXPECT_FALSE(pool.run({"HGET", zws::Store::playerKey(id), "best:overall"}).isNil()) << id;
    }
}

TEST_F(ServerTest, TheServerProgramRanksNothingItCannotCheck) {
    // The real zigwalk-server as it is shipped: its own verifier, its own command line.
    const std::string keyFile = redis.dir() + "/server.key", portFile = redis.dir() + "/server.port";
    // The temporary stream is closed at the end of this statement, so the key is in the file
    // before the program starts and reads it.
    std::ofstream(keyFile) << zwstest::testKeyHex() << "\n";
    zwstest::Child program;
    ASSERT_TRUE(program.start(
        {ZW_SERVER_BINARY, "--key-file", keyFile, "--redis", "127.0.0.1:" + std::to_string(redis.port()),
         "--port-file", portFile, "--verify-threads", "1"},
        redis.dir() + "/program.log"));
    int port = 0;
    for (int i = 0; i < 500 && !port; ++i) {
        std::ifstream in(portFile);
        in >> port;
        if (!port) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GT(port, 0) << "zigwalk-server never listened";
    const std::string programUrl = "http://127.0.0.1:" + std::to_string(port);
    Install player;
    const Reply r = zwstest::submit(programUrl, player, zwstest::testReplay(1, 900, "forged"), 900, "Forger");
    EXPECT_EQ(r.status, 422) << r.body;
    EXPECT_NE(parse(r.body)["error"].GetStringLength(), 0u);
    const Reply top = zwstest::get(programUrl, "/v1/leaderboards/overall/top");
    EXPECT_EQ(parse(top.body)["total"].GetInt(), 0) << top.body;
    program.kill(SIGTERM);
}

TEST_F(ServerTest, TheVersionDocumentIsServedFromTheOperatorsFile) {
    const std::string file = redis.dir() + "/version.json";
    zws::ServerConfig config = zwstest::testConfig(redis);
    config.versionFile = file;
    startServer(config);
    // The path is configured but the file does not exist yet: 404. It is created afterwards
    // without restarting the server.
    EXPECT_EQ(zwstest::get(url, "/v1/version").status, 404);
    const std::string doc =
        R"({"latest": 50, "required": 40, "link": "https://example.org/z", "note": ["x"]})";
    std::ofstream(file) << doc;
    Reply r = zwstest::get(url, "/v1/version");
    EXPECT_EQ(r.status, 200);
    // The file's text is passed on byte for byte, spacing included, not parsed and written again.
    EXPECT_EQ(r.body, doc);
    // The operator's edit is served at once; a broken edit is not served at all.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ofstream(file) << R"({"latest": 51,)";
    // The text ends after a comma and is no valid JSON. The answer has to be 503, not the broken
    // text and not the earlier good document.
    EXPECT_EQ(zwstest::get(url, "/v1/version").status, 503);
}

TEST(ProcessVerifierTest, WorkersCheckRunsAndAStuckOrDeadWorkerIsReplaced) {
    // Two workers, each this binary started with --verify-worker, and a limit of 1500 ms per
    // check. The limit must stay below the 5000 ms of the slow replay further down and well above
    // the 50 ms of the parallel ones.
    zws::ProcessVerifier verifier({zwstest::selfPath(), "--verify-worker"}, 2, 1500);
    zws::Verdict v = verifier.verify(zwstest::testReplay(3, 640, "w"), 640);
    EXPECT_TRUE(v.ok) << v.reason;
    EXPECT_EQ(v.distance, 640);
    EXPECT_EQ(v.planet, 3);
    v = verifier.verify(zwstest::testReplay(3, 640, "w"), 641);
    EXPECT_FALSE(v.ok);
    // A wrong distance is a verdict on the run: ok is false and so is unavailable. A worker that
    // fails sets unavailable instead, so the two cases can be told apart and a run is not blamed
    // for a worker's trouble.
    EXPECT_FALSE(v.unavailable);
    EXPECT_NE(v.reason.find("distance"), std::string::npos) << v.reason;
    // A worker that takes too long or dies: no verdict on the run, and the next run is checked.
    for (const std::string& trouble : {zwstest::testReplay(1, 5, "slow", 5000), std::string("CRASH")}) {
        // Both replays are sent with a claim of 5, which matches the slow one, so its failure
        // comes from the time limit and not from the distance. CRASH makes the worker exit in the
        // middle of the check.
        v = verifier.verify(trouble, 5);
        EXPECT_FALSE(v.ok);
        EXPECT_TRUE(v.unavailable);
        v = verifier.verify(zwstest::testReplay(2, 70, "after"), 70);
        EXPECT_TRUE(v.ok) << v.reason;
    }
    // Several at once, on the two workers.
    std::vector<std::thread> threads;
    std::atomic<int> verified{0};
    // Six callers share two workers, so four have to wait their turn. At 50 ms a check the last is
    // done after about 150 ms, far within the limit, and all six must succeed.
    for (int i = 0; i < 6; ++i)
        threads.emplace_back([&, i] {
            if (verifier.verify(zwstest::testReplay(1, 10 + i, "p", 50), 10 + i).ok) ++verified;
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(verified.load(), 6);
}

TEST(GameVerifierTest, TheLinkedVerifierRanksNothingItCannotCheck) {
    // The stand-in's replays are no replays of the game: whatever this build links refuses them.
    std::unique_ptr<zws::RunVerifier> verifier = zws::makeGameVerifier(ZW_SOURCE_ASSETS);
    for (const std::string& replay :
         {zwstest::testReplay(1, 100, "n"), std::string(), std::string(5000, '\0')}) {
        const zws::Verdict v = verifier->verify(replay, 100);
        EXPECT_FALSE(v.ok) << verifier->describe();
        EXPECT_FALSE(v.reason.empty());
    }
}

TEST(DisplayNameTest, NamesAreTrimmedLimitedAndPrintable) {
    struct Case {
        const char* text;
        bool ok;
        const char* name;
    };
    // The length limit is 20: twenty digits pass and twenty-one fail. When adding a case, note
    // that a hex escape takes in all hex digits after it: "\xaegnp" works because g is not one,
    // but a letter from a to f there would need the string split in two.
    const Case cases[] = {
        {"Ann", true, "Ann"},
        {"  Ann Lee \t", true, "Ann Lee"},
        {"\xe3\x80\x80Zo\xc3\xab\xe3\x80\x80", true, "Zo\xc3\xab"},  // ideographic spaces trimmed, ë kept
        {"\xf0\x9f\x90\xb6 dog", true, "\xf0\x9f\x90\xb6 dog"},      // an emoji is printable
        {"12345678901234567890", true, "12345678901234567890"},
        {"123456789012345678901", false, ""},
        {"", false, ""},
        {"   ", false, ""},
        {"a\nb", false, ""},
        {"a\x7f", false, ""},
        {"evil\xe2\x80\xaegnp.exe", false, ""},  // right-to-left override
        {"zero\xe2\x80\x8bwidth", false, ""},
        {"\xc3", false, ""},          // cut sequence
        {"\xc0\xaf", false, ""},      // overlong
        {"\xed\xa0\x80", false, ""},  // surrogate
        {"\xee\x80\x80", false, ""},  // private use
    };
    for (const Case& c : cases) {
        const DisplayName::Result r = DisplayName::check(c.text);
        EXPECT_EQ(r.ok, c.ok) << c.text;
        // A refused name must come with a reason; the `name` of such a case is empty and not
        // compared.
        if (c.ok) {
            EXPECT_EQ(r.name, c.name);
        } else {
            EXPECT_FALSE(r.reason.empty());
        }
    }
    EXPECT_FALSE(DisplayName::check(std::string(100000, 'a')).ok);
}

TEST(ServerCryptoTest, Base64AndSealingRoundTripAndRejectTampering) {
    // Lengths 0 to 3 cover the forms of padding: "a" becomes "YQ==", "ab" becomes "YWI=" and "abc"
    // becomes "YWJj". The last string starts with a zero byte, so its length is given explicitly;
    // otherwise it would be empty.
    for (const std::string& s : {std::string(), std::string("a"), std::string("ab"), std::string("abc"),
                                 std::string("\0\xff\x10", 3)})
        EXPECT_EQ(zws::fromBase64(zws::toBase64(s)), s);
    // Three ways to be no base64: a length that is not a multiple of four, padding before the end,
    // and a character outside the alphabet.
    EXPECT_FALSE(zws::fromBase64("abc"));
    EXPECT_FALSE(zws::fromBase64("a=bc"));
    EXPECT_FALSE(zws::fromBase64("ab!c"));
    const std::string key(32, 'k');
    std::string sealed = zws::seal(key, "secret", "ctx");
    EXPECT_EQ(zws::open(key, sealed, "ctx"), std::string("secret"));
    // A single changed bit must make open() return nothing rather than altered text. Index 14
    // exists because the sealed form is longer than the six bytes of "secret".
    sealed[14] ^= 1;
    EXPECT_FALSE(zws::open(key, sealed, "ctx"));
}

}  // namespace
