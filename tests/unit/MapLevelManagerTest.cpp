// Map cycles: the level configuration, the advance through cycles, repetition of the last cycle,
// the generation and speed-up triggers.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/io/FileUtils.h"
#include "mapgen/MapLevelManager.h"

namespace {

// Objects made by create() wait in the autorelease pool; drain it after each test as a frame would.
class PoolDrainingTest : public ::testing::Test {
protected:
    void TearDown() override { eng::AutoreleasePool::instance().clear(); }
};
class MapLevelManagerTest : public PoolDrainingTest {};

struct LogCapture {
    LogCapture() {
        eng::setLogSink([this](eng::LogLevel, const std::string& line) { lines.push_back(line); });
    }
    ~LogCapture() { eng::setLogSink({}); }
    // Needs the complete text of a message, including the line feeds inside it, as in the dump of
    // a planet.
    bool has(const std::string& line) const { return std::count(lines.begin(), lines.end(), line) > 0; }
    std::vector<std::string> lines;
};

// Sections with a single map each, so the map a stretch draws tells its section apart.
const char* kConfig = R"({
  "version": "2.0",
  "sectionList": [
    {"id": 3, "start": 30, "end": 30},
    {"id": 8, "start": 80, "end": 80},
    {"id": 9, "start": 90, "end": 90}
  ],
  "cycleList": [{"name": "fallback", "increaseSpeed": 1, "sectionList": [9]}],
  "planetMap": {
    "planet_001": [
      {"name": "first", "increaseSpeed": 10, "sectionList": [3, 3, 8]},
      {"name": "second", "increaseSpeed": 20, "sectionList": [9]}
    ],
    "planet_002": [{"name": "other", "increaseSpeed": 30, "sectionList": [8, 9]}]
  }
})";

// The manager is a process-wide object that still holds what the previous test left, so each test
// begins by loading a configuration. Without an argument it is kConfig, whose plain cycle list
// goes unused because planet 1 has cycles of its own.
MapLevelManager* loaded(const char* config = kConfig) {
    MapLevelManager* manager = MapLevelManager::instance();
    EXPECT_TRUE(manager->loadConfigFromString(config));
    return manager;
}

// updatePlayerSpeed accepts any type with an increaseSpeed(float), so the tests need no real
// player. Calls are counted apart from the total to show that a speed-up arrives in a single call.
struct FakePlayer {
    void increaseSpeed(float value) {
        total += value;
        ++calls;
    }
    float total = 0.f;
    int calls = 0;
};

TEST_F(MapLevelManagerTest, LoadConfigInstallsPlanetOneAndLogsEachPlanet) {
    LogCapture logs;
    MapLevelManager* manager = loaded();
    EXPECT_EQ(manager->getVersion(), "2.0");
    EXPECT_EQ(manager->getActivePlanet(), 1);
    ASSERT_EQ(manager->getMapCycleCount(), 2);
    EXPECT_EQ(manager->getMapCycle(0)->getName(), "first");
    // A section is worth 600 of height each time it is listed, so [3,3,8] makes 1800 although it
    // names only two different sections.
    EXPECT_EQ(manager->getMapCycle(0)->getTotalDistance(), 1800);
    // Planet 2 is read and logged although planet 1 is the one installed; its two sections make
    // 1200.
    EXPECT_TRUE(logs.has("debug: key=planet_002 planetID=2"));
    EXPECT_TRUE(
        logs.has("debug:\nPlanet 2\nname=other mIncreaseSpeed=30 totalDistance=1200 section=[8,9]\n\n"));
    ASSERT_NE(manager->getSectionByID(8), nullptr);
    EXPECT_EQ(manager->getSectionByID(8)->toString(), "id=8 start=80 end=80");
    EXPECT_EQ(manager->getSectionByID(4), nullptr);
}

TEST_F(MapLevelManagerTest, ConfigFileIsReadThroughTheSearchPaths) {
    eng::FileUtils::instance().setAssetsRoot(std::string(ZW_TEST_FIXTURES) + "/maps");
    eng::FileUtils::instance().setSearchPaths({""});
    MapLevelManager* manager = MapLevelManager::instance();
    ASSERT_TRUE(manager->loadConfig());
    EXPECT_EQ(manager->getVersion(), "1.0.3");
    EXPECT_EQ(manager->getMapCycle(0)->getName(), "warmup");

    // With the root pointing to a folder without the file, loadConfig fails and the version read
    // before has to remain.
    eng::FileUtils::instance().setAssetsRoot(std::string(ZW_TEST_FIXTURES) + "/nowhere");
    LogCapture logs;
    EXPECT_FALSE(manager->loadConfig());
    EXPECT_EQ(manager->getVersion(), "1.0.3");
}

