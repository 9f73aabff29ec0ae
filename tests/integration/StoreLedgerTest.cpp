// The desktop's local test store across process deaths: a purchase whose process is killed
// (SIGKILL) between the payment and the grant, or between the grant and the consumption, is
// granted exactly once by the next process. Each process is a forked child running the real game
// headless on one shared data directory.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/io/FileUtils.h"
#include "engine/io/KeyValueStore.h"
#include "engine/services/Services.h"
#include "platform/desktop/LocalTestStore.h"
#include "progression/GameManager.h"
#include "progression/UserGameData.h"
#include "services/IAPManager.h"
#include "tests/support/HeadlessGame.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SqlHelper.h"

namespace {

std::string makeTempDir() {
    char pattern[] = "/tmp/zw-ledger-XXXXXX";
    const char* dir = ::mkdtemp(pattern);
    return dir ? std::string(dir) + "/" : std::string();
}

void removeTree(const std::string& dir) {
    std::error_code ec;
    if (dir.rfind("/tmp/zw-ledger-", 0) == 0) std::filesystem::remove_all(dir, ec);
}

enum class KillPoint { None, AfterPayment, BeforeConsume };

// Runs `body` in a child process; returns its wait status.
int inChild(const std::function<int()>& body) {
    pid_t child = ::fork();
    if (child == 0) {
        int code = body();
        ::_exit(code);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

int readNumber(const std::string& path) {
    std::ifstream in(path);
    int value = -1;
    in >> value;
    return value;
}

void writeNumber(const std::string& path, int value) {
    std::ofstream out(path);
    out << value << "\n";
}

// One process of the game on `dir`: boots with the local store, optionally buys starpack1 (and is
// killed at `kill`), steps, writes its star balance to <dir>/<report>, and exits 0 when the ledger
// holds nothing unconsumed.
int playOnce(const std::string& dir, bool buy, KillPoint kill, const std::string& report) {
    auto store = std::make_unique<eng::LocalTestStore>();
    eng::LocalTestStore* local = store.get();
    if (kill == KillPoint::AfterPayment)
        local->setAfterPaymentHook([](const std::string&) { ::raise(SIGKILL); });
    if (kill == KillPoint::BeforeConsume)
        local->setBeforeConsumeHook([](const std::string&) { ::raise(SIGKILL); });
    eng::Services::instance().setPurchase(std::move(store));

    // The game plays on the shared directory itself: a child killed midway leaves no folder of
    // its own behind.
    zwtest::HeadlessGame::Options options;
    options.launch = false;
    options.dataDir = dir;
    zwtest::HeadlessGame game(options);
    eng::FileUtils::instance().setWritablePath(dir);
    eng::KeyValueStore::instance().resetForTests(dir);
    if (!game.launch()) return 20;
    game.step(5);
    const int coins = GameManager::instance()->getUserData()->getTotalCoin();
    if (buy) {
        writeNumber(dir + "before", coins);
        GameManager::instance()->getIAPManager()->purchase("starpack1");
        game.step(2);
        if (!game.tapNode("storeBuyButton")) return 21;
        game.step(5);
    }
    writeNumber(dir + report, GameManager::instance()->getUserData()->getTotalCoin());
    return local->pendingOrders().empty() ? 0 : 22;
}

class StoreLedgerTest : public ::testing::TestWithParam<KillPoint> {};

TEST_P(StoreLedgerTest, APurchaseKilledMidwayIsGrantedExactlyOnceByTheNextProcess) {
    const std::string dir = makeTempDir();
    ASSERT_FALSE(dir.empty());

    int status = inChild([&] { return playOnce(dir, true, GetParam(), "killed"); });
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    const int before = readNumber(dir + "before");
    ASSERT_GE(before, 0);

    status = inChild([&] { return playOnce(dir, false, KillPoint::None, "second"); });
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the order is still unconsumed";
    EXPECT_EQ(readNumber(dir + "second"), before + 300);

    // And never again.
    status = inChild([&] { return playOnce(dir, false, KillPoint::None, "third"); });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(readNumber(dir + "third"), before + 300);
    removeTree(dir);
}

INSTANTIATE_TEST_SUITE_P(KillPoints, StoreLedgerTest,
                         ::testing::Values(KillPoint::AfterPayment, KillPoint::BeforeConsume),
                         [](const ::testing::TestParamInfo<KillPoint>& info) {
                             return std::string(info.param == KillPoint::AfterPayment
                                                    ? "BetweenPaymentAndGrant"
                                                    : "BetweenGrantAndConsumption");
                         });

TEST(StoreLedgerFaultTest, AnUnreadableLedgerRowIsLeftAloneAndNeverGranted) {
    const std::string dir = makeTempDir();
    int status = inChild([&] { return playOnce(dir, false, KillPoint::None, "first"); });
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    {
        // Hand-damaged rows: an unknown state, and a paid one without a product.
        eng::LocalTestStore ledger(dir + eng::KeyValueStore::kDatabaseName);
        ASSERT_TRUE(ledger.pendingOrders().empty());
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir + eng::KeyValueStore::kDatabaseName).c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "INSERT INTO purchase_ledger VALUES ('x1', 'starpack5', 'refunded?', 0, NULL);"
                               "INSERT INTO purchase_ledger VALUES ('x2', '', 'paid', 0, NULL);",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
        EXPECT_TRUE(ledger.pendingOrders().empty());
    }
    status = inChild([&] { return playOnce(dir, false, KillPoint::None, "second"); });
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the damaged rows were taken for orders waiting";
    EXPECT_EQ(readNumber(dir + "second"), readNumber(dir + "first"));
    // Left alone: both rows are still there as they were written, for a person to look at.
    const std::string db = dir + eng::KeyValueStore::kDatabaseName;
    EXPECT_EQ(zwtest::sql(db,
                          "SELECT group_concat(order_id || ':' || product || ':' || state, ' ') FROM "
                          "(SELECT * FROM purchase_ledger WHERE order_id IN ('x1', 'x2') ORDER BY order_id)"),
              "x1:starpack5:refunded? x2::paid");
    removeTree(dir);
}

// A ledger made without its constraints (no primary key, no NOT NULL, no column types), as a hand
// edit or another tool may leave it: damaged rows of every kind beside two good orders, one of
// which is also held twice and once with a NULL product. The next start does not crash, grants
// each good order once and leaves the damaged rows as they were.
TEST(StoreLedgerFaultTest, DamagedRowsAreLeftAloneAndTheGoodOrdersBesideThemGrantedOnce) {
    const std::string dir = makeTempDir();
    const std::string db = dir + eng::KeyValueStore::kDatabaseName;
    int status = inChild([&] { return playOnce(dir, false, KillPoint::None, "first"); });
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    const int first = readNumber(dir + "first");
    ASSERT_GE(first, 0);

    const std::string damaged =
        "INSERT INTO purchase_ledger VALUES ('dup', NULL, 'paid', 1, NULL);"
        "INSERT INTO purchase_ledger VALUES (NULL, 'starpack5', 'paid', 1, NULL);"
        "INSERT INTO purchase_ledger VALUES (42, 'starpack5', 'paid', 1, NULL);"
        "INSERT INTO purchase_ledger VALUES (x'6f72646572', 'starpack5', 'paid', 1, NULL);"
        "INSERT INTO purchase_ledger VALUES ('blob', x'737461727061636b35', 'paid', 1, NULL);"
        "INSERT INTO purchase_ledger VALUES ('number', 5, 'paid', 1, NULL);"
        "INSERT INTO purchase_ledger VALUES ('nul', CAST(x'737461727061636b3500' AS TEXT), 'paid', 1, NULL);"
        "INSERT INTO purchase_ledger VALUES ('nostate', 'starpack5', NULL, 1, NULL);"
        "INSERT INTO purchase_ledger VALUES ('blobstate', 'starpack5', x'70616964', 1, NULL);"
        "INSERT INTO purchase_ledger VALUES ('twice', 'starpack4', 'paid', 'yesterday', NULL);"
        "INSERT INTO purchase_ledger VALUES ('twice', 'starpack5', 'paid', 1, NULL);";
    const std::string good =
        "INSERT INTO purchase_ledger VALUES ('dup', 'starpack2', 'paid', 2, NULL);"
        "INSERT INTO purchase_ledger VALUES ('dup', 'starpack2', 'paid', 2, NULL);"
        "INSERT INTO purchase_ledger VALUES ('good', 'starpack1', 'paid', 3, NULL);";
    ASSERT_EQ(zwtest::sql(db,
                          "DROP TABLE purchase_ledger;"
                          "CREATE TABLE purchase_ledger (order_id, product, state, paid_at, consumed_at);" +
                              damaged + good),
              "");
    const std::string dump =
        "SELECT group_concat(quote(order_id) || quote(product) || quote(state) || "
        "quote(consumed_at), ' ') FROM purchase_ledger WHERE rowid <= 11";
    const std::string before = zwtest::sql(db, dump);
    {
        zwtest::LogCapture log(false);
        eng::LocalTestStore ledger(db);
        EXPECT_EQ(ledger.pendingOrders(), (std::vector<std::string>{"dup", "good"}));
        EXPECT_EQ(log.count("is not readable"), 9u) << log.text();
        EXPECT_TRUE(log.contains("more than one product for order twice")) << log.text();
    }

    status = inChild([&] { return playOnce(dir, false, KillPoint::None, "second"); });
    ASSERT_TRUE(WIFEXITED(status)) << "the game did not survive the ledger: status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a good order is still unconsumed";
    EXPECT_EQ(readNumber(dir + "second"), first + 800 + 300);
    EXPECT_EQ(zwtest::sql(db, dump), before) << "a damaged row was changed";

    status = inChild([&] { return playOnce(dir, false, KillPoint::None, "third"); });
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(readNumber(dir + "third"), first + 800 + 300);
    removeTree(dir);
}

// A purchase paid for whose process died before the grant, in a save that the next start finds
// damaged and moves aside: the order is carried over into the fresh save's ledger and granted
// there, once; the moved-aside file keeps its copy untouched.
TEST(StoreLedgerFaultTest, AnOrderWaitingInASaveFoundDamagedIsGrantedOnceFromTheFreshSave) {
    const std::string dir = makeTempDir();
    const std::string db = dir + eng::KeyValueStore::kDatabaseName;
    int status = inChild([&] { return playOnce(dir, true, KillPoint::AfterPayment, "killed"); });
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    const int before = readNumber(dir + "before");
    ASSERT_GE(before, 0);
    // A key-value table of another shape: the next start moves the whole database aside.
    ASSERT_EQ(zwtest::sql(db, "ALTER TABLE kv ADD COLUMN note TEXT"), "");

    status = inChild([&] { return playOnce(dir, false, KillPoint::None, "second"); });
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the carried order is still unconsumed";
    // The fresh save starts from a new player's balance, which the first game had too.
    EXPECT_EQ(readNumber(dir + "second"), before + 300) << "the paid stars were lost with the damaged save";
    std::vector<std::string> aside;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("zigwalk.db.corrupt-", 0) == 0 && name.find("-wal") == std::string::npos)
            aside.push_back(entry.path().string());
    }
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(zwtest::sql(aside[0], "SELECT state FROM purchase_ledger"), "paid")
        << "the old file was changed";

