// The game's side of the online leaderboards, played headless against zigwalk-server and a private
// redis-server: runs finished while the server is away wait in the save store and arrive, oldest
// first and each once, when it is back; two installs see each other on the overlay.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/io/KeyValueStore.h"
#include "engine/services/Services.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "platform/desktop/CurlHttpClient.h"
#include "platform/desktop/OnlineLeaderboard.h"
#include "server/Crypto.h"
#include "server/Redis.h"
#include "server/Store.h"
#include "tests/server/ServerHarness.h"
#include "tests/support/HeadlessGame.h"

namespace {

class GameClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(redis.start()) << redis.log();
        port = zwstest::freePort();
        url = "http://127.0.0.1:" + std::to_string(port);
        zwstest::TestVerifier::seen().clear();
    }
    void TearDown() override {
        server.reset();
        eng::Services::reset();

        zwstest::TestVerifier::seen().clear();
    }
    void startServer() {
        zws::ServerConfig config = zwstest::testConfig(redis);
        config.port = port;
        server = std::make_unique<zwstest::InProcessServer>(redis, config);
        ASSERT_EQ(server->port(), port);
    }
    // A game whose leaderboard is the server's; the HTTP client is the desktop's.
    eng::OnlineLeaderboard* installOnline() {
        eng::Services::instance().setHttp(std::make_unique<eng::CurlHttpClient>());
        auto owned =
            std::make_unique<eng::OnlineLeaderboard>(url, std::make_unique<eng::LocalLeaderboard>("", "Me"));
        eng::OnlineLeaderboard* board = owned.get();
        eng::Services::instance().setGameServices(std::move(owned));
        return board;
    }
    // Steps frames (real time passes too, for the network) until `done` or 20 s.
    template <class F>
    bool stepUntil(zwtest::HeadlessGame& game, F done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            game.step(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    std::string text(zwtest::HeadlessGame& game, const std::string& name) {
        auto* t = dynamic_cast<eng::ui::Text*>(game.findNode(name));
        return t ? t->getString() : std::string("<no " + name + ">");
    }

    zwstest::Redis redis;
    int port = 0;
    std::string url;
    std::unique_ptr<zwstest::InProcessServer> server;
};

// A game on a fresh data directory with the save store in it (the store lives for the process).
std::unique_ptr<zwtest::HeadlessGame> newGame() {
    zwtest::HeadlessGame::Options options;
    options.launch = false;
    auto game = std::make_unique<zwtest::HeadlessGame>(options);
    eng::KeyValueStore::instance().resetForTests(game->dataDir());
    game->launch();
    return game;
}

eng::FinishedRun run(int planet, long distance, const std::string& nonce) {
    return {planet, distance, zwstest::testReplay(planet, distance, nonce)};
}

TEST_F(GameClientTest, RunsFinishedWhileTheServerIsAwayArriveOldestFirstAndOnce) {
    auto owned = newGame();
    zwtest::HeadlessGame& game = *owned;
    eng::OnlineLeaderboard* board = installOnline();
    board->start();
    board->setDisplayName("Wanderer");
    for (const auto& r : {run(1, 100, "first"), run(2, 300, "second"), run(1, 200, "third")})
        board->submitRun(r);
    EXPECT_EQ(board->pendingRuns(), 3);
    // Nobody answers: the runs stay, the client backs off.
    ASSERT_TRUE(stepUntil(game, [&] { return !board->isSending() && board->backoffSeconds() > 0; }));
    EXPECT_EQ(board->pendingRuns(), 3);

    // The queue is in the save store: a game started again would find the same runs.
    EXPECT_EQ(eng::KeyValueStore::instance().getIntegerForKey("online.queue.tail") -
                  eng::KeyValueStore::instance().getIntegerForKey("online.queue.head"),
              3);

    startServer();
    ASSERT_TRUE(stepUntil(game, [&] { return board->pendingRuns() == 0 && !board->isSending(); }))
        << "pending " << board->pendingRuns();
    EXPECT_EQ(zwstest::TestVerifier::seen(), (std::vector<std::string>{"first", "second", "third"}));

    zws::RedisPool pool("127.0.0.1", redis.port(), 1000, 1);
    const std::string& me = board->playerId();
    EXPECT_EQ(pool.run({"ZSCORE", zws::Store::boardKey("overall"), me}).text, "300");
    EXPECT_EQ(pool.run({"ZSCORE", zws::Store::boardKey("planet-1"), me}).text, "200");
    EXPECT_EQ(pool.run({"HGET", zws::Store::namesKey("overall"), me}).text, "Wanderer");

    // A game that died after the server took its runs but before it let them go sends them
    // again: the server counts each once.
    eng::KeyValueStore& store = eng::KeyValueStore::instance();
    store.setStringForKey("online.queue.0", "{\"planet\":1,\"distance\":100,\"replay\":\"" +
                                                zws::toBase64(zwstest::testReplay(1, 100, "first")) + "\"}");
    store.setIntegerForKey("online.queue.head", 0);
    store.setIntegerForKey("online.queue.tail", 1);
    board->pump();
    ASSERT_TRUE(stepUntil(game, [&] { return board->pendingRuns() == 0 && !board->isSending(); }));
    EXPECT_EQ(zwstest::TestVerifier::seen().size(), 3u) << "a run sent again was checked again";
}

TEST_F(GameClientTest, TwoInstallsSeeEachOtherOnTheOverlay) {
    startServer();
    std::string annId;
    {
        auto owned = newGame();
        zwtest::HeadlessGame& ann = *owned;
        eng::OnlineLeaderboard* board = installOnline();
        board->start();
        board->setDisplayName("Ann");
        board->submitRun(run(1, 500, "ann"));
        ASSERT_TRUE(stepUntil(ann, [&] { return board->pendingRuns() == 0 && !board->isSending(); }));
        annId = board->playerId();
        eng::Services::reset();
    }
    auto owned = newGame();
    zwtest::HeadlessGame& bob = *owned;
    eng::OnlineLeaderboard* board = installOnline();
    board->start();
    board->setDisplayName("Bob");
    board->submitRun(run(2, 300, "bob"));
    ASSERT_TRUE(stepUntil(bob, [&] { return board->pendingRuns() == 0 && !board->isSending(); }));
    EXPECT_NE(board->playerId(), annId);

    board->showLeaderboard("Best Distance");
    ASSERT_TRUE(stepUntil(bob, [&] { return bob.findNode("leaderboardRankText") != nullptr; }));
    EXPECT_FALSE(board->showsLocalOnly());
    EXPECT_EQ(text(bob, "leaderboardName1"), "1.  Ann");
    EXPECT_EQ(text(bob, "leaderboardScore1"), "500 m");
    EXPECT_EQ(text(bob, "leaderboardName2"), "2.  Bob");
    EXPECT_EQ(text(bob, "leaderboardRankText"), "You: #2 of 2");

    // Bob renames himself in the overlay: typed, trimmed, checked, sent; Ann's game would see it.
    auto* field = dynamic_cast<eng::ui::TextField*>(bob.findNode("leaderboardNameField"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getString(), "Bob");
    ASSERT_TRUE(bob.tapNode("leaderboardNameField"));
    bob.step(1);
    ASSERT_TRUE(field->isAttached());
    for (int i = 0; i < 3; ++i) field->deleteBackward();
    field->insertText("  Robert \xe2\x80\xae");  // a direction override is refused...
    field->detachWithIME();
    bob.step(1);
    EXPECT_EQ(field->getString(), "Bob");
    EXPECT_NE(text(bob, "leaderboardNoteText").find("cannot be shown"), std::string::npos);
    field->attachWithIME();
    for (int i = 0; i < 3; ++i) field->deleteBackward();
    field->insertText("  Robert ");  // ...a plain name is taken, trimmed
    field->detachWithIME();
    ASSERT_TRUE(stepUntil(
        bob, [&] { return text(bob, "leaderboardNoteText") == "Name saved" && !board->isSending(); }));
    EXPECT_EQ(board->displayName(), "Robert");
    const zwstest::Reply top = zwstest::get(url, "/v1/leaderboards/planet-2/top");
    EXPECT_NE(top.body.find("\"name\":\"Robert\""), std::string::npos) << top.body;

    ASSERT_TRUE(bob.tapNode("leaderboardCloseButton"));
    bob.step(1);
    EXPECT_FALSE(board->isOverlayOpen());
}

TEST_F(GameClientTest, WithTheServerAwayTheOverlaySaysItShowsLocalResultsOnly) {
    auto owned = newGame();
    zwtest::HeadlessGame& game = *owned;
    eng::OnlineLeaderboard* board = installOnline();
    board->start();
    board->signIn();
    game.step(2);
    board->submitScore("Best Distance", 250);
    board->submitRun(run(1, 250, "offline"));
    board->showLeaderboard("Best Distance");
    ASSERT_TRUE(stepUntil(game, [&] { return game.findNode("leaderboardNoteText") != nullptr; }));
    EXPECT_TRUE(board->showsLocalOnly());
    EXPECT_NE(text(game, "leaderboardNoteText").find("Local results only"), std::string::npos);
    EXPECT_NE(text(game, "leaderboardRankText").find("250 m"), std::string::npos);
    EXPECT_EQ(board->pendingRuns(), 1);
    game.pressBack();
    game.step(1);
    EXPECT_FALSE(board->isOverlayOpen());
}

}  // namespace
