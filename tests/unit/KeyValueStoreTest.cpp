// KeyValueStore: typed round trips, defaults, type mismatches, persistence across reopen, and the
// handling of corrupt, unreadable and unreachable databases.
#include "engine/io/KeyValueStore.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/KeyValueStoreValue.h"
#include "tests/support/SqlHelper.h"

namespace {

using zwtest::sql;

std::string makeTempDir() {
    char pattern[] = "/tmp/zw-kv-XXXXXX";
    const char* dir = ::mkdtemp(pattern);
    return dir ? std::string(dir) + "/" : std::string();
}

void removeTree(const std::string& path) {
    std::string command = "rm -rf '" + path + "'";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", path.c_str());
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::vector<std::string> filesStartingWith(const std::string& dir, const std::string& prefix) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string name = e->d_name;
            if (name.compare(0, prefix.size(), prefix) == 0) names.push_back(name);
        }
        ::closedir(d);
    }
    return names;
}

class KeyValueStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        mDir = makeTempDir();
        ASSERT_FALSE(mDir.empty());
        eng::setLogSink([this](eng::LogLevel, const std::string& line) { mLog.push_back(line); });
    }
    void TearDown() override {
        eng::KeyValueStore::instance().close();
        eng::setLogSink({});
        removeTree(mDir);
    }
    eng::KeyValueStore& openStore() {
        auto& store = eng::KeyValueStore::instance();
        EXPECT_TRUE(store.resetForTests(mDir));
        return store;
    }
    bool logged(const std::string& part) const {
        for (const auto& line : mLog)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }

    std::string mDir;
    std::vector<std::string> mLog;
};

TEST_F(KeyValueStoreTest, IntegersAndStringsRoundTrip) {
    auto& store = openStore();
    ASSERT_EQ(eng::KeyValueStore::shared(), &store);
    EXPECT_EQ(store.databasePath(), mDir + "zigwalk.db");

    const int integers[] = {0, 1, -1, 42, INT_MAX, INT_MIN};
    for (int value : integers) {
        ASSERT_TRUE(store.setIntegerForKey("zigwalk.totalCoin", value));
        EXPECT_EQ(store.getIntegerForKey("zigwalk.totalCoin", 7), value);
    }

    // Texts are bound as parameters, so quotes and SQL in keys or values are plain data.
    const std::string texts[] = {
        "",
        "{\"dogs\":[1,2,3]}",
        "'; DROP TABLE kv; --",
        std::string("nul\0inside", 10),
        "\xc3\xa9toile \xe2\x98\x85",
        std::string(200000, 'x'),
    };
    for (const auto& text : texts) {
        ASSERT_TRUE(store.setStringForKey("playerRecord", text));
        EXPECT_EQ(store.getStringForKey("playerRecord", "default"), text) << text.size();
    }
    ASSERT_TRUE(store.setIntegerForKey("key with 'quote\" and ;", 5));
    EXPECT_EQ(store.getIntegerForKey("key with 'quote\" and ;", 0), 5);
    EXPECT_EQ(store.getIntegerForKey("key with 'quote", 0), 0);
    EXPECT_EQ(store.getIntegerForKey("zigwalk.totalCoin", 7), INT_MIN);  // the injection dropped nothing

    ASSERT_TRUE(store.setBoolForKey("zigwalk.BGMisOn", false));
    EXPECT_FALSE(store.getBoolForKey("zigwalk.BGMisOn", true));
    EXPECT_EQ(store.getIntegerForKey("zigwalk.BGMisOn", 9), 0);  // flags are the integers 0 and 1
    ASSERT_TRUE(store.setBoolForKey("zigwalk.BGMisOn", true));
    EXPECT_EQ(store.getIntegerForKey("zigwalk.BGMisOn", 9), 1);
    ASSERT_TRUE(store.setIntegerForKey("zigwalk.gmMode", 2));
    EXPECT_TRUE(store.getBoolForKey("zigwalk.gmMode", false));
}

