// Three simulated minutes of a real run, headless and frame by frame, with the course generated as
// the camera rises: stretches follow each other with no gap and no overlap, the dog speeds up as
// it passes each cycle's start, enemies stand on their lines, activate (some after an alert),
// drop monster 7 and leave the play area. Played on the small course fixtures and on the shipped
// content. The dog is made untouchable so the run lasts.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "actors/Enemy.h"
#include "actors/EnemyFactory.h"
#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "mapgen/MapCycle.h"
#include "mapgen/MapLevelDataCache.h"
#include "mapgen/MapLevelManager.h"
#include "progression/GameManager.h"
#include "scenes/QuickRunScene.h"
#include "tests/support/HeadlessGame.h"
#include "world/EffectLayer.h"
#include "world/GameWorld.h"
#include "world/ModelLayer.h"
#include "world/Player.h"

namespace {

constexpr int kFramesPerSecond = 60;
constexpr int kRunSeconds = 180;

struct RunReport {
    std::vector<int> stretchStarts;   // generated distance after each generation, in order
    std::vector<float> speedUpDogY;   // the dog's height on each frame its speed rose
    std::vector<float> speedUpPrevY;  // and on the frame before
    std::vector<float> speedUps;      // by how much
    std::set<int> seen, activated, left;
    std::set<int> standingWalkers;  // enemies first seen on a line, walking it
    int cautionFrames = 0;
    int droppedSevens = 0;
    float finalDogY = 0.f;
    bool coveredAlways = true;
};

class CourseRunTest : public ::testing::Test {
protected:
    // Loads the course as the main screen does, then starts a run on the development screen.
    void startRun(bool fixtures) {
        ASSERT_TRUE(game.booted());
        if (fixtures) {
            std::vector<std::string> paths{std::string(ZW_TEST_FIXTURES) + "/course/"};
            for (const std::string& p : eng::FileUtils::instance().getSearchPaths()) paths.push_back(p);
            eng::FileUtils::instance().setSearchPaths(paths);
            EnemyFactory::instance()->loadData();
        }
        ASSERT_GT(EnemyFactory::instance()->getEnemyDataCount(), 0u);
        MapLevelManager* levels = MapLevelManager::instance();
        ASSERT_TRUE(levels->loadConfig());
        levels->setMapCycleForPlanet(1);
        MapLevelDataCache::instance()->loadAllMap();
        ASSERT_TRUE(MapLevelDataCache::instance()->hasMap(0));
        GameManager::instance()->setDebugProperty("noCollision", 1);

        eng::Director::instance().replaceScene(QuickRunScene::create());
        world = GameWorld::instance();
        game.step(3);
        ASSERT_EQ(world->getState(), GameWorld::State::Running);
    }

    RunReport play() {
        RunReport report;
        MapLevelManager* levels = MapLevelManager::instance();
        const float screen = eng::Director::instance().getDesignResolutionSize().height;
        report.stretchStarts.push_back(levels->getGeneratedDistance());
        float speed = world->getPlayer()->getSpeedY();
        std::map<int, float> lastY;
        std::map<int, float> lastCamera;
        float previousY = world->getPlayer()->getPositionY();
        for (int frame = 0; frame < kRunSeconds * kFramesPerSecond; ++frame) {
            game.step(1);
            if (world->getState() != GameWorld::State::Running) {
                ADD_FAILURE() << "the run stopped at frame " << frame;
                break;
            }
            Player* dog = world->getPlayer();
            if (levels->getGeneratedDistance() != report.stretchStarts.back())
                report.stretchStarts.push_back(levels->getGeneratedDistance());
            if (static_cast<float>(levels->getGeneratedDistance()) < world->getCameraY() + screen)
                report.coveredAlways = false;
            if (dog->getSpeedY() != speed) {
                report.speedUpDogY.push_back(dog->getPositionY());
                report.speedUpPrevY.push_back(previousY);
                report.speedUps.push_back(dog->getSpeedY() - speed);
                speed = dog->getSpeedY();
            }
            previousY = dog->getPositionY();
            if (!world->getEffectLayer()->getCautionMap().empty()) ++report.cautionFrames;

            std::set<int> present;
            for (MovableModel* model : world->getModelLayer()->getModels()) {
                auto* enemy = dynamic_cast<Enemy*>(model);
                if (!enemy) continue;
                const int id = enemy->getObjectID();
                present.insert(id);
                if (report.seen.insert(id).second) {
                    if (enemy->getDataType() == 7 && enemy->getPositionY() > 0.f) ++report.droppedSevens;
                    if (enemy->getHoriLine() &&
                        (enemy->getDir() == Dir::Right || enemy->getDir() == Dir::Left) &&
                        enemy->getHoriLine()->getStartPoint().y == enemy->getPositionY())
                        report.standingWalkers.insert(id);
                }
                if (enemy->getState() == Enemy::State::Active) report.activated.insert(id);
                lastY[id] = enemy->getPositionY();
                lastCamera[id] = world->getCameraY();
            }
            for (int id : report.seen) {
                if (present.count(id) || report.left.count(id)) continue;
                report.left.insert(id);
                // It went where the play area ends: well below the camera or far above the top.
                const float y = lastY[id], camera = world->getCameraY();
                EXPECT_TRUE(y < camera - 200.f + 12.f || y > camera + screen + 700.f - 12.f)
                    << "enemy " << id << " left at y " << y << " with the camera at " << camera;
            }
        }
        report.finalDogY = world->getPlayer()->getPositionY();
        return report;
    }

