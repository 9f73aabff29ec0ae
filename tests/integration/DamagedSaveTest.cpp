// The game started on damaged or foreign saves: it starts, keeps what was earned (read for what it
// says, or kept aside whole before anything writes over it), tells the player once on the main
// screen, and keeps the next star. Also: one game per data directory, and a full disk.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/io/DataDirLock.h"
#include "engine/io/KeyValueStore.h"
#include "engine/nodes/Label.h"
#include "progression/GameManager.h"
#include "progression/PlanetManager.h"
#include "progression/PlayerRecord.h"
#include "progression/UserGameData.h"
#include "tests/support/FullDisk.h"
#include "tests/support/HeadlessGame.h"
#include "tests/support/RunProcess.h"
#include "tests/support/SqlHelper.h"

using zwtest::HeadlessGame;
using zwtest::sql;

namespace {

std::string makeTempDir(const char* prefix) {
    std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const char* dir = ::mkdtemp(buffer.data());
    return dir ? std::string(dir) + "/" : std::string();
}

void removeTree(const std::string& dir) {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

std::string readBytes(const std::string& path) {
    if (!std::filesystem::is_regular_file(path)) return "";
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::vector<std::string> movedAside(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name.rfind("zigwalk.db.corrupt-", 0) == 0 && name.find("-wal") == std::string::npos)
                names.push_back(name);
        }
        ::closedir(d);
    }
    return names;
}

constexpr const char* kOurTable =
    "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID;";
constexpr const char* kRecord = "{\"bestDistance\":812,\"starTotal\":4321}";

struct DamagedStore {
    const char* name;
    // Builds the damaged store in the data directory.
    void (*seed)(const std::string& dir);
    int balance;        // the balance the game starts with
    bool keptAside;     // the database (or a value) is kept aside and the player told
    int bestDistance;   // read from the player record (0: a fresh record)
    bool compareWhole;  // the file moved aside has exactly the bytes seeded
};

void seedOurs(const std::string& dir, const std::string& balanceLiteral) {
    ASSERT_EQ(
        sql(dir + "zigwalk.db", std::string(kOurTable) + "INSERT INTO kv VALUES ('zigwalk.totalCoin', " +
                                    balanceLiteral + "), ('playerRecord', '" + kRecord + "')"),
        "");
}

const DamagedStore kDamagedStores[] = {
    {"BalanceAsText", [](const std::string& d) { seedOurs(d, "'4321'"); }, 4321, false, 812, false},
    {"BalanceAsReal", [](const std::string& d) { seedOurs(d, "4321.0"); }, 4321, false, 812, false},
    {"BalanceUnreadable", [](const std::string& d) { seedOurs(d, "'lots of stars'"); }, 0, true, 812, false},
    {"TextAffinityColumn",
     [](const std::string& d) {
         ASSERT_EQ(sql(d + "zigwalk.db",
                       std::string("CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, value TEXT "
                                   "NOT NULL); INSERT INTO kv VALUES ('zigwalk.totalCoin', 4321), "
                                   "('playerRecord', '") +
                           kRecord + "')"),
                   "");
     },
     4321, false, 812, false},
    {"KvTableWithoutPrimaryKey",
     [](const std::string& d) {
         ASSERT_EQ(sql(d + "zigwalk.db",
                       "CREATE TABLE kv (key TEXT, value); INSERT INTO kv VALUES "
                       "('zigwalk.totalCoin', 4321), ('zigwalk.totalCoin', 4420)"),
                   "");
     },
     0, true, 0, false},
    {"NotADatabase",
     [](const std::string& d) {
         writeBytes(d + "zigwalk.db", std::string(3000, 'z') + "saved game of another kind");
     },
     0, true, 0, true},
    {"Truncated",
     [](const std::string& d) {
         const std::string db = d + "zigwalk.db";
         std::string rows;
         for (int i = 0; i < 400; ++i)
             rows += ", ('filler" + std::to_string(i) + "', '" + std::string(200, 'f') + "')";
         ASSERT_EQ(sql(db, std::string(kOurTable) +
                               "PRAGMA journal_mode=DELETE; INSERT INTO kv VALUES "
                               "('zigwalk.totalCoin', 4321)" +
                               rows),
                   "delete");
         const std::string bytes = readBytes(db);
         ASSERT_GT(bytes.size(), 40000u);
         writeBytes(db, bytes.substr(0, bytes.size() / 2));
     },
     0, true, 0, true},
    {"ADirectory",
     [](const std::string& d) {
         ASSERT_EQ(::mkdir((d + "zigwalk.db").c_str(), 0755), 0);
         writeBytes(d + "zigwalk.db/inside", "kept");
     },
     0, true, 0, false},
};

void PrintTo(const DamagedStore& store, std::ostream* out) {
    *out << store.name;
}

class DamagedStoreTest : public ::testing::TestWithParam<DamagedStore> {};