TEST_F(MapLevelManagerTest, MissingKeysTakeTheirDefaults) {
    // Entries of the wrong kind do not make the document fail: the text in the section list and
    // the text in place of a section array are passed over. Only the four top-level keys must be
    // there with the right types.
    MapLevelManager* manager = loaded(R"({
      "version": "d",
      "sectionList": [{"id": 4}, {}, "not an object"],
      "cycleList": [{}, {"sectionList": "not an array", "increaseSpeed": 2}],
      "planetMap": {}
    })");
    MapSection* section = manager->getSectionByID(4);
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->getMapStart(), 1);
    EXPECT_EQ(section->getMapEnd(), 5);
    ASSERT_NE(manager->getSectionByID(0), nullptr) << "a section without id is section 0";
    // No planet 1: the plain cycle list stays active.
    EXPECT_EQ(manager->getActivePlanet(), -1);
    ASSERT_EQ(manager->getMapCycleCount(), 2);
    MapCycle* cycle = manager->getMapCycle(0);
    EXPECT_EQ(cycle->getName(), "unknown");
    EXPECT_EQ(cycle->getIncreaseSpeed(), 0);
    EXPECT_EQ(cycle->getTotalDistance(), 0);
    // A cycle without sections answers 0 for an index instead of reading past the end of its list.
    EXPECT_EQ(cycle->getSectionIDByIndex(0), 0);
    EXPECT_EQ(manager->getMapCycle(1)->getIncreaseSpeed(), 2);
    EXPECT_TRUE(manager->getMapCycle(1)->getSections().empty());

    // A section object without "start" and "end" draws maps 1 to 5.
    eng::seedRandom48(8);
    std::vector<int> drawn;
    // 200 draws from five maps are ample to meet both ends, which shows that "end" itself can be
    // drawn.
    for (int i = 0; i < 200; ++i) drawn.push_back(section->getRandomMap());
    EXPECT_EQ(*std::min_element(drawn.begin(), drawn.end()), 1);
    EXPECT_EQ(*std::max_element(drawn.begin(), drawn.end()), 5);
}

TEST_F(MapLevelManagerTest, BrokenDocumentKeepsThePreviousConfiguration) {
    MapLevelManager* manager = loaded();
    // Planet 2 is chosen on purpose: a failed load that had already put planet 1 back would show
    // up in the checks below.
    manager->setMapCycleForPlanet(2);
    LogCapture logs;
    // Loading is all or nothing. The fourth text has a valid version "x" and lacks only planetMap,
    // so the version may not be taken over until the whole document has been checked.
    const char* broken[] = {
        "",
        "{",
        "[1, 2]",
        R"({"version": "x", "sectionList": [], "cycleList": []})",                 // no planetMap
        R"({"version": 3, "sectionList": [], "cycleList": [], "planetMap": {}})",  // version not text
        R"({"version": "x", "sectionList": {}, "cycleList": [], "planetMap": {}})",
    };
    for (const char* text : broken) {
        EXPECT_FALSE(manager->loadConfigFromString(text)) << text;
        EXPECT_EQ(manager->getVersion(), "2.0");
        EXPECT_EQ(manager->getActivePlanet(), 2);
        EXPECT_EQ(manager->getMapCycle(0)->getName(), "other");
        EXPECT_NE(manager->getSectionByID(3), nullptr);
    }
}

TEST_F(MapLevelManagerTest, PlanetKeysReadLikeScanf) {
    struct Case {
        const char* key;
        int id;
    };
    // The number is read with a width of three characters: "planet_1234" gives 123. A sign uses up
    // one of them, so "-05" is -5, while leading blanks are skipped. A prefix that differs, even
    // in case, or a missing number gives 0.
    const Case cases[] = {
        {"planet_007", 7},
        {"planet_1", 1},
        {"planet_012", 12},
        {"planet_1234", 123},
        {"planet_-05", -5},
        {"planet_ 42", 42},
        {"planet_", 0},
        {"planet_x1", 0},
        {"Planet_003", 0},
        {"moon_003", 0},
        {"", 0},
        {"planet_9z", 9},
    };
    for (const Case& c : cases) EXPECT_EQ(MapLevelManager::planetIDFromKey(c.key), c.id) << c.key;

    // A later member for the same planet replaces the earlier one; a bad name is planet 0.
    MapLevelManager* manager = loaded(R"({"version": "p", "sectionList": [], "cycleList": [],
      "planetMap": {"planet_001": [{"name": "a"}], "planet_1": [{"name": "b"}], "odd": [{"name": "z"}]}})");
    EXPECT_EQ(manager->getMapCycle(0)->getName(), "b");
    ASSERT_NE(manager->getPlanetCycle(0), nullptr);
    EXPECT_EQ(manager->getPlanetCycle(0)->getCycleList()[0]->getName(), "z");
    manager->addPlantMapCycle(nullptr);  // ignored
}

