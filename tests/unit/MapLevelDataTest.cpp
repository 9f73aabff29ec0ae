// Map data files: record formats, the section rules of the reader, the random thinning of lines
// and the process-wide cache of parsed maps.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/io/FileUtils.h"
#include "mapgen/MapLevelData.h"
#include "mapgen/MapLevelDataCache.h"
#include "mapgen/MapLevelManager.h"

namespace {

// Objects made by create() wait in the autorelease pool; drain it after each test as a frame would.
class PoolDrainingTest : public ::testing::Test {
protected:
    void TearDown() override { eng::AutoreleasePool::instance().clear(); }
};
// The empty subclasses only give the tests their suite names; the draining comes from the base
// class.
class LevelDataTest : public PoolDrainingTest {};
class MapLevelDataTest : public PoolDrainingTest {};

std::string fixturePath(const std::string& name) {
    return std::string(ZW_TEST_FIXTURES) + "/maps/" + name;
}

// Collects log lines for as long as it lives. The destructor installs an empty sink and not the
// previous one, so captures must not be nested: the end of the inner one would also stop the outer
// one.
struct LogCapture {
    LogCapture() {
        // The sink keeps a pointer to this object, which therefore must not be copied or moved
        // while it captures.
        eng::setLogSink([this](eng::LogLevel, const std::string& line) { lines.push_back(line); });
    }
    ~LogCapture() { eng::setLogSink({}); }
    // Compares whole lines; a part of a message does not count as a match.
    bool has(const std::string& line) const { return std::count(lines.begin(), lines.end(), line) > 0; }
    std::vector<std::string> lines;
};

eng::RefPtr<MapLevelData> parseText(const std::string& text) {
    // create() leaves its object to the autorelease pool, so the RefPtr takes a reference of its
    // own, which keeps the map alive for the caller.
    eng::RefPtr<MapLevelData> map(MapLevelData::create());
    map->parse(text);
    return map;
}

eng::RefPtr<MapLevelData> loadFixture(const std::string& name) {
    eng::RefPtr<MapLevelData> map(MapLevelData::create());
    // load reports success for a missing file too, so it is the record counts in the calling tests
    // that show the fixture was really read.
    EXPECT_TRUE(map->load(fixturePath(name)));
    return map;
}

std::vector<int> lineIds(const eng::RefVector<LevelLineData*>& lines) {
    std::vector<int> ids;
    for (const LevelLineData* line : lines) ids.push_back(line->getId());
    return ids;
}

TEST_F(LevelDataTest, LineRecordsReadWithScanfRules) {
    struct Case {
        const char* line;
        int count, id, type, xLine, y, prob;
    };
    // parse returns the number of fields read and stops at the first mismatch: "id=1 kind=2
    // xLine=3" gives 1, although a valid xLine follows. A sign without digits is no number. Values
    // out of range are clamped to INT_MAX or INT_MIN and still count as read.
    const Case cases[] = {
        {"id=1 type=2 xLine=3 y=450 prob=80", 5, 1, 2, 3, 450, 80},
        {"id=4 type=1 xLine=2", 3, 4, 1, 2, 0, 0},  // stops after xLine
        {"id=-1 type=+2 xLine=0 y=-30 prob=0", 5, -1, 2, 0, -30, 0},
        {"id=1type=2xLine=3y=4prob=5", 5, 1, 2, 3, 4, 5},  // a blank matches no white space too
        {"id= 7 type=\t8 xLine=1 y=2 prob=3 trailing", 5, 7, 8, 1, 2, 3},
        {"id=1  type=2   xLine=3 y=4 prob=5", 5, 1, 2, 3, 4, 5},
        {"id=1 kind=2 xLine=3", 1, 1, 0, 0, 0, 0},
        {"ID=1 type=2", 0, 0, 0, 0, 0, 0},
        {"id=x", 0, 0, 0, 0, 0, 0},
        {"id=- type=1", 0, 0, 0, 0, 0, 0},
        {"id=99999999999 type=-99999999999", 2, INT_MAX, INT_MIN, 0, 0, 0},
        {"", 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // A new record for each case, so that the fields parse did not reach show their initial 0
        // and not a value of the case before.
        eng::RefPtr<LevelLineData> data(LevelLineData::create());
        EXPECT_EQ(data->parse(c.line), c.count) << c.line;
        EXPECT_EQ(data->getId(), c.id) << c.line;
        EXPECT_EQ(data->getType(), c.type) << c.line;
        EXPECT_EQ(data->getXLine(), c.xLine) << c.line;
        EXPECT_EQ(data->getY(), c.y) << c.line;
        EXPECT_EQ(data->getProb(), c.prob) << c.line;
    }
}

TEST_F(LevelDataTest, EnemyAndItemRecordsAndTheirDumps) {
    eng::RefPtr<LevelEnemyData> enemy(LevelEnemyData::create());
    // speed comes before res in the line, after it in the record.
    EXPECT_EQ(enemy->parse("type=12 x=-40 y=300 speed=25 res=3"), 5);
    EXPECT_EQ(enemy->getType(), 12);
    EXPECT_EQ(enemy->getX(), -40);
    EXPECT_EQ(enemy->getY(), 300);
    EXPECT_EQ(enemy->getSpeed(), 25);
    EXPECT_EQ(enemy->getRes(), 3);
    // The dump uses the field order of the file, speed before res, so that it can be parsed again.
    EXPECT_EQ(enemy->toString(), "type=12 x=-40 y=300 speed=25 res=3");

    eng::RefPtr<LevelItemData> item(LevelItemData::create());
    // The line ends after x, so two fields are counted and y keeps its 0.
    EXPECT_EQ(item->parse("type=202 x=80"), 2);
    EXPECT_EQ(item->toString(), "type=202 x=80 y=0");

    eng::RefPtr<LevelLineData> line(LevelLineData::create());
    line->parse("id=3 type=2 xLine=1 y=150");
    EXPECT_EQ(line->toString(), "id=3 type=2 xLine=1 y=150 prob=0");
    eng::RefPtr<LevelLineData> again(LevelLineData::create());
    // The first parse read four fields, but the dump writes prob=0 as well, so reading it back
    // gives all five.
    EXPECT_EQ(again->parse(line->toString()), 5);
    EXPECT_EQ(again->toString(), line->toString());
}

TEST_F(MapLevelDataTest, RealisticMapKeepsFileOrder) {
    auto map = loadFixture("map1.dat");
    // The sizes are asserted before single records are looked at, because a shorter list would
    // make the indexes below invalid.
    ASSERT_EQ(map->getLineData().size(), 13u);
    ASSERT_EQ(map->getEnemyData().size(), 5u);
    ASSERT_EQ(map->getItemData().size(), 16u);
    EXPECT_EQ(lineIds(map->getLineData()), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
    EXPECT_EQ(map->getEnemyData()[3]->toString(), "type=5 x=230 y=420 speed=60 res=2");
    EXPECT_EQ(map->getItemData()[9]->toString(), "type=202 x=240 y=360");
}

TEST_F(MapLevelDataTest, HeaderInsideASectionIsData) {
    // "[Main]" runs on into "[Line]" and its record without a blank line: all swallowed as Main.
    // The second "[Line]" section then swallows "[Item]" and the item line as line records.
    auto map = loadFixture("map3.dat");
    ASSERT_EQ(map->getLineData().size(), 3u);
    EXPECT_EQ(map->getLineData()[0]->toString(), "id=2 type=1 xLine=1 y=20 prob=2");
    // Neither "[Item]" nor the item line begins with "id=", so nothing is read, yet each is
    // appended as a record of zeros. Such lines do no harm later, as thinning drops type 0.
    EXPECT_EQ(map->getLineData()[1]->toString(), "id=0 type=0 xLine=0 y=0 prob=0");
    EXPECT_EQ(map->getLineData()[2]->toString(), "id=0 type=0 xLine=0 y=0 prob=0");
    EXPECT_TRUE(map->getItemData().empty());
}

TEST_F(MapLevelDataTest, IndentationAndCarriageReturnsDoNotMatter) {
    // The carriage return has to be trimmed before the test for a blank line. A line holding only
    // "\r" would otherwise not end its section, and the next header would be taken as data.
    auto map = loadFixture("map2.dat");  // CRLF line ends, indented headers and data
    ASSERT_EQ(map->getLineData().size(), 2u);
    EXPECT_EQ(map->getLineData()[0]->toString(), "id=1 type=1 xLine=0 y=100 prob=100");
    EXPECT_EQ(map->getLineData()[1]->toString(), "id=2 type=1 xLine=1 y=200 prob=0");  // stops early
    ASSERT_EQ(map->getEnemyData().size(), 1u);
    EXPECT_EQ(map->getEnemyData()[0]->toString(), "type=4 x=20 y=300 speed=10 res=3");
    ASSERT_EQ(map->getItemData().size(), 1u);
}

TEST_F(MapLevelDataTest, UnknownHeadersAreIgnoredAndMalformedLinesStillYieldRecords) {
    auto map = loadFixture("map4.dat");
    EXPECT_TRUE(map->getLineData().empty()) << "headers are case-sensitive";
    ASSERT_EQ(map->getItemData().size(), 4u);
    EXPECT_EQ(map->getItemData()[1]->toString(), "type=201 x=3 y=0");
    EXPECT_EQ(map->getItemData()[2]->toString(), "type=0 x=0 y=0");
    EXPECT_EQ(map->getItemData()[3]->toString(), "type=0 x=0 y=0");
}

TEST_F(MapLevelDataTest, SectionsRepeatAndAppendInAnyOrder) {
    // A line of blanks and tabs ends a section just as an empty one does. Records of a repeated
    // section go behind the earlier ones, and the last record counts even without a line feed.
    const auto map = parseText(
        "[Item]\ntype=200 x=1 y=1\n\n[Line]\nid=1 type=1 xLine=0 y=5 prob=0\n \t \n[Item]\ntype=201 x=2 y=2\n"
        "\n\n[Line]\nid=2 type=1 xLine=1 y=6 prob=0");  // no final line feed
    EXPECT_EQ(lineIds(map->getLineData()), (std::vector<int>{1, 2}));
    ASSERT_EQ(map->getItemData().size(), 2u);
    EXPECT_EQ(map->getItemData()[1]->getType(), 201);

    // Nothing is stored for empty text, for blank lines, for a record outside any section, for an
    // unfinished header or for a header with nothing after it.
    for (const char* text : {"", "\n\n", "id=1 type=1 xLine=0 y=5 prob=0\n", "[Line", "[Line]"}) {
        const auto empty = parseText(text);
        EXPECT_TRUE(empty->getLineData().empty() && empty->getEnemyData().empty() &&
                    empty->getItemData().empty())
            << text;
    }
    // A missing file reads as an empty map and still reports success.
    LogCapture logs;
    eng::RefPtr<MapLevelData> missing(MapLevelData::create());
    // The result does not tell a missing file from an empty one; MapLevelDataCache::loadMap does,
    // as it returns false when there is no file.
    EXPECT_TRUE(missing->load(fixturePath("no-such-map.dat")));
    EXPECT_TRUE(missing->getLineData().empty());
}

TEST_F(MapLevelDataTest, StepFunctionsTrimInPlaceAndLeaveOnABlankLine) {
    eng::RefPtr<MapLevelData> map(MapLevelData::create());
    std::string line = "  id=5 type=1 xLine=2 y=9 prob=0\r";
    // A step function takes one line and returns the state for the next: its own state after a
    // record, kStateNone after a blank line. The caller's string is changed, which the next check
    // relies on.
    EXPECT_EQ(map->parseLineData(line, MapLevelData::kStateLine), MapLevelData::kStateLine);
    EXPECT_EQ(line, "id=5 type=1 xLine=2 y=9 prob=0");
    std::string blank = " \r\t";
    // The blank line only ends the section; no enemy record is made for it, as the empty list at
    // the end shows.
    EXPECT_EQ(map->parseEnemyData(blank, MapLevelData::kStateEnemy), MapLevelData::kStateNone);
    EXPECT_EQ(blank, "");
    std::string main = "[Line]";
    // In the main section a header is plain data: the state stays kStateMain, so only a blank line
    // leads out.
    EXPECT_EQ(map->parseMainData(main, MapLevelData::kStateMain), MapLevelData::kStateMain);
    std::string item = "type=200 x=1 y=2";
    EXPECT_EQ(map->parseItemData(item, MapLevelData::kStateItem), MapLevelData::kStateItem);
    EXPECT_EQ(map->getLineData().size(), 1u);
    EXPECT_TRUE(map->getEnemyData().empty());
    EXPECT_EQ(map->getItemData().size(), 1u);
}

TEST_F(MapLevelDataTest, ToStringListsEachKind) {
    const auto map = parseText("[Line]\nid=1 type=1 xLine=0 y=5 prob=0\n\n[Item]\ntype=200 x=1 y=2\n");
    // A kind without records still gets its heading with count 0 and its closing blank line.
    EXPECT_EQ(map->toString(),
              "Line Data (count=1)\nid=1 type=1 xLine=0 y=5 prob=0\n\n"
              "Enemy Data (count=0)\n\n"
              "Item Data (count=1)\ntype=200 x=1 y=2\n\n");
}

// Ids are the positions from 1 on, so they reveal the original order after a shuffle. All lines
// have prob=0, so the tests also show that thinning does not go by prob: type 1 is kept all the
// same.
std::string linesOfTypes(const std::vector<int>& types) {
    std::string text = "[Line]\n";
    int id = 0;
    for (int type : types) {
        ++id;
        text += "id=" + std::to_string(id) + " type=" + std::to_string(type) +
                " xLine=0 y=" + std::to_string(id * 10) + " prob=0\n";
    }
    return text;
}

TEST_F(MapLevelDataTest, ThinningKeepsFixedLinesAndOneOfEachOptionalType) {
    struct Case {
        std::vector<int> types;
        std::vector<int> expectedTypes;  // sorted
    };
    // Type 1 lines are all kept, types 2 to 6 give one line each, and other types give none. In
    // the last case the twelve lines come down to seven: two of type 1 and one each of 2, 3, 4, 5
    // and 6.
    const Case cases[] = {
        {{1}, {1}},       {{7}, {}},        {{7, 7, 7}, {}},
        {{3, 3, 3}, {3}}, {{0, 8, -1}, {}}, {{1, 2, 2, 3, 4, 4, 4, 5, 6, 6, 1, 7}, {1, 1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        for (long seed = 1; seed <= 20; ++seed) {
            eng::seedRandom48(seed);
            // Parsed again for each seed, because thinning reorders the map and the next seed
            // should start from file order.
            const auto map = parseText(linesOfTypes(c.types));
            eng::RefVector<LevelLineData*> out;
            out.pushBack(LevelLineData::create());  // the output is cleared first
            map->getRandomLineData(out);
            std::vector<int> types;
            for (const LevelLineData* line : out) types.push_back(line->getType());
            // The output follows the shuffled order, so it is sorted before the comparison.
            std::sort(types.begin(), types.end());
            EXPECT_EQ(types, c.expectedTypes) << "seed " << seed;
            // Only the output is thinned; the map keeps every line for the next stretch that uses
            // it.
            EXPECT_EQ(map->getLineData().size(), c.types.size());
        }
    }
}

TEST_F(MapLevelDataTest, ThinningShufflesInPlaceAndVariesTheChoice) {
    // A single line is returned without drawing anything.
    eng::seedRandom48(11);
    // The first draw after seed 11 is noted and the seed set again. If parsing or thinning drew a
    // number, the draw at the end would be the second of the sequence and differ.
    const long nextDraw = eng::random48();
    eng::seedRandom48(11);
    const auto single = parseText(linesOfTypes({1}));
    eng::RefVector<LevelLineData*> out;
    single->getRandomLineData(out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(eng::random48(), nextDraw);

    // Three alternatives of type 3: exactly one each time, each of them some of the time; the
    // shuffled order stays in the map.
    const auto map = parseText(linesOfTypes({3, 3, 3}));
    std::set<int> chosen;
    bool orderChanged = false;
    // The fixed seed makes the 30 rounds the same in each run, so the checks on variety below
    // cannot fail by chance.
    eng::seedRandom48(2024);
    for (int i = 0; i < 30; ++i) {
        map->getRandomLineData(out);
        ASSERT_EQ(out.size(), 1u);
        chosen.insert(out[0]->getId());
        // The same pointer is expected, so the output shares the map's records and does not copy
        // them. As all lines have type 3, the first of its type is the first in the list.
        EXPECT_EQ(out[0], map->getLineData()[0]) << "the first of its type in the shuffled order";
        if (lineIds(map->getLineData()) != std::vector<int>{1, 2, 3}) orderChanged = true;
    }
    EXPECT_EQ(chosen, (std::set<int>{1, 2, 3}));
    EXPECT_TRUE(orderChanged);
    // After 30 shuffles in place the ids must still be 1, 2 and 3: no line was lost or doubled.
    std::vector<int> ids = lineIds(map->getLineData());
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3}));
}

class MapLevelDataCacheTest : public PoolDrainingTest {
protected:
    void SetUp() override {
        eng::FileUtils& files = eng::FileUtils::instance();
        // The cache looks files up by bare name through FileUtils, so the root has to be the
        // folder with the fixture maps. The cache outlives a test and is emptied as well.
        files.setAssetsRoot(std::string(ZW_TEST_FIXTURES) + "/maps");
        files.setSearchPaths({""});
        MapLevelDataCache::instance()->clear();
    }
};

TEST_F(MapLevelDataCacheTest, LoadMapStoresReplacesAndReportsMissingFiles) {
    MapLevelDataCache* cache = MapLevelDataCache::instance();
    EXPECT_EQ(MapLevelDataCache::mapFileName(20000), "map20000.dat");
    // A failed load leaves no empty entry behind: hasMap stays false and getMap gives null.
    EXPECT_FALSE(cache->loadMap(77));
    EXPECT_FALSE(cache->hasMap(77));
    EXPECT_EQ(cache->getMap(77), nullptr);

    ASSERT_TRUE(cache->loadMap(1));
    MapLevelData* first = cache->getMap(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getLineData().size(), 13u);
    // Loading an id a second time leaves one entry for it. The map is fetched again afterwards
    // instead of using the pointer from before the reload.
    ASSERT_TRUE(cache->loadMap(1));
    EXPECT_NE(cache->getMap(1), nullptr);
    EXPECT_EQ(cache->getAvailableMaps(), std::vector<int>{1});
}

TEST_F(MapLevelDataCacheTest, LoadAllMapLoadsConfiguredAndFixedMaps) {
    // The configuration has to be loaded first, because loadAllMap takes the map ids from the
    // manager's sections.
    ASSERT_TRUE(MapLevelManager::instance()->loadConfig());
    MapLevelDataCache* cache = MapLevelDataCache::instance();
    ASSERT_TRUE(cache->loadMap(5));  // a map no section lists
    {
        LogCapture logs;
        cache->loadAllMap();
        // A map that cannot be loaded is only logged; the others still end up in the store.
        for (int id : {20001, 20002, 20003, 20004}) {
            EXPECT_TRUE(logs.has("loadAllMap: fail to load " + std::to_string(id))) << id;
        }
        EXPECT_FALSE(logs.has("loadAllMap: fail to load 2")) << "sections 1..3 and 2..4 overlap";
    }
    std::vector<int> ids = cache->getAvailableMaps();
    std::sort(ids.begin(), ids.end());
    // Maps 2 and 3 lie in both sections and appear once. Map 5, loaded by hand above, is gone.
    EXPECT_EQ(ids, (std::vector<int>{0, 1, 2, 3, 4, 10001, 20000})) << "the store is emptied first";
    EXPECT_EQ(cache->getMap(10001)->getItemData().size(), 1u);
}

}  // namespace
