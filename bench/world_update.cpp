// Cost of the game world's per-frame update in a running run on a realistic stretch: the four
// vertical lines, 30 segments and 20 line-bound models (the dog and 19 walkers). Goal: median under
// 20 us per frame, and no allocation per frame in steady state apart from the clone of a segment a
// model starts walking (operator new is counted in this binary).
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/nodes/Node.h"
#include "platform/headless/HeadlessPlatform.h"
#include "world/GameMap.h"
#include "world/GameWorld.h"
#include "world/MapLine.h"
#include "world/MapTypes.h"
#include "world/ModelLayer.h"
#include "world/MovableModel.h"
#include "world/Player.h"

#include "bench/AllocationCounter.h"

namespace {

constexpr int kSegments = 30;
constexpr int kWalkers = 19;
constexpr int kFramesPerStretch = 240;  // 4 s, then the stretch is laid out again (not timed)
constexpr float kFrame = 1.f / 60;

struct Boot {
    Boot() {
        char dir[] = "/tmp/zw-bench-world-XXXXXX";
        if (!mkdtemp(dir)) std::abort();
        dataDir = std::string(dir) + "/";
        eng::FileUtils::instance().setAssetsRoot(ZW_SOURCE_ASSETS);
        eng::FileUtils::instance().setWritablePath(dataDir);
        eng::setLogThreshold(eng::LogLevel::Warning);
        if (!platform.launch(app)) std::abort();
        scene = eng::Scene::create();
        eng::Director::instance().replaceScene(scene);
        platform.step(1);
        world = GameWorld::instance();
        scene->addChild(world);
        world->resetState();
        world->changeState(GameWorld::State::NewGame);
        world->forceUpdate();  // into Running
        // The world is driven by hand below, not by the frame loop.
        world->stop();
    }
    AppDelegate app;
    eng::HeadlessPlatform platform;
    std::string dataDir;
    eng::Scene* scene = nullptr;
    GameWorld* world = nullptr;
    eng::RefVector<MovableModel*> walkers;  // added to the model layer once
};

Boot& boot() {
    static Boot b;
    return b;
}

// Segments across neighbouring lines every 40 points, walkers spread over the lines.
void layOutStretch(GameWorld* world, eng::RefVector<MovableModel*>& walkers) {
    GameMap* map = world->getMap();
    ModelLayer* layer = world->getModelLayer();
    map->clearData();
    world->setCameraY(0.f);
    eng::RefVector<MapLine*> lines;
    for (int i = 0; i < kSegments; ++i) {
        const int gap = i % 3;
        const float x1 = static_cast<float>(map->getVertLineX(gap));
        const float x2 = static_cast<float>(map->getVertLineX(gap + 1));
        const float y = 220.f + 40.f * i;
        lines.pushBack(MapLine::create(MapLine::Type::Generated, x1, y, x2, y));
    }
    map->addSlopeLines(lines);

    Player* dog = world->getPlayer();
    dog->reset();
    dog->setPosition(115.f, 100.f);
    dog->setPlayerEnergy(dog->getTotalEnergy() * 0.5f);
    if (walkers.empty()) {
        for (int i = 0; i < kWalkers; ++i) {
            MovableModel* walker = MovableModel::create();
            walker->setDefaultDir(Dir::Up);
            walkers.pushBack(walker);
            layer->addEnemy(walker);
        }
    }
    for (int i = 0; i < kWalkers; ++i) {
        MovableModel* walker = walkers[i];
        walker->reset();
        walker->setSpeed(80.f + 3.f * i);
        walker->setPosition(static_cast<float>(map->getVertLineX(i % 4)), 130.f + 37.f * i);
    }
    eng::AutoreleasePool::instance().clear();
}

void BM_WorldUpdate(benchmark::State& state) {
    GameWorld* world = boot().world;
    eng::RefVector<MovableModel*>& walkers = boot().walkers;
    layOutStretch(world, walkers);
    // One untimed stretch first, so every lazily built cache has been built.
    for (int i = 0; i < kFramesPerStretch; ++i) world->update(kFrame);
    layOutStretch(world, walkers);

    long frames = 0;
    long allocations = 0;
    long crossings = 0;
    const eng::RefVector<MovableModel*>& models = world->getModelLayer()->getModels();
    std::vector<MapLine*> walked(models.size());
    for (auto _ : state) {
        // The segments walked before the frame (a few pointer reads, timed with the frame).
        for (size_t i = 0; i < models.size(); ++i) walked[i] = models[i]->getHoriLine();
        const long before = gAllocations.load(std::memory_order_relaxed);
        world->update(kFrame);
        // The director drains the pool at the end of every frame.
        eng::AutoreleasePool::instance().clear();
        allocations += gAllocations.load(std::memory_order_relaxed) - before;
        // A new clone is a crossing: the one allocation a frame may make.
        for (size_t i = 0; i < models.size(); ++i) {
            MapLine* now = models[i]->getHoriLine();
            crossings += now && now != walked[i];
        }
        if (++frames % kFramesPerStretch == 0) {
            state.PauseTiming();
            eng::AutoreleasePool::instance().clear();
            layOutStretch(world, walkers);
            state.ResumeTiming();
        }
    }
    state.counters["allocs_per_frame"] = benchmark::Counter(static_cast<double>(allocations) / frames);
    state.counters["crossings_per_frame"] = benchmark::Counter(static_cast<double>(crossings) / frames);
    state.counters["models"] = static_cast<double>(world->getModelLayer()->getModels().size());
    state.SetLabel("goal: median < 20 us; allocations only for crossing clones");
    eng::AutoreleasePool::instance().clear();
}
BENCHMARK(BM_WorldUpdate)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