TEST_F(MapLevelManagerTest, SwitchingPlanets) {
    MapLevelManager* manager = loaded();
    {
        LogCapture logs;
        // An unknown planet is logged and otherwise ignored; the cycles of planet 1 stay
        // installed.
        manager->setMapCycleForPlanet(9);
        EXPECT_TRUE(logs.has("MapLevelManager: cycle is nullptr. planetID=9"));
    }
    EXPECT_EQ(manager->getActivePlanet(), 1);
    EXPECT_EQ(manager->getMapCycle(0)->getName(), "first");

    manager->setMapCycleForPlanet(2);
    EXPECT_EQ(manager->getActivePlanet(), 2);
    ASSERT_EQ(manager->getMapCycleCount(), 1);
    EXPECT_EQ(manager->getMapCycle(0)->getName(), "other");

    // Re-entering the main screen: the configuration is read again and planet 2 installed again.
    loaded();
    // Loading a document that has planet 1 makes it active again, so the caller must choose its
    // planet anew after each load.
    EXPECT_EQ(manager->getActivePlanet(), 1);
    manager->setMapCycleForPlanet(2);
    EXPECT_EQ(manager->getActivePlanet(), 2);
    EXPECT_EQ(manager->getMapCycle(0)->getName(), "other");

    // A document without planet 2 replaces the configuration: planet 2 is gone.
    loaded(R"({"version": "3", "sectionList": [], "cycleList": [], "planetMap": {"planet_001": [{}]}})");
    // The planets of the old document are dropped and not merged with the new ones.
    EXPECT_EQ(manager->getPlanetCycle(2), nullptr);
    EXPECT_NE(manager->getPlanetCycle(1), nullptr);
}

TEST_F(MapLevelManagerTest, GetMapCycleClampsTheIndex) {
    MapLevelManager* manager = loaded();
    // Too low an index gives the first cycle, too high a one the last. The repetition of the last
    // cycle rests on this: cycle 2 of a two-cycle list reads the data of index 1.
    EXPECT_EQ(manager->getMapCycle(-5)->getName(), "first");
    EXPECT_EQ(manager->getMapCycle(1)->getName(), "second");
    EXPECT_EQ(manager->getMapCycle(2)->getName(), "second");
    EXPECT_EQ(manager->getMapCycle(1000)->getName(), "second");
}

TEST_F(MapLevelManagerTest, StretchesDrawFromTheSectionThatCoversThem) {
    MapLevelManager* manager = loaded();
    manager->setup(0);
    MapCycleInfo* info = manager->getCurrentCycleInfo();
    struct Case {
        int distance, map;
    };
    // The section index is the distance divided by 600, kept within the list: 599 gives 0, 600
    // gives 1 and 1200 gives 2, which is section 8 with map 80.
    const Case cases[] = {
        {0, 30},    {599, 30},  {600, 30},  {1199, 30},
        {1200, 80}, {1799, 80}, {1800, 80}, {5000, 80},  // at or past the end: the last section
        {-600, 30}, {-1, 30},                            // before the start: the first section
    };
    for (const Case& c : cases) EXPECT_EQ(info->getMapID(c.distance), c.map) << c.distance;

    MapCycle* cycle = manager->getMapCycle(0);
    EXPECT_EQ(cycle->getSectionIDByIndex(-1), 3);
    EXPECT_EQ(cycle->getSectionIDByIndex(2), 8);
    EXPECT_EQ(cycle->getSectionIDByIndex(3), 8);
    // 1250 / 600 gives index 2, so section 8, whose only map is 80.
    EXPECT_EQ(cycle->getRandomMapByDistance(1250), 80);
    EXPECT_EQ(cycle->toString(), "name=first mIncreaseSpeed=10 totalDistance=1800 section=[3,3,8]");
}