TEST_F(KeyValueStoreTest, AbsentAndDeletedKeysGiveTheDefault) {
    auto& store = openStore();
    EXPECT_EQ(store.getIntegerForKey("zigwalk.lastSuggest", -1), -1);
    EXPECT_EQ(store.getStringForKey("zigwalk.unlockDog", "none"), "none");
    EXPECT_TRUE(store.getBoolForKey("zigwalk.SEisOn", true));
    EXPECT_FALSE(store.hasKey("zigwalk.score"));

    store.setIntegerForKey("zigwalk.score", 120);
    store.setStringForKey("zigwalk.newDog", "");
    EXPECT_TRUE(store.hasKey("zigwalk.score"));
    EXPECT_EQ(store.getStringForKey("zigwalk.newDog", "none"), "");  // stored empty is not absent

    EXPECT_TRUE(store.deleteValueForKey("zigwalk.score"));
    EXPECT_TRUE(store.deleteValueForKey("zigwalk.never"));
    EXPECT_EQ(store.getIntegerForKey("zigwalk.score", 3), 3);
    EXPECT_FALSE(store.hasKey("zigwalk.score"));
}

// Values stored by another writer (an older build, a tool, a column with its own affinity) are read
// for what they say; what cannot be read is copied aside before anything may overwrite it.
TEST_F(KeyValueStoreTest, ValuesAreReadForWhatTheySayAndTheUnreadableAreKeptAside) {
    struct Case {
        const char* sqlValue;  // the stored value, as an SQL literal
        int asInteger;         // getIntegerForKey(key, -7)
        const char* asText;    // getStringForKey(key, "dflt")
        bool keptAside;        // the integer read copied the raw value to "<key>.unreadable"
    } cases[] = {
        {"4321", 4321, "4321", false},
        {"'4321'", 4321, "4321", false},
        {"' 4321 '", 4321, " 4321 ", false},
        {"4321.0", 4321, "4321", false},
        {"'4321.0'", 4321, "4321.0", false},
        {"-12.75", -12, "-12.75", false},
        {"'-2147483648'", INT_MIN, "-2147483648", false},
        {"'lots'", -7, "lots", true},
        {"''", -7, "", true},
        {"'12abc'", -7, "12abc", true},
        {"4294967296", -7, "4294967296", true},
        {"1e300", -7, "1.0000000000000001e+300", true},
        {"X'0102'", -7, "dflt", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sqlValue);
        auto& store = openStore();
        store.close();
        ASSERT_EQ(
            sql(mDir + "zigwalk.db",
                std::string("INSERT OR REPLACE INTO kv VALUES ('zigwalk.totalCoin', ") + c.sqlValue + ")"),
            "");
        store.reopen();
        EXPECT_EQ(store.getIntegerForKey("zigwalk.totalCoin", -7), c.asInteger);
        EXPECT_EQ(store.hasKey("zigwalk.totalCoin.unreadable"), c.keptAside);
        EXPECT_EQ(store.takeNotices(), c.keptAside ? eng::KeyValueStore::kNoticeKeptAside : 0u);
        EXPECT_EQ(store.getStringForKey("zigwalk.totalCoin", "dflt"), c.asText);
        // The game's next write replaces the value; the copy stays as it was stored.
        EXPECT_TRUE(store.setIntegerForKey("zigwalk.totalCoin", 56));
        store.close();
        const std::string copy = sql(
            mDir + "zigwalk.db", "SELECT quote(value) FROM kv WHERE key = 'zigwalk.totalCoin.unreadable'");
        if (c.keptAside) {
            EXPECT_EQ(copy, sql(mDir + "zigwalk.db", std::string("SELECT quote(") + c.sqlValue + ")"));
        }
        removeTree(mDir);
        ASSERT_EQ(::mkdir(mDir.c_str(), 0755), 0);
    }
}

