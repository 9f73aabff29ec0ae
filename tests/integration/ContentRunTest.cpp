// Runs of the real game on the shipped content, headless: the level configuration and every map
// loaded as the main screen does, then the autoplay plays on the game screen. The course fills with
// the maps' lines and monsters, section after section, and nothing the content names is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "autoplay/Autoplay.h"
#include "engine/core/Director.h"
#include "mapgen/MapLevelDataCache.h"
#include "mapgen/MapLevelManager.h"
#include "tests/support/GameScreenSupport.h"
#include "tests/support/HeadlessGame.h"
#include "world/GameMap.h"
#include "world/GameWorld.h"
#include "world/ModelLayer.h"
#include "world/Player.h"

namespace {

// Log texts that mean the content is incomplete.
const char* const kContentFaults[] = {
    "fail to find map",           "loadAllMap: fail", "missing data",      "cannot create the node",
    "cannot create the timeLine", "no frame named",   "picture not found", "cycle is nullptr",
    "cycleData is nullptr",       "cannot load",
};

class ContentRunTest : public ::testing::TestWithParam<int> {};

TEST_P(ContentRunTest, CourseFillsFromThePlanetsSections) {
    const int planetID = GetParam();
    zwtest::HeadlessGame game;
    ASSERT_TRUE(game.booted());
    MapLevelManager* levels = MapLevelManager::instance();
    ASSERT_TRUE(levels->loadConfig());
    levels->setMapCycleForPlanet(planetID);
    MapLevelDataCache::instance()->loadAllMap();
    PlanetMapCycle* cycles = levels->getPlanetCycle(planetID);
    ASSERT_NE(cycles, nullptr);
    MapSection* first = levels->getSectionByID(cycles->getCycleList().at(0)->getSections().at(0));
    ASSERT_NE(first, nullptr);

    ASSERT_NE(zwtest::openGameScreen(game), nullptr);
    eng::RefPtr<Autoplay> player = Autoplay::create(AutoplayOptions::endlessPlay());
    ASSERT_NE(player, nullptr);
    GameWorld* world = GameWorld::instance();
    game.step(1);
    ASSERT_EQ(world->getState(), GameWorld::State::Running);

    std::set<int> maps;
    size_t mostModels = 0, mostLines = 0;
    // The autoplay pauses once to show the countdown; the run goes on after it.
    for (int i = 0; i < 1500 && world->getState() != GameWorld::State::GameOver; ++i) {
        game.step(1);
        maps.insert(world->getMapID());
        mostModels = std::max(mostModels, world->getModelLayer()->getModels().size());
        mostLines = std::max(mostLines, world->getMap()->getHoriLines().size());
    }
    // The run starts with stretches of the first cycle's first section.
    bool fromFirstSection = false;
    for (int id : maps)
        fromFirstSection = fromFirstSection || (id >= first->getMapStart() && id <= first->getMapEnd());
    EXPECT_TRUE(fromFirstSection);
    EXPECT_GE(mostLines, 3u);   // the maps' fixed lines are on the ladder
    EXPECT_GE(mostModels, 2u);  // the dog and at least one monster

    std::string faults;
    for (const auto& line : game.log().lines())
        for (const char* fault : kContentFaults)
            if (line.text.find(fault) != std::string::npos) faults += line.text + "\n";
    EXPECT_EQ(faults, "");
}

INSTANTIATE_TEST_SUITE_P(Planets, ContentRunTest, ::testing::Values(1, 2, 3, 4));

}  // namespace
