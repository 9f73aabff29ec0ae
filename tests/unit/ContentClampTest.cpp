// Catalogue and map numbers no run survives are clamped when they are loaded (one log line each),
// so that nothing later converts a float to int out of range or overflows an int sum.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <fstream>
#include <string>

#include "actors/EnemyData.h"
#include "actors/EnemyFactory.h"
#include "mapgen/LevelData.h"
#include "mapgen/MapCycle.h"
#include "mapgen/MapLevelData.h"
#include "mapgen/MapLevelManager.h"
#include "progression/MasteryData.h"
#include "progression/MasteryManager.h"
#include "progression/SuitData.h"
#include "progression/SuitManager.h"
#include "tests/support/ProgressionTestEnv.h"
#include "util/ContentLimits.h"

namespace {

using zwtest::progress_env::LogCapture;

// Loads catalogue and map text holding absurd numbers and checks both the values that come out and
// how often the loaders log about them. The loading tests start a LogCapture before they load,
// since countLines() later searches the captured lines for a phrase. Ordinary numbers sit beside
// the huge ones to show that a clamp leaves them as they were. The last test needs no loader and
// calls the double to int conversion directly.
size_t countLines(const LogCapture& log, const std::string& part) {
    size_t n = 0;
    for (const std::string& line : log.lines())
        if (line.find(part) != std::string::npos) ++n;
    return n;
}

TEST(ContentClampTest, MasteryValuesAreClampedPerMastery) {
    zwtest::DataDir dir;
    LogCapture log;
    MasteryManager masteries;
    // The values are indexed by level from 0 to maxLevel, so maxLevel 4 comes with five. 1e300
    // doesn't fit a float, yet must end at the same upper bound as 1e38.
    ASSERT_TRUE(masteries.loadMasteryDataFromText(R"([
      {"masteryID": 1, "maxLevel": 4, "value": [80, 1e38, -1e38, 1e300, 120]},
      {"masteryID": 3, "maxLevel": 2, "value": [5, 250]},
      {"masteryID": 4, "maxLevel": 2, "value": [25, 20]}])"));
    MasteryData* tank = masteries.getMasteryData(1);
    ASSERT_NE(tank, nullptr);
    EXPECT_FLOAT_EQ(tank->getLevelValue(0), 80.f);
    EXPECT_FLOAT_EQ(tank->getLevelValue(1), 100000.f);
    // The lower bound here is 1, while the suit values in the next test may go down to 0.
    EXPECT_FLOAT_EQ(tank->getLevelValue(2), 1.f);
    EXPECT_FLOAT_EQ(tank->getLevelValue(3), 100000.f);
    EXPECT_FLOAT_EQ(tank->getLevelValue(4), 120.f);
    EXPECT_FLOAT_EQ(masteries.getMasteryData(3)->getLevelValue(1), 100.f) << "a chance in percent";
    EXPECT_FLOAT_EQ(masteries.getMasteryData(4)->getLevelValue(1), 20.f);
    // Mastery 1 has three values out of range and still gives one line; mastery 3 gives the other.
    EXPECT_EQ(countLines(log, "clamped"), 2u) << "one line per mastery that needed it";
}

TEST(ContentClampTest, SuitValuesAndEnemySpeedsAreClamped) {
    zwtest::DataDir dir;
    LogCapture log;
    SuitManager suits;
    ASSERT_TRUE(suits.loadSuitDataFromText(R"([{"suitID": 1, "maxLevel": 2, "value": [0, 1e38, -5]}])"));
    EXPECT_FLOAT_EQ(suits.getSuitData(1)->getLevelValue(1), 100000.f);
    EXPECT_FLOAT_EQ(suits.getSuitData(1)->getLevelValue(2), 0.f);

    EnemyFactory* enemies = EnemyFactory::instance();
    ASSERT_TRUE(enemies->loadDataFromString(R"({"m": {"id": 1, "res": 1, "behaviour": "normal",
      "active": "always", "speedX": [45, -3e9], "speedY": [1e39], "accelX": 2e10, "accelY": -4}})"));
    EnemyData* enemy = enemies->getEnemyDataByType(1);
    ASSERT_NE(enemy, nullptr);
    EXPECT_EQ(enemy->getSpeedXArray(), (std::vector<float>{45.f, -20000.f}));
    EXPECT_EQ(enemy->getSpeedYArray(), (std::vector<float>{20000.f}));
    EXPECT_FLOAT_EQ(enemy->getAccelerX(), 20000.f);
    EXPECT_FLOAT_EQ(enemy->getAccelerY(), -4.f);
    // The capture has run through both loads: one line is for the suit, one for the enemy with its
    // three clamped figures.
    EXPECT_EQ(countLines(log, "clamped"), 2u);
}

