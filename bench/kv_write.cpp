// Latency of key-value store writes (the game writes a star balance per collected star, on the
// main thread): every call is timed on its own, and the median, p99 and maximum are reported as
// counters and summarised at the end. Goal: setIntegerForKey p99 below 200 us.
//
// The database lives in a fresh directory under $ZW_BENCH_DIR (default /tmp), so it measures the
// file system that directory is on.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/io/KeyValueStore.h"

namespace {

struct Percentiles {
    double p50 = 0, p99 = 0, max = 0;
    size_t overOneMs = 0;  // calls that would eat a noticeable part of a frame
};

std::map<std::string, Percentiles>& summary() {
    static std::map<std::string, Percentiles> results;
    return results;
}

std::string benchDir() {
    const char* base = std::getenv("ZW_BENCH_DIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/zw-kvbench-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const char* dir = ::mkdtemp(buffer.data());
    return dir ? std::string(dir) + "/" : std::string();
}

eng::KeyValueStore& freshStore(benchmark::State& state) {
    static std::string dir = benchDir();
    auto& store = eng::KeyValueStore::instance();
    if (dir.empty() || !store.resetForTests(dir)) state.SkipWithError("cannot open the store");
    return store;
}

// Times op once per iteration and reports percentiles of the single-call latency.
template <typename Op>
void timeEach(benchmark::State& state, const char* name, Op op) {
    std::vector<double> samples;
    samples.reserve(1 << 16);
    int64_t i = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        op(i++);
        auto end = std::chrono::steady_clock::now();
        samples.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    if (samples.empty()) return;
    std::sort(samples.begin(), samples.end());
    Percentiles p;
    p.p50 = samples[samples.size() / 2];
    p.p99 = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
    p.max = samples.back();
    p.overOneMs =
        static_cast<size_t>(samples.end() - std::upper_bound(samples.begin(), samples.end(), 1000.0));
    state.counters["p50_us"] = p.p50;
    state.counters["p99_us"] = p.p99;
    state.counters["max_us"] = p.max;
    state.counters["over_1ms"] = static_cast<double>(p.overOneMs);
    summary()[name] = p;  // the last (largest) run of each benchmark is the one reported
}

const std::vector<std::string>& keys() {
    // A save touches a few dozen distinct keys; rotate through as many.
    static std::vector<std::string> k = [] {
        std::vector<std::string> v;
        for (int i = 0; i < 64; ++i) v.push_back("zigwalk.bench." + std::to_string(i));
        return v;
    }();
    return k;
}

void BM_SetInteger(benchmark::State& state) {
    auto& store = freshStore(state);
    timeEach(state, "setIntegerForKey", [&](int64_t i) {
        store.setIntegerForKey(keys()[static_cast<size_t>(i) % keys().size()], static_cast<int>(i));
    });
}
BENCHMARK(BM_SetInteger)->Iterations(50000);

void BM_SetStringRecord(benchmark::State& state) {
    auto& store = freshStore(state);
    // About the size of a stored player record.
    std::string record = "{\"runs\":0,\"data\":\"" + std::string(2000, 'r') + "\"}";
    timeEach(state, "setStringForKey 2KB", [&](int64_t i) {
        record[8] = static_cast<char>('0' + i % 10);
        store.setStringForKey("playerRecord", record);
    });
}
BENCHMARK(BM_SetStringRecord)->Iterations(20000);

void BM_GetInteger(benchmark::State& state) {
    auto& store = freshStore(state);
    for (const auto& key : keys()) store.setIntegerForKey(key, 1);
    int64_t sum = 0;
    timeEach(state, "getIntegerForKey", [&](int64_t i) {
        sum += store.getIntegerForKey(keys()[static_cast<size_t>(i) % keys().size()], 0);
    });
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_GetInteger)->Iterations(50000);

// A flush (end of a run, a settings switch) after a handful of writes.
void BM_WritesThenFlush(benchmark::State& state) {
    auto& store = freshStore(state);
    timeEach(state, "6 writes + flush", [&](int64_t i) {
        for (int k = 0; k < 6; ++k)
            store.setIntegerForKey(keys()[static_cast<size_t>(k)], static_cast<int>(i));
        store.flush();
    });
}
BENCHMARK(BM_WritesThenFlush)->Iterations(500);

}  // namespace

int main(int argc, char** argv) {
    eng::setLogThreshold(eng::LogLevel::Warning);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    eng::KeyValueStore::instance().close();

    std::printf("\nkey-value store latency (single calls):\n");
    for (const auto& [name, p] : summary()) {
        std::printf("  %-20s median %7.1f us   p99 %7.1f us   max %8.1f us   calls over 1 ms: %zu\n",
                    name.c_str(), p.p50, p.p99, p.max, p.overOneMs);
    }
    auto it = summary().find("setIntegerForKey");
    if (it != summary().end()) {
        std::printf("setIntegerForKey p99 = %.1f us (goal < 200 us): %s\n", it->second.p99,
                    it->second.p99 < 200.0 ? "met" : "NOT met");
    }
    return 0;
}
