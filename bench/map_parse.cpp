// Map parsing speed. Goal: every shipped map parsed (MapLevelDataCache::loadAllMap, as the main
// screen does when it is built) in under 20 ms in total.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "mapgen/MapLevelData.h"
#include "mapgen/MapLevelDataCache.h"
#include "mapgen/MapLevelManager.h"

namespace {

// The repository root is the folder that holds assets/ (which may not exist yet in a checkout).
std::string repoRoot() {
    std::string assets = ZW_SOURCE_ASSETS;
    const size_t slash = assets.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : assets.substr(0, slash);
}
const std::string kFixtureMaps = repoRoot() + "/tests/fixtures/maps";

// One realistic hand-made map (13 lines, 5 enemies, 16 items) parsed from memory.
void BM_ParseRealisticMap(benchmark::State& state) {
    const std::string text = eng::FileUtils::instance().getStringFromFile(kFixtureMaps + "/map1.dat");
    if (text.empty()) {
        state.SkipWithError("fixture map1.dat not found");
        return;
    }
    for (auto _ : state) {
        MapLevelData map;
        map.parse(text);
        benchmark::DoNotOptimize(map.getItemData().size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.SetLabel("goal: all shipped maps < 20 ms in total");
}
BENCHMARK(BM_ParseRealisticMap);

// The whole load of the main screen: "level.json" and every map it names, from the shipped assets
// when they hold a level configuration, else from the test fixtures.
void BM_LoadAllShippedMaps_Goal20ms(benchmark::State& state) {
    eng::setLogThreshold(eng::LogLevel::Error);
    eng::FileUtils& files = eng::FileUtils::instance();
    const char* source = "shipped assets";
    files.setAssetsRoot(ZW_SOURCE_ASSETS);
    files.setSearchPaths({"level", ""});
    if (!files.isFileExist(MapLevelManager::kConfigFile)) {
        source = "test fixtures (no shipped level.json)";
        files.setAssetsRoot(kFixtureMaps);
        files.setSearchPaths({""});
    }
    if (!MapLevelManager::instance()->loadConfig()) {
        state.SkipWithError("no level configuration to load");
        return;
    }
    MapLevelDataCache* cache = MapLevelDataCache::instance();
    for (auto _ : state) {
        cache->loadAllMap();
        benchmark::DoNotOptimize(cache->hasMap(0));
    }
    state.counters["maps"] = static_cast<double>(cache->getAvailableMaps().size());
    state.SetLabel(std::string("goal < 20 ms; ") + source);
    eng::AutoreleasePool::instance().clear();
}
BENCHMARK(BM_LoadAllShippedMaps_Goal20ms)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