TEST_F(MapLevelManagerTest, CyclesAdvanceOneStepPerCallAndTheLastRepeats) {
    MapLevelManager* manager = loaded();
    // The first cycle starts at the height given here: 300 + 1800 = 2100 is its end.
    manager->setup(300);
    MapCycleInfo* info = manager->getCurrentCycleInfo();
    EXPECT_EQ(manager->getInitialDistance(), 300);
    EXPECT_EQ(manager->getGeneratedDistance(), 300);
    EXPECT_EQ(info->toString(), "cycle=0 range=[300,2100] rangeLen=1800 speedUpValue=10 hasSpeedUp=false");

    // Heights inside cycle 0 change nothing.
    for (int d : {300, 900, 2099}) {
        manager->updateMapCycle(d);
        EXPECT_EQ(manager->getCurrentCycle(), 0) << d;
    }
    // The first stretch at its end moves to cycle 1.
    manager->updateMapCycle(2100);
    EXPECT_EQ(manager->getCurrentCycle(), 1);
    // A cycle begins where the last one ended, not at the height passed in. The second cycle has
    // one section, so it ends at 2100 + 600 = 2700.
    EXPECT_EQ(info->getStartDistance(), 2100);
    EXPECT_EQ(info->getEndDistance(), 2700);
    EXPECT_EQ(info->getSpeedUpValue(), 20);
    EXPECT_EQ(info->getMapID(2100), 90);

    // Far past it: still only one step per call.
    manager->takeSpeedUp();
    manager->updateMapCycle(10000);
    // The cycle number keeps counting past the two configured cycles; only the data is taken from
    // the last one.
    EXPECT_EQ(manager->getCurrentCycle(), 2);
    EXPECT_EQ(info->getStartDistance(), 2700);
    EXPECT_EQ(info->getEndDistance(), 3300);
    EXPECT_FALSE(info->getHasSpeedUp()) << "each repetition brings its own speed-up";
    EXPECT_EQ(info->getSpeedUpValue(), 20);
    EXPECT_EQ(info->getMapID(2700), 90) << "cycle 1's data again";
    // The same height moves on once more, to 2700 + 600 = 3300, so a caller that skips stretches
    // falls behind by a cycle per missed step.
    manager->updateMapCycle(10000);
    EXPECT_EQ(manager->getCurrentCycle(), 3);
    EXPECT_EQ(info->getStartDistance(), 3300);

    // A new run starts over.
    manager->setup(600);
    EXPECT_EQ(manager->getCurrentCycle(), 0);
    // The info object fetched at the beginning is updated in place, so the pointer is still good
    // after a second setup.
    EXPECT_EQ(info->getStartDistance(), 600);
    EXPECT_EQ(info->getEndDistance(), 2400);
}

TEST_F(MapLevelManagerTest, NeedNewMapWhenLessThanOneStretchIsAhead) {
    MapLevelManager* manager = loaded();
    manager->setup(300);
    manager->setGeneratedDistance(700);
    // A new map is needed when the generated height less the dog's height is below 600: 700 - 100
    // = 600 is still enough, 700 - 100.5 = 599.5 is not. The fraction counts, so the height must
    // not be cut to an integer first.
    EXPECT_FALSE(manager->needNewMap(100.f));
    EXPECT_TRUE(manager->needNewMap(100.5f));
    EXPECT_TRUE(manager->needNewMap(101.f));
    EXPECT_FALSE(manager->needNewMap(-500.f));
}

TEST_F(MapLevelManagerTest, SpeedUpFiresOncePerCycleWhenTheDogReachesItsStart) {
    MapLevelManager* manager = loaded();
    manager->setup(300);
    // The trigger is reached at the start itself: 299.9 is too low, 300 is enough.
    EXPECT_FALSE(manager->needSpeedUp(299.9f));
    EXPECT_TRUE(manager->needSpeedUp(300.f));
    FakePlayer player;
    // Passes the cycle's value, 10, to the player and uses up the trigger, so no greater height
    // fires it again in this cycle.
    manager->updatePlayerSpeed(&player);
    EXPECT_EQ(player.calls, 1);
    EXPECT_FLOAT_EQ(player.total, 10.f);
    for (float y : {300.f, 1000.f, 5000.f}) EXPECT_FALSE(manager->needSpeedUp(y)) << y;

    manager->updateMapCycle(2100);  // generation runs ahead of the dog
    // The new cycle has a fresh trigger, but the dog at 2000 is still inside the old one and must
    // first reach 2100.
    EXPECT_FALSE(manager->needSpeedUp(2000.f));
    EXPECT_TRUE(manager->needSpeedUp(2100.f));
    manager->updatePlayerSpeed(&player);
    // The second cycle adds its 20 to the 10 from before.
    EXPECT_FLOAT_EQ(player.total, 30.f);
    EXPECT_FALSE(manager->needSpeedUp(2100.f));
    manager->updatePlayerSpeed(static_cast<FakePlayer*>(nullptr));  // no dog: only marks it done
}

