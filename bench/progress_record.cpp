// Cost of the player record at its two moments: adding a run at game over (update of 18 keys and one
// save of the whole JSON text) and reading the stored text at launch, for a record of a long-time
// player (every dog on every planet played: a few hundred keys). Also a star pickup through the
// game's saved data (one balance write).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/KeyValueStore.h"
#include "progression/PlayerGameResult.h"
#include "progression/PlayerRecord.h"
#include "progression/UserGameData.h"

namespace {

std::string benchDir() {
    const char* base = std::getenv("ZW_BENCH_DIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/zw-recordbench-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const char* dir = ::mkdtemp(buffer.data());
    return dir ? std::string(dir) + "/" : std::string();
}

struct Store {
    Store() : dir(benchDir()) {
        eng::setLogThreshold(eng::LogLevel::Error);
        eng::KeyValueStore::instance().resetForTests(dir);
    }
    ~Store() {
        eng::KeyValueStore::instance().close();
        std::string command = "rm -rf '" + dir + "'";
        if (std::system(command.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", dir.c_str());
    }
    std::string dir;
};

eng::RefPtr<PlayerRecord> veteranRecord(int dogs, int planets) {
    eng::RefPtr<PlayerRecord> record = PlayerRecord::create();
    eng::RefPtr<PlayerGameResult> result = PlayerGameResult::create();
    for (int dog = 1; dog <= dogs; ++dog) {
        result->setDogPlayed(dog);
        result->setPlanetPlayed(1 + dog % planets);
        result->setDistance(1000 + dog * 37);
        result->setStarCollected(dog * 3);
        result->setKill(dog % 7);
        record->updatePlayerRecordWithResult(result);
    }
    return record;
}

void BM_AddRunAtGameOver(benchmark::State& state) {
    Store store;
    eng::RefPtr<PlayerRecord> record = veteranRecord(static_cast<int>(state.range(0)), 5);
    eng::RefPtr<PlayerGameResult> result = PlayerGameResult::create();
    result->setDogPlayed(3);
    result->setPlanetPlayed(2);
    int distance = 0;
    for (auto _ : state) {
        result->setDistance(++distance);
        result->setStarCollected(distance % 40);
        record->updatePlayerRecordWithResult(result);
    }
    state.counters["keys"] = static_cast<double>(record->getRecordMap().size());
}
BENCHMARK(BM_AddRunAtGameOver)->Arg(5)->Arg(30)->Unit(benchmark::kMicrosecond);

void BM_ReadStoredRecordAtLaunch(benchmark::State& state) {
    Store store;
    const std::string text = veteranRecord(static_cast<int>(state.range(0)), 5)->generateDataContent();
    for (auto _ : state) {
        eng::RefPtr<PlayerRecord> record = PlayerRecord::create();
        record->parseDataContent(text);
        benchmark::DoNotOptimize(record->getRecordMap().size());
        eng::AutoreleasePool::instance().clear();
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ReadStoredRecordAtLaunch)->Arg(5)->Arg(30)->Unit(benchmark::kMicrosecond);

void BM_StarPickup(benchmark::State& state) {
    Store store;
    UserGameData data;
    data.loadData();
    for (auto _ : state) data.addCoin(1);
}
BENCHMARK(BM_StarPickup)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