TEST_F(KeyValueStoreTest, ASecondUnreadableValueIsKeptBesideTheFirst) {
    auto& store = openStore();
    for (const char* bad : {"first", "second"}) {
        store.setStringForKey("zigwalk.score", bad);
        EXPECT_EQ(store.getIntegerForKey("zigwalk.score", 0), 0);
    }
    store.close();
    EXPECT_EQ(sql(mDir + "zigwalk.db",
                  "SELECT group_concat(value, ',') FROM (SELECT value FROM kv WHERE key "
                  "LIKE 'zigwalk.score.unreadable%' ORDER BY value)"),
              "first,second");
}

TEST_F(KeyValueStoreTest, ValuesSurviveCloseAndReopen) {
    auto& store = openStore();
    store.setIntegerForKey("zigwalk.playcount", 12);
    store.setStringForKey("playerRecord", "{\"runs\":12}");
    store.flush();
    store.setIntegerForKey("zigwalk.score", 900);  // written after the flush, still kept

    store.close();
    EXPECT_EQ(eng::KeyValueStore::shared(), nullptr);
    EXPECT_EQ(store.getIntegerForKey("zigwalk.playcount", -1), -1);
    EXPECT_FALSE(store.setIntegerForKey("zigwalk.playcount", 13));

    ASSERT_TRUE(store.reopen());
    EXPECT_EQ(eng::KeyValueStore::shared(), &store);
    EXPECT_EQ(store.getIntegerForKey("zigwalk.playcount", -1), 12);
    EXPECT_EQ(store.getIntegerForKey("zigwalk.score", -1), 900);
    EXPECT_EQ(store.getStringForKey("playerRecord"), "{\"runs\":12}");

    // Writes go through the WAL journal.
    store.setIntegerForKey("zigwalk.score", 901);
    struct stat st;
    EXPECT_EQ(::stat((mDir + "zigwalk.db-wal").c_str(), &st), 0);
}

// Checkpoints run on a worker: the WAL is copied into the database file while the store stays
// open, and nothing written is lost on the way.
TEST_F(KeyValueStoreTest, ManyWritesAreCheckpointedWhileOpen) {
    auto& store = openStore();
    const std::string filler(1000, 'f');
    const int count = 4000;
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE(store.setStringForKey("k" + std::to_string(i), filler + std::to_string(i)));
    struct stat st {};
    bool copied = false;
    for (int wait = 0; wait < 1000 && !copied; ++wait) {
        copied = ::stat((mDir + "zigwalk.db").c_str(), &st) == 0 && st.st_size > 2 * 1000 * 1000;
        if (!copied) ::usleep(10000);
    }
    EXPECT_TRUE(copied) << "the database file did not grow while open: " << st.st_size << " bytes";
    for (int i = 0; i < count; i += 97)
        EXPECT_EQ(store.getStringForKey("k" + std::to_string(i)), filler + std::to_string(i));
    store.flush();
    ASSERT_TRUE(store.reopen());
    for (int i = 0; i < count; i += 89)
        EXPECT_EQ(store.getStringForKey("k" + std::to_string(i)), filler + std::to_string(i));
    EXPECT_FALSE(logged("checkpoint failed"));
}

TEST_F(KeyValueStoreTest, OpensInTheWritablePathByDefault) {
    eng::FileUtils::instance().setWritablePath(mDir + "data");
    auto& store = eng::KeyValueStore::instance();
    ASSERT_TRUE(store.resetForTests(""));
    EXPECT_EQ(store.databasePath(), mDir + "data/zigwalk.db");
    EXPECT_TRUE(store.setIntegerForKey("k", 1));
    eng::FileUtils::instance().setWritablePath("");
}