TEST_P(DamagedStoreTest, TheGameStartsKeepsWhatWasEarnedAndTellsThePlayer) {
    const DamagedStore& c = GetParam();
    HeadlessGame::Options options;
    options.launch = false;
    HeadlessGame game(options);
    const std::string dir = game.dataDir();
    c.seed(dir);
    if (::testing::Test::HasFatalFailure()) return;
    const std::string seeded = readBytes(dir + "zigwalk.db");

    ASSERT_TRUE(game.launch());
    game.step(5);
    UserGameData* data = GameManager::instance()->getUserData();
    EXPECT_EQ(data->getTotalCoin(), c.balance);
    EXPECT_EQ(GameManager::instance()->getPlayerRecord()->getRecordData(PlayerRecord::KeyBestDistance),
              c.bestDistance);

    // The main screen told the player, once.
    auto* notice = dynamic_cast<eng::Label*>(game.findNode("saveNoticeText"));
    if (c.keptAside) {
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(notice->getString(), GameManager::kNoticeSaveKeptAside);
    } else {
        EXPECT_EQ(notice, nullptr) << notice->getString();
    }
    EXPECT_EQ(GameManager::instance()->takeSaveNotice(), "");

    // A star taken now is kept on top of the balance.
    data->addCoin(1);
    eng::KeyValueStore::instance().close();
    EXPECT_EQ(sql(dir + "zigwalk.db", "SELECT value FROM kv WHERE key = 'zigwalk.totalCoin'"),
              std::to_string(c.balance + 1));

    const std::vector<std::string> aside = movedAside(dir);
    if (c.keptAside && c.bestDistance == 0) {
        ASSERT_EQ(aside.size(), 1u);
        if (c.compareWhole) {
            EXPECT_EQ(readBytes(dir + aside[0]), seeded);
        }
    } else {
        EXPECT_TRUE(aside.empty());
    }
    if (std::string(c.name) == "BalanceUnreadable") {
        EXPECT_EQ(sql(dir + "zigwalk.db", "SELECT value FROM kv WHERE key = 'zigwalk.totalCoin.unreadable'"),
                  "lots of stars");
        EXPECT_EQ(
            sql(dir + "zigwalk.db", "SELECT count(*) FROM kv WHERE key LIKE 'zigwalk.totalCoin.unreadable%'"),
            "1")
            << "kept once, however often it was read before the star replaced it";
    }
    if (std::string(c.name) == "ADirectory") {
        EXPECT_EQ(readBytes(dir + aside[0] + "/inside"), "kept");
    }
    if (std::string(c.name) == "KvTableWithoutPrimaryKey") {
        EXPECT_EQ(sql(dir + aside[0], "SELECT group_concat(value) FROM kv"), "4321,4420");
    }
}

INSTANTIATE_TEST_SUITE_P(Saves, DamagedStoreTest, ::testing::ValuesIn(kDamagedStores),
                         [](const ::testing::TestParamInfo<DamagedStore>& info) { return info.param.name; });

// A selected planet the catalogue does not have is shown as the first planet; the stored value is
// left alone until the player chooses.
class StoredPlanetTest : public ::testing::TestWithParam<const char*> {};

TEST_P(StoredPlanetTest, AnUnknownSelectedPlanetFallsBackToTheFirstForTheSession) {
    HeadlessGame::Options options;
    options.launch = false;
    HeadlessGame game(options);
    ASSERT_EQ(sql(game.dataDir() + "zigwalk.db", std::string(kOurTable) +
                                                     "INSERT INTO kv VALUES ('planet_selected', " +
                                                     GetParam() + "), ('zigwalk.selectedDog', 99)"),
              "");
    ASSERT_TRUE(game.launch());
    game.step(5);
    EXPECT_EQ(PlanetManager::instance()->getSelectedPlanet(), 1);
    eng::KeyValueStore::instance().close();
    EXPECT_EQ(sql(game.dataDir() + "zigwalk.db", "SELECT value FROM kv WHERE key = 'planet_selected'"),
              GetParam());
    EXPECT_EQ(sql(game.dataDir() + "zigwalk.db", "SELECT value FROM kv WHERE key = 'zigwalk.selectedDog'"),
              "99");
}

INSTANTIATE_TEST_SUITE_P(Saves, StoredPlanetTest, ::testing::Values("-2147483648", "9", "0"));

