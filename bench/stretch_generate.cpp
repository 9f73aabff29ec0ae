// Cost of generating one stretch of the course from a parsed map (MapDataGenerator: lines, items,
// enemies with their models and behaviours), as the game world does on the frame the camera comes
// within 600 of the generated height. Goal: under 200 us, so a generation frame keeps 60 fps.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "actors/EnemyFactory.h"
#include "app/AppDelegate.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/io/FileUtils.h"
#include "engine/nodes/Node.h"
#include "mapgen/MapCycle.h"
#include "mapgen/MapDataGenerator.h"
#include "mapgen/MapLevelDataCache.h"
#include "mapgen/MapLevelManager.h"
#include "platform/headless/HeadlessPlatform.h"
#include "world/GameWorld.h"

namespace {

struct Booted {
    Booted() {
        char dir[] = "/tmp/zw-bench-stretch-XXXXXX";
        if (!mkdtemp(dir)) std::abort();
        eng::FileUtils::instance().setAssetsRoot(ZW_SOURCE_ASSETS);
        eng::FileUtils::instance().setWritablePath(std::string(dir) + "/");
        eng::setLogThreshold(eng::LogLevel::Warning);
        if (!platform.launch(app)) std::abort();
        scene = eng::Scene::create();
        eng::Director::instance().replaceScene(scene);
        platform.step(1);
        world = GameWorld::instance();
        scene->addChild(world);
        // The course as the main screen loads it.
        MapLevelManager::instance()->loadConfig();
        MapLevelManager::instance()->setMapCycleForPlanet(1);
        MapLevelDataCache::instance()->loadAllMap();
        // The busiest shipped map: the most enemies, then the most lines.
        size_t best = 0;
        for (int id : MapLevelDataCache::instance()->getAvailableMaps()) {
            MapLevelData* map = MapLevelDataCache::instance()->getMap(id);
            const size_t weight = map->getEnemyData().size() * 100 + map->getLineData().size();
            if (weight > best) {
                best = weight;
                mapID = id;
            }
        }
    }
    AppDelegate app;
    eng::HeadlessPlatform platform;
    eng::Scene* scene = nullptr;
    GameWorld* world = nullptr;
    int mapID = -1;
};

Booted& booted() {
    static Booted* instance = new Booted();
    return *instance;
}

// What the game does with a stretch's models once they leave the map (their removal cleans them
// up): their animations leave the action manager, and pooled items become spare again. Without it
// every model's look stayed in the action manager for good, and its lists grew with each stretch.
void letStretchGo(const MapDataGenerator& generator) {
    for (MovableModel* enemy : generator.getEnemy()) enemy->cleanup();
    for (GameModel* item : generator.getItemList()) item->cleanup();
}

void BM_GenerateOneStretch_Goal200us(benchmark::State& state) {
    Booted& b = booted();
    MapLevelData* map = MapLevelDataCache::instance()->getMap(b.mapID);
    if (!map || EnemyFactory::instance()->getEnemyDataCount() == 0) {
        state.SkipWithError("no shipped maps or enemy catalogue");
        return;
    }
    int height = 600;
    for (auto _ : state) {
        {
            MapDataGenerator generator;
            generator.init(b.world->getMap(), b.world->getPlayer(), height);
            generator.setLastCapsulePos(height - 1000);
            generator.generateByMapID(b.mapID);
            benchmark::DoNotOptimize(generator.getEnemy().size());
            state.PauseTiming();
            letStretchGo(generator);
            state.ResumeTiming();
        }
        height += 600;
        // What the frame's end does with the generator's leftovers.
        state.PauseTiming();
        eng::AutoreleasePool::instance().clear();
        state.ResumeTiming();
    }
    state.SetLabel("map " + std::to_string(b.mapID) + ": " + std::to_string(map->getLineData().size()) +
                   " lines, " + std::to_string(map->getEnemyData().size()) + " enemies, " +
                   std::to_string(map->getItemData().size()) + " items; goal < 200 us");
}
BENCHMARK(BM_GenerateOneStretch_Goal200us)->Unit(benchmark::kMicrosecond);

// The maps as the game meets them: stretch after stretch up the course of planet 1, each map the one
// the course's cycle gives at that height, the climb starting again from the bottom every
// kStretchesPerRun stretches as runs do. Each iteration is one stretch; the counters give the
// distribution (p50, p99, max) over every stretch timed.
void BM_GenerateCourseStretches(benchmark::State& state) {
    constexpr int kStretchesPerRun = 30;
    Booted& b = booted();
    MapLevelManager* levels = MapLevelManager::instance();
    if (EnemyFactory::instance()->getEnemyDataCount() == 0) {
        state.SkipWithError("no enemy catalogue");
        return;
    }
    std::vector<double> micros;
    std::map<int, int> maps;
    int stretch = 0;
    for (auto _ : state) {
        const int height = (stretch++ % kStretchesPerRun) * 600;
        levels->updateMapCycle(height);
        MapCycleInfo* cycle = levels->getCurrentCycleInfo();
        const int mapID = cycle ? cycle->getMapID(height) : b.mapID;
        const auto t0 = std::chrono::steady_clock::now();
        {
            MapDataGenerator generator;
            generator.init(b.world->getMap(), b.world->getPlayer(), height);
            generator.setLastCapsulePos(height - 1000);
            generator.generateByMapID(mapID);
            benchmark::DoNotOptimize(generator.getEnemy().size());
            micros.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
            state.PauseTiming();
            letStretchGo(generator);
            state.ResumeTiming();
        }
        ++maps[mapID];
        state.PauseTiming();
        eng::AutoreleasePool::instance().clear();
        state.ResumeTiming();
    }
    std::sort(micros.begin(), micros.end());
    auto at = [&](double q) {
        return micros[std::min(micros.size() - 1, size_t(q * double(micros.size() - 1) + 0.5))];
    };
    state.counters["p50_us"] = at(0.5);
    state.counters["p99_us"] = at(0.99);
    state.counters["max_us"] = micros.back();
    state.counters["maps"] = double(maps.size());
    state.SetLabel(std::to_string(maps.size()) + " maps met; goal p99 < 200 us");
}
BENCHMARK(BM_GenerateCourseStretches)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
