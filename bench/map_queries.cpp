// Cost of the ladder's questions and changes on a realistic stretch (four vertical lines, 30
// segments): crossing detection for one walker step, the drag target of a touch move, a camera
// move with its cleanup walk, and adding a drawn slope with its route line sprites.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/Director.h"
#include "engine/core/Ref.h"
#include "engine/io/FileUtils.h"
#include "platform/headless/HeadlessTextures.h"
#include "world/GameMap.h"
#include "world/MapLine.h"

namespace {

GameMap* makeMap() {
    static bool ready = false;
    if (!ready) {
        eng::installHeadlessTextures();
        eng::FileUtils::instance().setSearchPaths({std::string(ZW_SOURCE_ASSETS) + "/res/"});
        auto& director = eng::Director::instance();
        director.setFrameSize(eng::Size(640, 1136));
        director.setDesignResolutionSize(320, 480, eng::ResolutionPolicy::FixedWidth);
        ready = true;
    }
    GameMap* map = GameMap::create();
    map->retain();
    // 30 segments, 40 points apart, alternating gaps; every third one a rising slope.
    for (int i = 0; i < 30; ++i) {
        const int gap = i % 3;
        const float x1 = float(map->getVertLineX(gap));
        const float x2 = float(map->getVertLineX(gap + 1));
        const float y = 100.f + 40.f * float(i);
        map->addSlopeLine(MapLine::create(i % 3 == 2 ? MapLine::Type::UserSlope : MapLine::Type::Generated,
                                          x1, y, x2, i % 3 == 2 ? y + 30.f : y));
    }
    eng::AutoreleasePool::instance().clear();
    return map;
}

// One frame's step of a walker climbing x = 205 that meets nothing (the whole list is walked).
void BM_CrossingMiss(benchmark::State& state) {
    GameMap* map = makeMap();
    bool atStart = false;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map->willCrossAnyHoriLine({295.f, 2000.f}, {295.f, 2003.f}, atStart));
    }
    map->release();
}
BENCHMARK(BM_CrossingMiss);

void BM_IntersectPoint(benchmark::State& state) {
    GameMap* map = makeMap();
    for (auto _ : state) benchmark::DoNotOptimize(map->getIntersectPoint({115.f, 100.f}, {260.f, 160.f}));
    map->release();
}
BENCHMARK(BM_IntersectPoint);

void BM_CameraMove(benchmark::State& state) {
    GameMap* map = makeMap();
    float y = 0.f;
    for (auto _ : state) {
        y = y > 300.f ? 0.f : y + 1.f;  // below every segment: nothing is discarded
        map->setOffsetY(y);
    }
    map->release();
}
BENCHMARK(BM_CameraMove);

void BM_AddDrawnSlope(benchmark::State& state) {
    GameMap* map = makeMap();
    for (auto _ : state) {
        MapLine* line = map->addSlopeLine({25.f, 200.f}, {115.f, 260.f});
        map->removeLineFromMap(line->getLineObjectID());
        eng::AutoreleasePool::instance().clear();
    }
    map->release();
}
BENCHMARK(BM_AddDrawnSlope);

}  // namespace

BENCHMARK_MAIN();
