// The game as a player runs it: start-up to the first frame against the floor of reading the same
// asset files, then ten minutes of game time played by the autoplay (revives on, runs chained),
// headless with the null renderer. Per frame: the scheduler's updates (the world, models, actions)
// and the whole frame (updates, then the scene's visit and draw commands); the autoplay's own
// thinking is left out of both. Goals: update p99 <= 167 us, frame p99 <= 4.2 ms, no allocation per
// frame in steady state, peak RSS <= 64 MB. operator new is counted in this binary.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"
#include "engine/io/FileUtils.h"
#include "platform/headless/HeadlessPlatform.h"
#include "scenes/Autoplay.h"

#include "bench/AllocationCounter.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr long kFramesPerMinute = 3600;
constexpr long kMinutes = 10;

double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// Every file under the assets directory, read whole (the start-up reads a subset of them).
long readTree(const std::string& dir) {
    long bytes = 0;
    DIR* d = opendir(dir.c_str());
    if (!d) return 0;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = dir + "/" + name;
        if (e->d_type == DT_DIR) {
            bytes += readTree(path);
        } else {
            std::ifstream in(path, std::ios::binary);
            std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            bytes += static_cast<long>(data.size());
            benchmark::DoNotOptimize(data.data());
        }
    }
    closedir(d);
    return bytes;
}

double percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(q * double(v.size() - 1) + 0.5))];
}

// The floor first (so the game's own start-up finds no warmer cache than the floor did).
void BM_StartupFloor_ReadAssets(benchmark::State& state) {
    long bytes = 0;
    for (auto _ : state) bytes = readTree(ZW_SOURCE_ASSETS);
    state.counters["MB"] = double(bytes) / 1e6;
}
BENCHMARK(BM_StartupFloor_ReadAssets)->Unit(benchmark::kMillisecond)->Iterations(3);

// Start-up once (the engine's singletons live for the process), then the ten minutes.
void BM_AutoplayTenMinutes(benchmark::State& state) {
    char dir[] = "/tmp/zw-bench-autoplay-XXXXXX";
    if (!mkdtemp(dir)) std::abort();
    eng::setLogThreshold(eng::LogLevel::Error);
    eng::setLogSink([](eng::LogLevel, const std::string&) {});
    eng::FileUtils::instance().setAssetsRoot(ZW_SOURCE_ASSETS);
    eng::FileUtils::instance().setWritablePath(std::string(dir) + "/");
    AutoplayOptions options;
    options.seed = 1;
    options.minutes = 1e5;  // never ends by itself
    options.revive = true;
    options.out = nullptr;
    AutoplayApp app(options);
    eng::HeadlessPlatform platform;

    for (auto _ : state) {
        const Clock::time_point begin = Clock::now();
        if (!platform.launch(app)) {
            state.SkipWithError("launch failed");
            return;
        }
        platform.step(1);
        const double startup = seconds(begin, Clock::now());

        // The scheduler's updates, from the first to the last by priority.
        Clock::time_point updateStart, updateEnd;
        eng::Scheduler* scheduler = eng::Director::instance().getScheduler();
        static int first, last;
        scheduler->scheduleUpdate(&first, INT_MIN, false, [&](float) { updateStart = Clock::now(); });
        scheduler->scheduleUpdate(&last, INT_MAX, false, [&](float) { updateEnd = Clock::now(); });

        std::vector<double> update, frame;
        update.reserve(kMinutes * kFramesPerMinute);
        frame.reserve(kMinutes * kFramesPerMinute);
        long steadyAllocations = 0;
        for (long i = 0; i < kMinutes * kFramesPerMinute; ++i) {
            const long before = gAllocations.load(std::memory_order_relaxed);
            const Clock::time_point t0 = Clock::now();
            platform.step(1);
            const Clock::time_point t1 = Clock::now();
            const Autoplay* player = app.getAutoplay();
            const double think = player ? player->getLastStepSeconds() : 0.0;
            if (i >= kFramesPerMinute)
                steadyAllocations += gAllocations.load(std::memory_order_relaxed) - before;
            update.push_back(seconds(updateStart, updateEnd) * 1e6);
            frame.push_back(std::max(0.0, seconds(t0, t1) - think) * 1e6);
        }
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        state.counters["startup_ms"] = startup * 1e3;
        state.counters["update_p50_us"] = percentile(update, 0.5);
        state.counters["update_p99_us"] = percentile(update, 0.99);
        state.counters["update_max_us"] = percentile(update, 1.0);
        state.counters["frame_p50_us"] = percentile(frame, 0.5);
        state.counters["frame_p99_us"] = percentile(frame, 0.99);
        state.counters["frame_max_us"] = percentile(frame, 1.0);
        state.counters["allocs_per_frame"] =
            double(steadyAllocations) / double((kMinutes - 1) * kFramesPerMinute);
        state.counters["peak_rss_MB"] = double(usage.ru_maxrss) / 1024.0;
        scheduler->unscheduleUpdate(&first);
        scheduler->unscheduleUpdate(&last);
    }
}
BENCHMARK(BM_AutoplayTenMinutes)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