// A damaged database is moved aside, kept for inspection, and a fresh empty store takes its place.
TEST_F(KeyValueStoreTest, CorruptDatabaseIsMovedAsideAndAFreshStoreStarts) {
    struct Case {
        const char* what;
        void (*damage)(const std::string& dbPath);
    } cases[] = {
        {"garbage file",
         [](const std::string& db) {
             std::string garbage;
             for (int i = 0; i < 10000; ++i) garbage += static_cast<char>((i * 7919 + 13) % 251);
             writeFile(db, garbage);
         }},
        {"sqlite header then garbage",
         [](const std::string& db) {
             writeFile(db, std::string("SQLite format 3\0", 16) + std::string(5000, '\x5a'));
         }},
        {"damaged pages",
         [](const std::string& db) {
             std::string bytes = readFile(db);
             ASSERT_GT(bytes.size(), 8192u);
             for (size_t i = 4096; i < bytes.size(); i += 7) bytes[i] = static_cast<char>(i * 31);
             writeFile(db, bytes);
         }},
        {"a directory in its place",
         [](const std::string& db) {
             ASSERT_EQ(::unlink(db.c_str()), 0);
             ASSERT_EQ(::mkdir(db.c_str(), 0755), 0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        removeTree(mDir);
        ASSERT_EQ(::mkdir(mDir.c_str(), 0755), 0);
        auto& store = openStore();
        for (int i = 0; i < 500; ++i) store.setStringForKey("key" + std::to_string(i), std::string(100, 'v'));
        store.close();  // checkpoints everything into the main file
        const std::string db = mDir + "zigwalk.db";
        c.damage(db);
        mLog.clear();

        EXPECT_TRUE(store.resetForTests(mDir));
        EXPECT_EQ(eng::KeyValueStore::shared(), &store);
        EXPECT_TRUE(logged("moved the unusable database aside"));
        EXPECT_EQ(store.getIntegerForKey("key1", -1), -1);
        EXPECT_TRUE(store.setIntegerForKey("zigwalk.totalCoin", 5));
        EXPECT_EQ(store.getIntegerForKey("zigwalk.totalCoin", 0), 5);
        auto aside = filesStartingWith(mDir, "zigwalk.db.corrupt-");
        EXPECT_FALSE(aside.empty());

        // The fresh store is a sound database that reopens with its value.
        ASSERT_TRUE(store.reopen());
        EXPECT_EQ(store.getIntegerForKey("zigwalk.totalCoin", 0), 5);
        store.close();
    }
}

// A database whose tables are not the store's own shape is not written into: it is moved aside
// whole and a fresh store starts. A shape that only changes how values are typed stays in use.
TEST_F(KeyValueStoreTest, TheTableShapeIsCheckedWhenTheStoreOpens) {
    struct Case {
        const char* what;
        const char* seed;   // two rows, one the balance 4321
        const char* table;  // where the rows are
        bool movedAside;
    } cases[] = {
        {"our own shape",
         "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID;"
         "INSERT INTO kv VALUES ('zigwalk.totalCoin', 4321), ('x', 1)",
         "kv", false},
        {"value column of TEXT affinity",
         "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);"
         "INSERT INTO kv VALUES ('zigwalk.totalCoin', 4321), ('x', 1)",
         "kv", false},
        {"value column of REAL affinity",
         "CREATE TABLE kv (key TEXT PRIMARY KEY, value REAL);"
         "INSERT INTO kv VALUES ('zigwalk.totalCoin', 4321), ('x', 1)",
         "kv", false},
        {"kv without a primary key",
         "CREATE TABLE kv (key TEXT, value); INSERT INTO kv VALUES ('zigwalk.totalCoin', 4321), ('x', 1)",
         "kv", true},
        {"primary key over both columns",
         "CREATE TABLE kv (key TEXT, value, PRIMARY KEY (key, value));"
         "INSERT INTO kv VALUES ('zigwalk.totalCoin', 4321), ('x', 1)",
         "kv", true},
        {"a third column",
         "CREATE TABLE kv (key TEXT PRIMARY KEY, value, at INTEGER NOT NULL);"
         "INSERT INTO kv VALUES ('zigwalk.totalCoin', 4321, 0), ('x', 1, 0)",
         "kv", true},
        {"no value column",
         "CREATE TABLE kv (key TEXT PRIMARY KEY, val); INSERT INTO kv VALUES ('zigwalk.totalCoin', 4321), "
         "('x', 1)",
         "kv", true},
        {"another program's database",
         "CREATE TABLE users (name TEXT, key TEXT, value);"
         "INSERT INTO users VALUES ('a', 'zigwalk.totalCoin', 4321), ('b', 'x', 1)",
         "users", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string db = mDir + "zigwalk.db";
        const std::string table = c.table;
        ASSERT_EQ(sql(db, c.seed), "");
        mLog.clear();
        auto& store = openStore();
        // The database moved aside, without the WAL that goes with it.
        std::vector<std::string> aside;
        for (const std::string& name : filesStartingWith(mDir, "zigwalk.db.corrupt-"))
            if (name.size() < 4 || name.compare(name.size() - 4, 4, "-wal") != 0) aside.push_back(name);
        EXPECT_EQ(!aside.empty(), c.movedAside);
        EXPECT_EQ(store.takeNotices(), c.movedAside ? eng::KeyValueStore::kNoticeKeptAside : 0u);
        EXPECT_EQ(store.getIntegerForKey("zigwalk.totalCoin", 0), c.movedAside ? 0 : 4321);
        EXPECT_TRUE(store.setIntegerForKey("zigwalk.totalCoin", 4322));
        ASSERT_TRUE(store.reopen());
        EXPECT_EQ(store.getIntegerForKey("zigwalk.totalCoin", 0), 4322);
        store.close();
        if (c.movedAside) {
            ASSERT_EQ(aside.size(), 1u);
            // Intact: both rows are still in the file that was moved aside.
            EXPECT_EQ(sql(mDir + aside[0], "SELECT count(*) FROM " + table), "2");
            EXPECT_TRUE(logged("moved the unusable database aside"));
        }
        removeTree(mDir);
        ASSERT_EQ(::mkdir(mDir.c_str(), 0755), 0);
    }
}

// Damage found in the middle of a session: the database is moved aside (the name of an earlier
// copy from the same second is not taken over), the write that found it goes to a fresh store,
// and the writes that were waiting belong to the old database and are dropped.
TEST_F(KeyValueStoreTest, CorruptionFoundDuringUseMovesTheDatabaseAsideAndTheWriteGoesToAFreshStore) {
    auto& store = openStore();
    const std::string db = mDir + "zigwalk.db";
    for (int i = 0; i < 500; ++i)
        ASSERT_TRUE(store.setStringForKey("key" + std::to_string(i), std::string(100, 'v')));
    store.flush();  // everything in the main file
    // A write the database refuses waits in memory; while it waits, every write carries it along,
    // so the trigger refuses those too. The trigger reads the whole table first, so once the pages
    // are damaged it is the damage that the next write runs into.
    ASSERT_EQ(sql(db,
                  "CREATE TRIGGER refuse BEFORE INSERT ON kv WHEN NEW.key = 'waiting' BEGIN "
                  "SELECT RAISE(ABORT, 'refused') FROM (SELECT count(*) AS n FROM kv) WHERE n >= 0; END;"),
              "");
    EXPECT_FALSE(store.setIntegerForKey("waiting", 7));
    EXPECT_EQ(store.pendingWrites(), 1u);

    const size_t movedBefore = store.movedAside().size();  // the list is the process's
    // An earlier copy moved aside in this very second must keep its name and its bytes.
    const std::string earlier = db + ".corrupt-" + eng::kvstore::utcTimestamp();
    writeFile(earlier, "an earlier copy");
    // Damage the table's leaf pages behind the store's back, then change the database through
    // another connection so that the store reads its pages from the file again.
    std::string bytes = readFile(db);
    ASSERT_GT(bytes.size(), 5u * 4096u);
    for (size_t i = 3 * 4096; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31 + 7);
    {
        std::fstream out(db, std::ios::binary | std::ios::in | std::ios::out);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    sql(db, "INSERT OR REPLACE INTO wal_restart (id, at) VALUES (1, 2)");
    mLog.clear();

    EXPECT_TRUE(store.setIntegerForKey("key7", 99)) << "the write found the damage and went to a fresh store";
    EXPECT_TRUE(logged("database is corrupt"));
    EXPECT_TRUE(logged("moved the unusable database aside"));
    EXPECT_EQ(store.pendingWrites(), 0u) << "what waited belonged to the database that is gone";
    EXPECT_EQ(store.getIntegerForKey("key7", 0), 99);
    EXPECT_EQ(store.getIntegerForKey("waiting", -1), -1);
    EXPECT_EQ(store.getStringForKey("key8", "gone"), "gone");
    EXPECT_EQ(store.takeNotices() & eng::KeyValueStore::kNoticeKeptAside,
              eng::KeyValueStore::kNoticeKeptAside);
    EXPECT_EQ(readFile(earlier), "an earlier copy");
    ASSERT_EQ(store.movedAside().size(), movedBefore + 1);
    EXPECT_NE(store.movedAside().back(), earlier);
    // The damaged pages are kept as they were (the first pages may have taken the other
    // connection's change since).
    const std::string kept = readFile(store.movedAside().back());
    ASSERT_EQ(kept.size(), bytes.size());
    EXPECT_TRUE(kept.compare(3 * 4096, std::string::npos, bytes, 3 * 4096, std::string::npos) == 0);

    // The fresh store is sound: it reopens with what was written to it.
    ASSERT_TRUE(store.reopen());
    EXPECT_EQ(store.getIntegerForKey("key7", 0), 99);
}

// A damaged database found at start-up goes aside together with its WAL: the fresh store starts
// with no stale WAL beside it, and the old frames are kept with the old file.
TEST_F(KeyValueStoreTest, TheWalMovesAsideWithItsDatabase) {
    const std::string db = mDir + "zigwalk.db";
    writeFile(db, std::string(8192, '\x5a'));
    const std::string walBytes = std::string("old frames ") + std::string(4000, '\x17');
    writeFile(db + "-wal", walBytes);
    const size_t movedBefore = eng::KeyValueStore::instance().movedAside().size();
    auto& store = openStore();
    ASSERT_EQ(store.movedAside().size(), movedBefore + 1);
    const std::string aside = store.movedAside().back();
    EXPECT_TRUE(readFile(aside) == std::string(8192, '\x5a'));
    EXPECT_TRUE(readFile(aside + "-wal") == walBytes) << "the WAL did not go with its database";
    EXPECT_FALSE(readFile(db + "-wal") == walBytes) << "the old frames beside the fresh store";
    EXPECT_TRUE(store.setIntegerForKey("zigwalk.totalCoin", 5));
    ASSERT_TRUE(store.reopen());
    EXPECT_EQ(store.getIntegerForKey("zigwalk.totalCoin", 0), 5);
}

TEST_F(KeyValueStoreTest, UnreachableDirectoryMakesTheStoreUnavailable) {
    writeFile(mDir + "plainfile", "x");
    auto& store = eng::KeyValueStore::instance();
    EXPECT_FALSE(store.resetForTests(mDir + "plainfile/sub"));
    EXPECT_EQ(eng::KeyValueStore::shared(), nullptr);
    EXPECT_TRUE(logged("store not available"));
    EXPECT_EQ(store.getIntegerForKey("zigwalk.score", 4), 4);
    EXPECT_EQ(store.getStringForKey("playerRecord", "d"), "d");
    EXPECT_FALSE(store.setIntegerForKey("zigwalk.score", 5));
    EXPECT_FALSE(store.deleteValueForKey("zigwalk.score"));
    store.flush();
    // Nothing was moved: the file in the way is not the database.
    EXPECT_EQ(readFile(mDir + "plainfile"), "x");
}

}  // namespace
