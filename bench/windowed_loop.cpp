// The game's own windowed loop (zigwalk's runDesktop) under SDL's offscreen video driver, run as a
// separate process (the zigwalk binary of this build) so every figure is its own:
//   - fast-forward: a 3-minute autoplay with --fast-forward (fixed steps, each frame finished by
//     the GL driver): the resident memory after the first frame (what the GL driver holds once it
//     has drawn, with the game's own start-up), the peak, and the growth after the first minute.
//     Goal: peak <= 64 MB + the first frame's RSS, and flat after minute 1.
//   - paced: the same autoplay without fast-forward: frames per wall second once started
//     (the loop sleeps to its 1/60 s interval; the offscreen driver never waits for vsync).
//   - whole-process start-up: from fork to exit of the binary drawing one autoplay frame (640 x 960),
//     headless and GL, and of `--help` (loading the binary's libraries and nothing else); seven
//     rounds with the three interleaved, medians. make bench sets them against the floors
//     bench_autoplay_run measures (reading and decoding the start-up's files; for GL plus making
//     the window, the context and the renderer's programs).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <ftw.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Run {
    bool ok = false;
    std::string error;
    std::string stderrText;
    double wallSeconds = 0;
    double peakRssMB = 0;
};

// zigwalk ARGS with a scratch data directory, the offscreen video and dummy audio drivers.
Run runGame(std::vector<std::string> args) {
    Run run;
    char dir[] = "/tmp/zw-bench-window-XXXXXX";
    if (!mkdtemp(dir)) {
        run.error = "cannot create a scratch directory";
        return run;
    }
    args.insert(args.begin(), {ZW_GAME_BINARY, "--data-dir", dir});
    int fds[2];
    if (pipe(fds) != 0) {
        run.error = "pipe failed";
        return run;
    }
    const Clock::time_point begin = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 2);
        const int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0) dup2(devnull, 1);
        close(fds[0]);
        close(fds[1]);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        run.error = "fork failed";
        return run;
    }
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) run.stderrText.append(buffer, size_t(n));
    close(fds[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.wallSeconds = std::chrono::duration<double>(Clock::now() - begin).count();
    run.peakRssMB = double(usage.ru_maxrss) / 1024.0;
    nftw(
        dir, [](const char* path, const struct stat*, int, FTW*) { return remove(path); }, 16,
        FTW_DEPTH | FTW_PHYS);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        run.error = "zigwalk ended with status " + std::to_string(status) + " (no GL context?)";
        return run;
    }
    run.ok = true;
    return run;
}

// "rss: first frame: N kB" -> -2, "rss: minute M: N kB" -> M, in order, as MB.
std::vector<std::pair<int, double>> rssLines(const std::string& text) {
    std::vector<std::pair<int, double>> out;
    size_t at = 0;
    while ((at = text.find("rss: ", at)) != std::string::npos) {
        const char* line = text.c_str() + at;
        long kb = 0;
        int minute = 0;
        if (std::sscanf(line, "rss: first frame: %ld kB", &kb) == 1)
            out.emplace_back(-2, double(kb) / 1024.0);
        else if (std::sscanf(line, "rss: minute %d: %ld kB", &minute, &kb) == 2)
            out.emplace_back(minute, double(kb) / 1024.0);
        at += 5;
    }
    return out;
}

void BM_WindowedAutoplayFastForward3Min(benchmark::State& state) {
    for (auto _ : state) {
        Run run =
            runGame({"--autoplay", "--seed", "1", "--revive", "--minutes", "3", "--rss", "--fast-forward"});
        if (!run.ok) {
            state.SkipWithError(run.error.c_str());
            return;
        }
        double first = -1, minute1 = -1, minute3 = -1;
        for (auto [minute, mb] : rssLines(run.stderrText)) {
            if (minute == -2) first = mb;
            if (minute == 1) minute1 = mb;
            if (minute == 3) minute3 = mb;
        }
        if (first < 0 || minute1 < 0 || minute3 < 0) {
            state.SkipWithError("zigwalk printed no rss lines");
            return;
        }
        state.SetIterationTime(run.wallSeconds);
        state.counters["first_frame_rss_MB"] = first;
        state.counters["peak_rss_MB"] = run.peakRssMB;
        state.counters["peak_over_first_frame_MB"] = run.peakRssMB - first;
        state.counters["growth_minute1_to_3_MB"] = minute3 - minute1;
        state.counters["wall_s"] = run.wallSeconds;
        state.counters["fps"] = 3.0 * 3600.0 / run.wallSeconds;
    }
}
BENCHMARK(BM_WindowedAutoplayFastForward3Min)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_WindowedAutoplayPaced(benchmark::State& state) {
    constexpr long kFrames = 300;
    for (auto _ : state) {
        // A one-frame run first: its wall time is the start-up and teardown to take off.
        Run once = runGame({"--autoplay", "--seed", "1", "--frames", "1"});
        Run run = runGame({"--autoplay", "--seed", "1", "--frames", std::to_string(kFrames)});
        if (!once.ok || !run.ok) {
            state.SkipWithError((once.ok ? run.error : once.error).c_str());
            return;
        }
        const double playing = run.wallSeconds - once.wallSeconds;
        state.SetIterationTime(run.wallSeconds);
        state.counters["fps"] = playing > 0 ? double(kFrames - 1) / playing : 0.0;
        state.counters["peak_rss_MB"] = run.peakRssMB;
    }
}
BENCHMARK(BM_WindowedAutoplayPaced)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
}

void BM_ProcessStartup(benchmark::State& state) {
    constexpr int kRounds = 7;
    const struct {
        const char* name;
        std::vector<std::string> args;
    } kinds[] = {
        {"help", {"--help"}},
        {"headless", {"--autoplay", "--headless", "--seed", "1", "--frames", "1", "--window", "640x960"}},
        {"gl", {"--autoplay", "--seed", "1", "--frames", "1", "--window", "640x960", "--fast-forward"}}};
    for (auto _ : state) {
        std::vector<double> ms[3];
        for (int round = 0; round < kRounds; ++round) {
            for (int k = 0; k < 3; ++k) {
                Run run = runGame(kinds[k].args);
                if (!run.ok) {
                    state.SkipWithError((std::string(kinds[k].name) + ": " + run.error).c_str());
                    return;
                }
                ms[k].push_back(run.wallSeconds * 1e3);
            }
        }
        state.SetIterationTime(median(ms[1]) / 1e3);
        for (int k = 0; k < 3; ++k) {
            state.counters[std::string(kinds[k].name) + "_ms"] = median(ms[k]);
            state.counters[std::string(kinds[k].name) + "_min_ms"] =
                *std::min_element(ms[k].begin(), ms[k].end());
        }
    }
}
BENCHMARK(BM_ProcessStartup)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