TEST_F(MapLevelManagerTest, WithoutCyclesEveryStretchUsesMapZero) {
    LogCapture logs;
    MapLevelManager* manager =
        loaded(R"({"version": "none", "sectionList": [{"id": 1}], "cycleList": [], "planetMap": {}})");
    // Loading tries to install planet 1; as there is none, this is logged, but the load itself
    // succeeds.
    EXPECT_TRUE(logs.has("MapLevelManager: cycle is nullptr. planetID=1"));
    EXPECT_EQ(manager->getMapCycle(0), nullptr);
    manager->setup(300);
    EXPECT_TRUE(logs.has("updateCycleInfo: cycleData is nullptr"));
    // The start height is taken over even though there is no cycle to set up, so the generation
    // can go on from 300.
    EXPECT_EQ(manager->getGeneratedDistance(), 300);
    EXPECT_EQ(manager->getCurrentCycleInfo()->getMapID(300), 0);
    manager->updateMapCycle(100000);  // must not loop or crash
    EXPECT_EQ(manager->getCurrentCycleInfo()->getMapID(100000), 0);
}

TEST_F(MapLevelManagerTest, UnknownSectionFallsBackToMapZero) {
    MapLevelManager* manager = loaded(R"({"version": "u", "sectionList": [{"id": 1, "start": 4, "end": 4}],
      "cycleList": [], "planetMap": {"planet_001": [{"sectionList": [1, 6]}, {}]}})");
    manager->setup(0);
    MapCycleInfo* info = manager->getCurrentCycleInfo();
    EXPECT_EQ(info->getMapID(0), 4);
    // 600 / 600 gives index 1, section 6, which the section list lacks. The answer is then map 0
    // and not the map of a neighbouring section.
    EXPECT_EQ(info->getMapID(600), 0);
    // A cycle without sections covers no height: it is passed on the next call.
    manager->updateMapCycle(1200);
    EXPECT_EQ(manager->getCurrentCycle(), 1);
    // Start and end are both 1200, so the same height already lies at the end of this cycle, and
    // the next call with it moves on.
    EXPECT_EQ(info->getStartDistance(), info->getEndDistance());
    EXPECT_EQ(info->getMapID(1200), 0);
    manager->updateMapCycle(1200);
    EXPECT_EQ(manager->getCurrentCycle(), 2);
}

TEST_F(MapLevelManagerTest, MapListCoversEverySectionWithDuplicates) {
    MapLevelManager* manager = loaded(R"({"version": "m", "cycleList": [], "planetMap": {},
      "sectionList": [{"id": 1, "start": 1, "end": 3}, {"id": 2, "start": 2, "end": 4},
                      {"id": 3, "start": 9, "end": 8}, {"id": 1, "start": 1, "end": 2}]})");
    // The -1 is there to show that getMapList appends and does not clear the list it is given.
    std::vector<int> ids{-1};
    manager->getMapList(ids);
    std::sort(ids.begin(), ids.end());
    // Section 1 gives 1 and 2, section 2 gives 2, 3 and 4, and section 3 nothing, as its start
    // lies above its end. Map 2 is therefore listed twice, so callers must expect duplicates.
    EXPECT_EQ(ids, (std::vector<int>{-1, 1, 2, 2, 3, 4})) << "later section 1 replaces the earlier";
    EXPECT_NE(manager->infoSectionData().find("Section Count: 3\n"), std::string::npos);
    EXPECT_NE(manager->infoSectionData().find("id=2 data=[id=2 start=2 end=4]\n"), std::string::npos);
    EXPECT_EQ(manager->infoCycleData(), "Cycle Count: 0\n");

    // An absurd range is cut instead of listing billions of maps.
    LogCapture logs;
    // The range holds 2^32 maps, more than an int can count, so its length cannot be worked out in
    // int.
    loaded(R"({"version": "m", "cycleList": [], "planetMap": {},
      "sectionList": [{"id": 1, "start": -2147483648, "end": 2147483647}]})");
    ids.clear();
    manager->getMapList(ids);
    EXPECT_EQ(ids.size(), static_cast<size_t>(MapLevelManager::kMaxMapsPerSection));
    // The cut takes away the end of the range, so the list still begins at the section's start.
    // The value is written as a subtraction because 2147483648 does not fit an int.
    EXPECT_EQ(ids.front(), -2147483647 - 1);
}

}  // namespace
