// The desktop's local leaderboard on a damaged table: rows whose score is not a number or whose
// player has no name are left out of the list and the ranks (they sorted above every number), the
// player's own rank follows the readable entries, and the overlay's rank line stays clear of its
// last row and each name of its score however long the player's name.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/io/KeyValueStore.h"
#include "engine/services/Services.h"
#include "engine/ui/Text.h"
#include "platform/desktop/LocalLeaderboard.h"
#include "progression/GameManager.h"
#include "services/GameCenterManager.h"
#include "tests/support/HeadlessGame.h"
#include "tests/support/SqlHelper.h"

namespace {

constexpr const char* kBoard = "Best Distance";

struct Opened {
    std::unique_ptr<zwtest::HeadlessGame> game;
    eng::LocalLeaderboard* board = nullptr;
};

Opened openWithPlayer(const std::string& player) {
    Opened opened;
    auto owned = std::make_unique<eng::LocalLeaderboard>("", player);
    opened.board = owned.get();
    eng::Services::instance().setGameServices(std::move(owned));
    opened.game = std::make_unique<zwtest::HeadlessGame>();
    GameManager::instance()->getGameCenterManager()->setup();
    opened.game->step(2);
    return opened;
}

std::string text(zwtest::HeadlessGame& game, const std::string& name) {
    auto* widget = dynamic_cast<eng::ui::Text*>(game.findNode(name));
    return widget ? widget->getString() : "<no " + name + ">";
}

TEST(LeaderboardDamageTest, RowsThatAreNotANumberWithANameAreLeftOutOfTheListAndTheRanks) {
    Opened o = openWithPlayer("Tester");
    zwtest::HeadlessGame& game = *o.game;
    GameCenterManager* center = GameManager::instance()->getGameCenterManager();
    ASSERT_TRUE(center->hasSignedIn());
    center->sendBestDistance(300);
    game.step(2);
    const std::string db = eng::KeyValueStore::instance().databasePath();
    // A table without its types and constraints, as another tool may leave it, holding damaged rows
    // beside the readable ones.
    ASSERT_EQ(zwtest::sql(db,
                          "ALTER TABLE leaderboard RENAME TO old;"
                          "CREATE TABLE leaderboard (board, player, score, sample DEFAULT 0,"
                          " PRIMARY KEY (board, player));"
                          "INSERT INTO leaderboard SELECT * FROM old; DROP TABLE old;"
                          "INSERT INTO leaderboard (board, player, score) VALUES"
                          " ('Best Distance', 'Words', 'a lot'),"
                          " ('Best Distance', 'Bytes', x'ffff'),"
                          " ('Best Distance', 'Nothing', NULL),"
                          " ('Best Distance', NULL, 9999),"
                          " ('Best Distance', '', 8888),"
                          " ('Best Distance', 42, 7777),"
                          " ('Best Distance', 'Half', 350.5);"),
              "");
    const std::vector<eng::LocalLeaderboard::Entry> top = o.board->top(kBoard, 8);
    ASSERT_GE(top.size(), 3u);
    EXPECT_EQ(top[0].player, "Comet (sample)");
    EXPECT_EQ(top[0].score, 420);
    EXPECT_EQ(top[1].player, "Half");
    EXPECT_EQ(top[2].player, "Tester");
    for (const auto& entry : top)
        for (const char* damaged : {"Words", "Bytes", "Nothing", "42"}) EXPECT_NE(entry.player, damaged);
    EXPECT_EQ(o.board->rankOf(kBoard, "Tester"), 3);
    EXPECT_EQ(o.board->scoreOf(kBoard, "Words"), 0);
    EXPECT_EQ(o.board->rankOf(kBoard, "Words"), 0);
    EXPECT_TRUE(game.log().contains("6 entries of Best Distance cannot be read"));

    center->showBestDistanceLeaderBoard();
    game.step(1);
    ASSERT_TRUE(o.board->isOverlayOpen());
    EXPECT_EQ(text(game, "leaderboardName1"), "1.  Comet (sample)");
    EXPECT_EQ(text(game, "leaderboardScore1"), "420 m");
    EXPECT_NE(text(game, "leaderboardRankText").find("#3, 300 m"), std::string::npos);

    // A damaged score of the player's own is replaced by the next real one.
    ASSERT_EQ(zwtest::sql(db, "UPDATE leaderboard SET score = 'lots' WHERE player = 'Tester'"), "");
    center->sendBestDistance(120);
    game.step(2);
    EXPECT_EQ(o.board->scoreOf(kBoard, "Tester"), 120);
}

// Eight rows and the longest name a player can have (two lines of rank text).
TEST(LeaderboardDamageTest, TheRankLineStaysClearOfTheLastRow) {
    Opened o = openWithPlayer(std::string(24, 'W'));
    zwtest::HeadlessGame& game = *o.game;
    GameCenterManager* center = GameManager::instance()->getGameCenterManager();
    center->sendBestDistance(123456);
    game.step(2);
    const std::string db = eng::KeyValueStore::instance().databasePath();
    ASSERT_EQ(zwtest::sql(db,
                          "INSERT INTO leaderboard (board, player, score) VALUES ('Best Distance', 'A', 30),"
                          " ('Best Distance', 'B', 20), ('Best Distance', 'C', 10);"),
              "");
    center->showBestDistanceLeaderBoard();
    game.step(1);
    auto* rank = dynamic_cast<eng::ui::Text*>(game.findNode("leaderboardRankText"));
    ASSERT_NE(rank, nullptr);
    // The rank text is drawn centred in its widget (its lines may be more than the widget holds).
    const eng::Rect widget = rank->getBoundingBox();
    const float centre = widget.getMidY();
    const float half = rank->getTextSize().height * 0.5f;
    ASSERT_GT(half, 0.f);
    for (const char* name : {"leaderboardName8", "leaderboardScore8", "leaderboardCloseButton"}) {
        eng::Node* other = game.findNode(name);
        ASSERT_NE(other, nullptr) << name;
        ASSERT_EQ(other->getParent(), rank->getParent());
        const eng::Rect box = other->getBoundingBox();
        if (std::string(name) == "leaderboardCloseButton")
            EXPECT_LT(box.getMaxY(), centre - half) << "the rank text overlaps the close button";
        else
            EXPECT_GT(box.getMinY(), centre + half) << "the rank text overlaps " << name;
    }
    // Each name keeps clear of its score (the player's own is cut).
    for (int row = 1; row <= 8; ++row) {
        eng::Node* name = game.findNode("leaderboardName" + std::to_string(row));
        eng::Node* score = game.findNode("leaderboardScore" + std::to_string(row));
        ASSERT_TRUE(name && score) << row;
        EXPECT_LT(name->getBoundingBox().getMaxX(), score->getBoundingBox().getMinX()) << "row " << row;
    }
}

}  // namespace