    // Stretches follow each other exactly; the dog sped up once per cycle start it passed, on the
    // first frame past it, by that cycle's increase.
    void checkCourse(const RunReport& report) {
        ASSERT_GE(report.stretchStarts.size(), 30u);
        EXPECT_EQ(report.stretchStarts.front(), GameWorld::kRunStartDistance + 600);
        for (size_t i = 1; i < report.stretchStarts.size(); ++i)
            EXPECT_EQ(report.stretchStarts[i] - report.stretchStarts[i - 1], 600) << "stretch " << i;
        EXPECT_TRUE(report.coveredAlways) << "the screen reached past the generated course";

        MapLevelManager* levels = MapLevelManager::instance();
        std::vector<int> starts{GameWorld::kRunStartDistance};
        std::vector<int> increases;
        // A cycle's speed-up fires on the first frame that begins with the dog at or past its
        // start (it is applied before the models move); an increase of 0 shows no change.
        std::vector<int> visible;
        for (int cycle = 0; starts.back() < report.finalDogY; ++cycle) {
            MapCycle* data = levels->getMapCycle(cycle);
            ASSERT_NE(data, nullptr);
            if (data->getIncreaseSpeed() != 0) {
                visible.push_back(starts.back());
                increases.push_back(data->getIncreaseSpeed());
            }
            starts.push_back(starts.back() + data->getTotalDistance());
        }
        starts = visible;
        std::string trace;
        for (size_t i = 0; i < report.speedUpDogY.size(); ++i)
            trace += std::to_string(report.speedUpDogY[i]) + "(+" + std::to_string(report.speedUps[i]) + ") ";
        trace += "| starts:";
        for (int start : starts) trace += " " + std::to_string(start);
        ASSERT_EQ(report.speedUpDogY.size(), starts.size()) << trace;
        ASSERT_GE(starts.size(), 3u) << "the run should pass a few cycles";
        for (size_t i = 0; i < starts.size(); ++i) {
            EXPECT_GE(report.speedUpPrevY[i], static_cast<float>(starts[i])) << "cycle " << i;
            EXPECT_LT(report.speedUpPrevY[i], static_cast<float>(starts[i]) + 12.f) << "cycle " << i;
            EXPECT_FLOAT_EQ(report.speedUps[i], static_cast<float>(increases[i])) << "cycle " << i;
        }
    }

    zwtest::HeadlessGame game;
    GameWorld* world = nullptr;
};

TEST_F(CourseRunTest, ThreeMinutesOnTheFixtureCourse) {
    startRun(true);
    const RunReport report = play();
    checkCourse(report);
    EXPECT_GT(report.seen.size(), 60u);
    EXPECT_GT(report.activated.size(), 40u);
    EXPECT_GT(report.left.size(), 40u);
    EXPECT_GT(report.standingWalkers.size(), 3u) << "walkers start on the line they stand on";
    EXPECT_GT(report.cautionFrames, 0) << "screen alerts showed";
    EXPECT_GT(report.droppedSevens, 0) << "the dropper dropped";
    EXPECT_GT(game.log().count("debug: Try to drop a star"), 0u);
    EXPECT_TRUE(game.log().contains("createBehaviourByMonsterID: missing data. id=99"));
}

TEST_F(CourseRunTest, ThreeMinutesOnTheShippedCourse) {
    startRun(false);
    const RunReport report = play();
    checkCourse(report);
    EXPECT_GT(report.seen.size(), 30u);
    EXPECT_GT(report.activated.size(), 20u);
    EXPECT_GT(report.left.size(), 20u);
    EXPECT_FALSE(game.log().contains("createBehaviourByMonsterID: missing data"))
        << "every monster of the shipped maps is in the shipped catalogue";
    EXPECT_FALSE(game.log().contains("generateByLevel: fail to find map"));
}

}  // namespace
