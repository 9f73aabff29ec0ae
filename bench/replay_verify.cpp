// Replays: how fast a recorded run is verified (played again headless, without drawing, through
// verifier/ReplayVerifier.h as the server does), how big a replay is per game minute, and what
// recording costs a step once warm (allocations and time of RunRecorder's per-step work).
//
// The runs are the autoplay's (seed 3 on, revives on, six game minutes), recorded by this build's
// game binary with --record; the longest is verified over and over.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "replay/ReplayFormat.h"
#include "replay/RunRecorder.h"
#include "verifier/ReplayVerifier.h"
#include "world/GameWorld.h"

namespace {

struct Recorded {
    std::vector<std::vector<uint8_t>> files;
    std::vector<replay::Replay> replays;
    size_t longest = 0;
    bool ok = false;
};

const Recorded& recorded() {
    static Recorded r = [] {
        Recorded out;
        char data[] = "/tmp/zw-bench-replay-XXXXXX";
        char kept[] = "/tmp/zw-bench-kept-XXXXXX";
        if (!mkdtemp(data) || !mkdtemp(kept)) return out;
        const pid_t pid = fork();
        if (pid == 0) {
            // The game prints each run's summary on stdout: kept out of this program's own output,
            // which is the benchmark's report (JSON for tools/bench_table.py).
            const int devnull = open("/dev/null", O_WRONLY);
            if (devnull >= 0) dup2(devnull, 1);
            execl(ZW_GAME_BINARY, ZW_GAME_BINARY, "--headless", "--autoplay", "--revive", "--seed", "3",
                  "--minutes", "6", "--data-dir", data, "--record", kept, static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return out;
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(kept)) names.push_back(entry.path());
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            std::vector<uint8_t> bytes;
            replay::Replay replay;
            if (!replay::readReplayBytes(name, bytes).ok() ||
                !replay::decodeReplay(bytes.data(), bytes.size(), replay).ok())
                continue;
            if (out.replays.empty() || replay.outcome.steps > out.replays[out.longest].outcome.steps)
                out.longest = out.replays.size();
            out.files.push_back(std::move(bytes));
            out.replays.push_back(std::move(replay));
        }
        std::error_code ignored;
        std::filesystem::remove_all(data, ignored);
        std::filesystem::remove_all(kept, ignored);
        out.ok = !out.files.empty();
        return out;
    }();
    return r;
}

bool bootVerifier(benchmark::State& state) {
    std::string error;
    if (!replay::initVerifier(ZW_SOURCE_ASSETS, &error)) {
        state.SkipWithError(("the verifier did not start: " + error).c_str());
        return false;
    }
    return true;
}

void BM_VerifyReplay(benchmark::State& state) {
    const Recorded& r = recorded();
    if (!r.ok) {
        state.SkipWithError("no recorded run (the game binary did not play)");
        return;
    }
    if (!bootVerifier(state)) return;
    const std::vector<uint8_t>& bytes = r.files[r.longest];
    double gameSeconds = 0.0, wall = 0.0, cpu = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const std::clock_t startCpu = std::clock();
        const replay::Verification v = replay::verifyReplay(bytes.data(), bytes.size());
        cpu += double(std::clock() - startCpu) / CLOCKS_PER_SEC;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!v.ok) {
            state.SkipWithError(v.reason.c_str());
            return;
        }
        gameSeconds = v.gameSeconds;
    }
    const double n = double(state.iterations());
    state.counters["game_s"] = gameSeconds;
    state.counters["game_min_per_wall_s"] = gameSeconds / 60.0 / (wall / n);
    // The goal's figure: a three-minute run at this speed, on the wall clock and in CPU time.
    state.counters["ms_per_3_game_min"] = 180.0 / gameSeconds * (wall / n) * 1000.0;
    state.counters["cpu_ms_per_3_game_min"] = 180.0 / gameSeconds * (cpu / n) * 1000.0;
}
BENCHMARK(BM_VerifyReplay)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ReplaySize(benchmark::State& state) {
    const Recorded& r = recorded();
    if (!r.ok) {
        state.SkipWithError("no recorded run (the game binary did not play)");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(r.files.size());
    double bytes = 0.0, minutes = 0.0, inputs = 0.0;
    for (size_t i = 0; i < r.files.size(); ++i) {
        bytes += double(r.files[i].size());
        minutes += r.replays[i].outcome.steps / 3600.0;
        inputs += double(r.replays[i].inputs.size());
    }
    state.counters["runs"] = double(r.files.size());
    state.counters["bytes_per_game_min"] = bytes / minutes;
    state.counters["inputs_per_game_min"] = inputs / minutes;
    state.counters["longest_bytes"] = double(r.files[r.longest].size());
    state.counters["longest_game_s"] = r.replays[r.longest].outcome.steps / 60.0;
}
BENCHMARK(BM_ReplaySize)->Iterations(1);

// The recorder's work per step, as a run gives it: the inputs stamped for the step and the track.
void BM_RecordingPerStep(benchmark::State& state) {
    const Recorded& r = recorded();
    if (!r.ok) {
        state.SkipWithError("no recorded run (the game binary did not play)");
        return;
    }
    if (!bootVerifier(state)) return;
    const replay::Replay& run = r.replays[r.longest];
    replay::RunRecorder& recorder = replay::RunRecorder::instance();
    GameWorld& world = *GameWorld::instance();
    auto playRun = [&] {
        recorder.runStarted(run.setup);
        size_t next = 0;
        for (uint32_t step = 1; step <= run.outcome.steps; ++step) {
            while (next < run.inputs.size() && run.inputs[next].step <= step)
                recorder.runInput(run.inputs[next++]);
            recorder.runStepped(step, world);
        }
    };
    playRun();  // warm: the lists grow to a run's size once
    long allocations = 0, steps = 0;
    double wall = 0.0;
    for (auto _ : state) {
        const long before = gAllocations.load();
        const auto start = std::chrono::steady_clock::now();
        playRun();
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        allocations += gAllocations.load() - before;
        steps += run.outcome.steps;
    }
    state.counters["allocs_per_step"] = double(allocations) / double(steps);
    state.counters["ns_per_step"] = wall / double(steps) * 1e9;
}
BENCHMARK(BM_RecordingPerStep)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