    status = inChild([&] { return playOnce(dir, false, KillPoint::None, "third"); });
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(readNumber(dir + "third"), before + 300) << "granted again";
    removeTree(dir);
}

// A purchase whose stars the store refuses to write (a trigger stands in for a full disk) is not
// granted and leaves the balance as it was, in memory and stored; the order waits at the store.
TEST(StoreLedgerFaultTest, AGrantTheStoreRefusesLeavesTheBalanceAsItWas) {
    const std::string dir = makeTempDir();
    auto store = std::make_unique<eng::LocalTestStore>();
    eng::LocalTestStore* local = store.get();
    eng::Services::instance().setPurchase(std::move(store));
    zwtest::HeadlessGame::Options options;
    options.launch = false;
    options.dataDir = dir;
    zwtest::HeadlessGame game(options);
    eng::FileUtils::instance().setWritablePath(dir);
    eng::KeyValueStore::instance().resetForTests(dir);
    ASSERT_TRUE(game.launch());
    game.step(5);
    UserGameData* user = GameManager::instance()->getUserData();
    user->addCoin(250);
    const int coins = user->getTotalCoin();

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir + eng::KeyValueStore::kDatabaseName).c_str(), &db), SQLITE_OK);
    for (const char* when : {"INSERT", "UPDATE"}) {
        const std::string trigger = std::string("CREATE TRIGGER refuse_") + when + " BEFORE " + when +
                                    " ON kv WHEN NEW.key = 'zigwalk.totalCoin' BEGIN SELECT RAISE(ABORT, "
                                    "'refused'); END;";
        ASSERT_EQ(sqlite3_exec(db, trigger.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    }
    GameManager::instance()->getIAPManager()->purchase("starpack1");
    game.step(2);
    ASSERT_TRUE(game.tapNode("storeBuyButton"));
    game.step(5);
    EXPECT_EQ(user->getTotalCoin(), coins);
    EXPECT_FALSE(local->pendingOrders().empty()) << "the order must wait at the store";
    sqlite3_close(db);
    EXPECT_EQ(eng::KeyValueStore::instance().getIntegerForKey(UserGameData::kKeyTotalCoin, -1), coins);
    removeTree(dir);
}

}  // namespace
