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

namespace {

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

TEST_F(KeyValueStoreTest, ValuesKeepTheirTypeAndAMismatchGivesTheDefault) {
    auto& store = openStore();
    store.setStringForKey("numberAsText", "42");
    store.setIntegerForKey("integer", 42);
    EXPECT_EQ(store.getIntegerForKey("numberAsText", -5), -5);
    EXPECT_FALSE(store.getBoolForKey("numberAsText", false));
    EXPECT_EQ(store.getStringForKey("integer", "dflt"), "dflt");
    EXPECT_TRUE(logged("does not hold an integer"));

    // Overwriting with the other type changes the type, not just the text.
    store.setIntegerForKey("numberAsText", 43);
    EXPECT_EQ(store.getIntegerForKey("numberAsText", -5), 43);
    EXPECT_EQ(store.getStringForKey("numberAsText", "dflt"), "dflt");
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