TEST(ContentClampTest, ACycleSpeedUpIsClamped) {
    zwtest::DataDir dir;
    LogCapture log;
    MapLevelManager* levels = MapLevelManager::instance();
    ASSERT_TRUE(levels->loadConfigFromString(R"({"version": "1", "planetMap": {},
      "sectionList": [{"id": 1, "start": 1, "end": 2}],
      "cycleList": [{"name": "up", "increaseSpeed": 2147483647, "sectionList": [1]},
                    {"name": "down", "increaseSpeed": -2147483648, "sectionList": [1]},
                    {"name": "fine", "increaseSpeed": 15, "sectionList": [1]}]})"));
    EXPECT_EQ(levels->getMapCycle(0)->getIncreaseSpeed(), 1000);
    EXPECT_EQ(levels->getMapCycle(1)->getIncreaseSpeed(), -1000);
    EXPECT_EQ(levels->getMapCycle(2)->getIncreaseSpeed(), 15);
    EXPECT_EQ(countLines(log, "increaseSpeed"), 2u);
}

TEST(ContentClampTest, MapRecordsWithHugeCoordinatesAreClamped) {
    zwtest::DataDir dir;
    const std::string file = dir.path() + "map_huge.dat";
    // The stream is a temporary, so the file is closed at the end of this statement, before load()
    // opens it.
    std::ofstream(file) << "[Line]\nid=1 type=1 xLine=0 y=2147483647 prob=100\n\n"
                           "[Enemy]\ntype=1 x=-2147483648 y=99999999999 speed=2147483647 res=1\n"
                           "type=2 x=40 y=300 speed=-60 res=2\n\n"
                           "[Item]\ntype=200 x=2147483647 y=-7\n";
    LogCapture log;
    eng::RefPtr<MapLevelData> map(new MapLevelData());
    map->release();
    ASSERT_TRUE(map->load(file));
    ASSERT_EQ(map->getLineData().size(), 1u);
    ASSERT_EQ(map->getEnemyData().size(), 2u);
    ASSERT_EQ(map->getItemData().size(), 1u);
    EXPECT_EQ(map->getLineData().at(0)->getY(), 100000);
    const LevelEnemyData* huge = map->getEnemyData().at(0);
    EXPECT_EQ(huge->getX(), -100000);
    // 99999999999 is too large for a 32-bit int; it has to end at the upper bound and not wrap to
    // some other number.
    EXPECT_EQ(huge->getY(), 100000);
    EXPECT_EQ(huge->getSpeed(), 100000);
    const LevelEnemyData* fine = map->getEnemyData().at(1);
    EXPECT_EQ(fine->getX(), 40);
    EXPECT_EQ(fine->getY(), 300);
    EXPECT_EQ(fine->getSpeed(), -60);
    EXPECT_EQ(map->getItemData().at(0)->getX(), 100000);
    EXPECT_EQ(map->getItemData().at(0)->getY(), -7);
    // The five are the line's y, the first enemy's x, y and speed, and the item's x; the whole
    // file shares one log line.
    EXPECT_EQ(countLines(log, "5 coordinates beyond what a run survives were clamped"), 1u);
}

TEST(ContentClampTest, DerivedFiguresSaturateInsteadOfConvertingOutOfRange) {
    struct Case {
        double in;
        int out;
    } cases[] = {{0.0, 0},
                 {1234.9, 1234},
                 {-3.5, -3},
                 {2147483648.0, 1000000000},
                 {-1e300, -1000000000},
                 {INFINITY, 1000000000},
                 {NAN, 0}};
    // Fractions are cut towards zero and NaN becomes 0. 2147483648 is one more than a 32-bit int
    // can hold, so a plain cast would be undefined. With the limit at 1000000000 two results can
    // still be added, as 2000000000 fits.
    for (const Case& c : cases) EXPECT_EQ(content::saturatingInt(c.in), c.out) << c.in;
}

}  // namespace