// One game per data directory: a second one says so and exits with 1; once the first has gone, the
// directory is free again (the lock dies with its holder, so a crash leaves nothing stale).
TEST(DataDirLockTest, ASecondGameOnTheSameDataDirectoryIsRefused) {
    const std::string dir = makeTempDir("zw-lock");
    {
        eng::DataDirLock first;  // this process plays the first game
        ASSERT_EQ(first.acquire(dir), eng::DataDirLock::Result::Acquired);
        eng::DataDirLock again;
        EXPECT_EQ(again.acquire(dir), eng::DataDirLock::Result::Held);

        for (const std::vector<std::string>& mode :
             {std::vector<std::string>{"--headless", "--frames", "5"},
              std::vector<std::string>{"--headless", "--autoplay", "--minutes", "0.01"}}) {
            std::vector<std::string> args = mode;
            args.insert(args.end(), {"--data-dir", dir});
            const zwtest::ProcessResult second = zwtest::runZigwalk(args);
            EXPECT_EQ(second.exitCode, 1) << second.output;
            EXPECT_NE(second.output.find("another Zigwalk is already using the data directory " + dir),
                      std::string::npos)
                << second.output;
        }
        EXPECT_FALSE(std::ifstream(dir + "zigwalk.db").good()) << "the refused game opened the store";
    }
    const zwtest::ProcessResult later =
        zwtest::runZigwalk({"--headless", "--frames", "5", "--data-dir", dir});
    EXPECT_EQ(later.exitCode, 0) << later.output;
    // Tools that do not touch the saves run beside a game.
    eng::DataDirLock first;
    ASSERT_EQ(first.acquire(dir), eng::DataDirLock::Result::Acquired);
    const zwtest::ProcessResult check = zwtest::runZigwalk({"--check-maps", "--data-dir", dir});
    EXPECT_EQ(check.exitCode, 0) << check.output;
    first.release();
    removeTree(dir);
}

// Two real games started on one data directory: the second is refused while the first plays, and
// once the first has gone (killed: the lock dies with its holder) the directory is free again.
TEST(DataDirLockTest, TwoGamesAtOnceOnOneDataDirectory) {
    const std::string dir = makeTempDir("zw-lock2");
    // The first game plays far longer than the test lasts; the test ends it once the second game
    // has been refused, so the two surely overlap however fast the machine is.
    zwtest::ChildProcess first(ZW_BINARY,
                               {"--headless", "--autoplay", "--minutes", "600", "--data-dir", dir});
    ASSERT_TRUE(first.started());
    // Wait until the first game holds the directory: it writes its process id into the lock file
    // once it has the lock (probing with a lock of our own could make the first game the second).
    bool held = false;
    for (int i = 0; i < 4000 && !held && first.running(); ++i) {
        held = !readBytes(dir + eng::DataDirLock::kLockName).empty();
        if (!held) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!held) {
        first.kill(SIGKILL);
        FAIL() << "the first game never held the directory:\n" << zwtest::outputTail(first.wait());
    }
    const zwtest::ProcessResult second =
        zwtest::runZigwalk({"--headless", "--frames", "30", "--data-dir", dir});
    EXPECT_TRUE(first.running()) << "the first game was gone before the second had been refused";
    first.kill(SIGTERM);
    const zwtest::ProcessResult firstResult = first.wait();
    EXPECT_EQ(firstResult.signal, SIGTERM) << zwtest::outputTail(firstResult, 2000);
    EXPECT_EQ(second.exitCode, 1) << second.output;
    EXPECT_NE(second.output.find("another Zigwalk is already using the data directory"), std::string::npos)
        << second.output;
    const zwtest::ProcessResult third =
        zwtest::runZigwalk({"--headless", "--frames", "5", "--data-dir", dir});
    EXPECT_EQ(third.exitCode, 0) << third.output;
    removeTree(dir);
}

TEST(FullDiskTest, StarsTakenOnAFullDiskAreWrittenOnceThereIsRoomAndThePlayerIsTold) {
    zwtest::SmallTmpfs disk;
    ZW_NEED_MOUNTED(disk);
    zwtest::LogCapture log(false);
    eng::KeyValueStore& store = eng::KeyValueStore::instance();
    ASSERT_TRUE(store.resetForTests(disk.dir()));
    UserGameData data;
    data.loadData();
    data.addCoin(4321);
    const std::string record(3000, 'r');
    ASSERT_TRUE(store.setStringForKey("playerRecord", record));

    ASSERT_TRUE(disk.fill());
    for (int star = 0; star < 166; ++star) {
        data.addCoin(1);
        // The player record grows through the run as well; it must never be stored cut short.
        if (star % 20 == 0) store.setStringForKey("playerRecord", record + std::to_string(star));
    }
    EXPECT_EQ(data.getTotalCoin(), 4321 + 166);
    EXPECT_GT(store.pendingWrites(), 0u) << "the filled disk took every write";
    EXPECT_EQ(GameManager::instance()->takeSaveNotice(), GameManager::kNoticeDiskFull);
    EXPECT_EQ(GameManager::instance()->takeSaveNotice(), "");
    size_t failures = 0;
    for (const auto& line : log.lines())
        if (line.text.find("not saved") != std::string::npos) ++failures;
    EXPECT_EQ(failures, 1u) << "one log line for the whole episode";

    // The end of the run, with room again: everything that waited is written.
    disk.makeRoom();
    data.saveData();
    EXPECT_EQ(store.pendingWrites(), 0u);
    store.close();
    ASSERT_TRUE(store.reopen());
    EXPECT_EQ(store.getIntegerForKey(UserGameData::kKeyTotalCoin, 0), 4321 + 166);
    EXPECT_EQ(store.getStringForKey("playerRecord"), record + "160");
    store.close();
    GameManager::destroyInstance();
}

}  // namespace
