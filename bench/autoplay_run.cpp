// The game as a player runs it, with the autoplay (autoplay/Autoplay through the real screens, seed 1,
// revives on, runs chained):
//   - the start-up floor: reading and decoding the asset files the start-up opens (pictures decoded
//     to RGBA pixels, sprite sheets and particle files parsed as property lists, scene files and
//     catalogues parsed as JSON, maps parsed, fonts opened), and nothing else;
//   - headless: start-up to the end of the first frame, then ten game minutes with the null renderer;
//   - offscreen GL: the same with the desktop backend (SDL's offscreen video driver, EGL + Mesa's
//     software rasteriser) in a 640 x 960 pixel frame, each frame finished on the GPU side
//     (glFinish) and presented. Software rasterising is slow, so this one plays a shorter stretch
//     (kOffscreenMinutes, or $ZW_BENCH_OFFSCREEN_MINUTES); its counters say how long.
// Per frame: the scheduler's updates (the world, models, actions) and the whole frame (updates, then
// the scene's visit and draw commands, for GL also the rasterising and the present); the autoplay's own
// thinking is left out of both. Goals: update p99 <= 167 us, frame p99 <= 4.2 ms, start-up <= 1.5 x the
// floor, no allocation per frame in steady state, peak RSS <= 64 MB. operator new is counted in this
// binary (for GL that includes the driver's C++ parts).
//
// Every run happens in a child process of its own, so each start-up finds fresh singletons and each
// peak RSS is its own. Before anything is measured, one unmeasured start-up of each kind names the
// files it opens (inotify on the assets tree) and warms the page cache for the floor and the runs alike.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <epoxy/gl.h>
#include <ftw.h>
#include <rapidjson/document.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "autoplay/Autoplay.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"
#include "engine/core/View.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Plist.h"
#include "mapgen/MapLevelData.h"
#include "platform/desktop/DesktopBackends.h"
#include "platform/desktop/DesktopView.h"
#include "platform/desktop/GLRenderer.h"
#include "platform/headless/HeadlessPlatform.h"
#include "world/GameWorld.h"

#include "bench/AllocationCounter.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr long kFramesPerMinute = 3600;
constexpr double kHeadlessMinutes = 10;
// 10 game minutes of llvmpipe frames take several wall minutes on a loaded machine.
constexpr double kOffscreenMinutes = 2;
// The headless platform's default frame: the 320 x 480 design at two pixels a point, as on a phone.
constexpr int kFrameWidth = 640, kFrameHeight = 960;

double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The process's resident memory now, in MB (0 when /proc cannot tell).
double residentMB() {
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0.0;
    long pages = 0, resident = 0;
    const bool read = std::fscanf(f, "%ld %ld", &pages, &resident) == 2;
    std::fclose(f);
    return read ? double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0.0;
}

double percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(q * double(v.size() - 1) + 0.5))];
}

std::string extensionOf(const std::string& path) {
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string ext = path.substr(dot + 1);
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// --- child processes: the work runs in a fork and reports "key value" lines through a pipe.

struct ChildResult {
    bool ok = false;
    std::string error;                      // why it did not report (crash, skip reason)
    std::map<std::string, double> figures;  // "key value" lines
    std::vector<std::string> files;         // "file PATH" lines
};

ChildResult runInChild(const std::function<void(FILE* out)>& work) {
    ChildResult result;
    int fds[2];
    if (pipe(fds) != 0) {
        result.error = "pipe failed";
        return result;
    }
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        result.error = "fork failed";
        return result;
    }
    if (pid == 0) {
        close(fds[0]);
        FILE* out = fdopen(fds[1], "w");
        if (out) {
            work(out);
            std::fflush(out);
        }
        // No teardown: the process ends here, GL context, singletons and all.
        _exit(0);
    }
    close(fds[1]);
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) text.append(buffer, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        const size_t space = line.find(' ');
        if (space == std::string::npos) continue;
        const std::string key = line.substr(0, space), value = line.substr(space + 1);
        if (key == "file")
            result.files.push_back(value);
        else if (key == "error")
            result.error = value;
        else
            result.figures[key] = std::strtod(value.c_str(), nullptr);
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        result.error = "the run ended abnormally (status " + std::to_string(status) + ")";
        return result;
    }
    result.ok = result.error.empty() && result.figures.count("done") != 0;
    if (!result.ok && result.error.empty()) result.error = "the run reported nothing";
    return result;
}

// --- which asset files a start-up opens.

class OpenWatch {
public:
    explicit OpenWatch(const std::string& root) : mFd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (mFd >= 0) watchTree(root);
    }
    ~OpenWatch() {
        if (mFd >= 0) close(mFd);
    }
    // Regular files opened since the watch began.
    std::set<std::string> drain() {
        std::set<std::string> files;
        if (mFd < 0) return files;
        alignas(inotify_event) char buffer[64 * 1024];
        ssize_t n;
        while ((n = read(mFd, buffer, sizeof buffer)) > 0) {
            for (char* p = buffer; p < buffer + n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(p);
                p += sizeof(inotify_event) + e->len;
                if ((e->mask & IN_ISDIR) || e->len == 0) continue;
                auto dir = mDirs.find(e->wd);
                if (dir != mDirs.end()) files.insert(dir->second + "/" + e->name);
            }
        }
        return files;
    }

private:
    void watchTree(const std::string& dir) {
        const int wd = inotify_add_watch(mFd, dir.c_str(), IN_OPEN);
        if (wd >= 0) mDirs[wd] = dir;
        DIR* d = opendir(dir.c_str());
        if (!d) return;
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != ".." && e->d_type == DT_DIR) watchTree(dir + "/" + name);
        }
        closedir(d);
    }

    int mFd;
    std::map<int, std::string> mDirs;
};

// --- the floor: read and decode, file by file, the way the start-up's loaders would.

long readAndDecode(const std::string& path, std::string& error) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = "cannot read " + path;
        return 0;
    }
    std::string data;
    char buffer[64 * 1024];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) data.append(buffer, n);
    std::fclose(f);
    const std::string ext = extensionOf(path);
    if (ext == "png" || ext == "jpg" || ext == "jpeg") {
        SDL_Surface* s = IMG_Load_RW(SDL_RWFromConstMem(data.data(), int(data.size())), 1);
        SDL_Surface* rgba = s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
        if (!rgba) error = "cannot decode " + path;
        benchmark::DoNotOptimize(rgba ? rgba->pixels : nullptr);
        SDL_FreeSurface(rgba);
        SDL_FreeSurface(s);
    } else if (ext == "plist") {
        eng::PlistValue value;
        std::string why;
        if (!eng::parsePlist(data, value, why)) error = "cannot parse " + path + ": " + why;
    } else if (ext == "json" || ext == "csb") {
        rapidjson::Document doc;
        doc.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseNanAndInfFlag>(data.data(), data.size());
        if (doc.HasParseError()) error = "cannot parse " + path;
    } else if (ext == "dat") {
        MapLevelData* map = MapLevelData::create();
        map->parse(data);
        benchmark::DoNotOptimize(map->getLineData().size());
        eng::AutoreleasePool::instance().clear();
    } else if (ext == "ttf") {
        if (TTF_WasInit() || TTF_Init() == 0) {
            TTF_Font* font = TTF_OpenFontRW(SDL_RWFromConstMem(data.data(), int(data.size())), 1, 24);
            if (!font) error = "cannot open font " + path;
            TTF_CloseFont(font);
        }
    }
    // Anything else (sounds, text) is read only: its loader decodes it later, when it is played.
    benchmark::DoNotOptimize(data.data());
    return long(data.size());
}

// --- the autoplay runs.

// The GL renderer, noting when each frame's drawing begins and ends: the first frame is reported
// in its parts (the scene built and its updates, the draw commands, the rasteriser and present).
class TimedGLRenderer : public eng::GLRenderer {
public:
    void beginFrame(const eng::Size& framePixels, const eng::Size& design) override {
        began = Clock::now();
        eng::GLRenderer::beginFrame(framePixels, design);
    }
    void endFrame() override {
        eng::GLRenderer::endFrame();
        ended = Clock::now();
    }
    Clock::time_point began, ended;
};

enum class Mode { Headless, Offscreen };

struct RunPlan {
    Mode mode = Mode::Headless;
    double minutes = 0;     // game minutes to play after the first frame; 0: start-up only
    bool discover = false;  // report the asset files the start-up opened
    std::string dataDir;    // the player's files (a scratch directory)
};

// A scratch directory for a run's player files, removed with its content afterwards.
class ScratchDir {
public:
    ScratchDir() {
        char dir[] = "/tmp/zw-bench-autoplay-XXXXXX";
        if (mkdtemp(dir)) mPath = dir;
    }
    ~ScratchDir() {
        if (mPath.empty()) return;
        nftw(
            mPath.c_str(), [](const char* path, const struct stat*, int, FTW*) { return remove(path); }, 16,
            FTW_DEPTH | FTW_PHYS);
    }
    const std::string& path() const { return mPath; }

private:
    std::string mPath;
};

void silenceAndPointAtAssets(const std::string& dataDir) {
    eng::setLogThreshold(eng::LogLevel::Error);
    eng::setLogSink([](eng::LogLevel, const std::string&) {});
    eng::FileUtils::instance().setAssetsRoot(ZW_SOURCE_ASSETS);
    eng::FileUtils::instance().setWritablePath(dataDir + "/");
}

void play(const RunPlan& plan, FILE* out) {
    if (plan.dataDir.empty()) {
        std::fprintf(out, "error cannot create a scratch directory in /tmp\n");
        return;
    }
    silenceAndPointAtAssets(plan.dataDir);
    // No sound card and no display are needed (a driver set by the caller wins).
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    AutoplayOptions options;
    options.seed = 1;
    options.minutes = 1e5;  // never ends by itself
    options.revive = true;
    options.out = nullptr;
    AutoplayApp app(options);
    std::unique_ptr<OpenWatch> watch;
    if (plan.discover) watch = std::make_unique<OpenWatch>(ZW_SOURCE_ASSETS);

    // Start-up: for GL from SDL's start to the first frame finished and presented.
    std::unique_ptr<eng::HeadlessPlatform> headless;
    eng::DesktopView* view = nullptr;
    static TimedGLRenderer renderer;  // lives until the child's _exit
    double contextRssMB = 0;
    const Clock::time_point begin = Clock::now();
    std::function<void()> finishFrame = [] {};
    if (plan.mode == Mode::Headless) {
        headless =
            std::make_unique<eng::HeadlessPlatform>(eng::Size(float(kFrameWidth), float(kFrameHeight)));
        if (!headless->launch(app)) {
            std::fprintf(out, "error launch failed\n");
            return;
        }
        headless->step(1);
    } else {
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            const char* driver = std::getenv("SDL_VIDEODRIVER");
            std::fprintf(out, "error SDL video init failed (driver %s): %s\n", driver ? driver : "default",
                         SDL_GetError());
            return;
        }
        const eng::SurfaceAttributes attrs = app.surfaceAttributes();
        eng::View::setSurfaceAttributes(attrs);
        view = eng::DesktopView::create("bench: autoplay", kFrameWidth, kFrameHeight, attrs, false);
        if (!view) {
            std::fprintf(out, "error no GL ES 2 context under SDL's offscreen video driver\n");
            return;
        }
        eng::Director::instance().setView(view);
        eng::installDesktopBackends();
        if (!renderer.init()) {
            std::fprintf(out, "error the GL context cannot build the renderer's programs\n");
            return;
        }
        eng::Director::instance().setRenderer(&renderer);
        std::fprintf(out, "context_ms %.6f\n", seconds(begin, Clock::now()) * 1e3);
        // What the process holds before the game starts: SDL, the GL driver (Mesa, LLVM) and the
        // renderer's programs. The game's own memory is what the run's peak adds to it.
        contextRssMB = residentMB();
        std::fprintf(out, "context_rss_MB %.3f\n", contextRssMB);
        if (!app.applicationDidFinishLaunching()) {
            std::fprintf(out, "error launch failed\n");
            return;
        }
        std::fprintf(out, "launched_ms %.6f\n", seconds(begin, Clock::now()) * 1e3);
        finishFrame = [view] {
            glFinish();  // the frame rasterised, not only queued
            view->present();
        };
        const Clock::time_point frameStart = Clock::now();
        eng::Application::stepFrame(1.f / 60.f);
        finishFrame();
        std::fprintf(out, "first_update_ms %.6f\n", seconds(frameStart, renderer.began) * 1e3);
        std::fprintf(out, "first_draw_ms %.6f\n", seconds(renderer.began, renderer.ended) * 1e3);
        std::fprintf(out, "first_finish_ms %.6f\n", seconds(renderer.ended, Clock::now()) * 1e3);
    }
    const double startup = seconds(begin, Clock::now());
    std::fprintf(out, "startup_ms %.6f\n", startup * 1e3);
    if (watch)
        for (const std::string& file : watch->drain()) std::fprintf(out, "file %s\n", file.c_str());

    // The scheduler's updates, from the first to the last by priority.
    // Also in the main thread's CPU time, which a loaded machine does not inflate by preempting us.
    Clock::time_point updateStart, updateEnd;
    double updateCpuStart = 0, updateCpuEnd = 0;
    eng::Scheduler* scheduler = eng::Director::instance().getScheduler();
    static int first, last;
    scheduler->scheduleUpdate(&first, INT_MIN, false, [&](float) {
        updateStart = Clock::now();
        updateCpuStart = threadCpuSeconds();
    });
    scheduler->scheduleUpdate(&last, INT_MAX, false, [&](float) {
        updateEnd = Clock::now();
        updateCpuEnd = threadCpuSeconds();
    });

    // Every stretch the world generates while playing (the first one included), in microseconds.
    std::vector<double> stretches;
    Clock::time_point stretchStart;
    GameWorld::setStretchListener([&](bool begin, int) {
        if (begin)
            stretchStart = Clock::now();
        else
            stretches.push_back(seconds(stretchStart, Clock::now()) * 1e6);
    });

    const long frames = long(plan.minutes * double(kFramesPerMinute));
    std::vector<double> update, updateCpu, frame;
    update.reserve(size_t(frames));
    updateCpu.reserve(size_t(frames));
    frame.reserve(size_t(frames));
    long steadyAllocations = 0, steadyFrames = 0, allocatingFrames = 0;
    const bool traceAllocations = std::getenv("ZW_TRACE_ALLOC") != nullptr;
    const Clock::time_point playStart = Clock::now();
    for (long i = 0; i < frames; ++i) {
        if (view) {
            // The window system's events, as the desktop loop pumps them (outside the frame's cost).
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
            }
        }
        // ZW_TRACE_ALLOC=1 prints the backtrace of each allocation of the measured frames.
        gTraceAlloc = traceAllocations && i >= kFramesPerMinute;
        const long before = gAllocations.load(std::memory_order_relaxed);
        const Clock::time_point t0 = Clock::now();
        if (headless)
            headless->step(1);
        else
            eng::Application::stepFrame(1.f / 60.f);
        finishFrame();
        gTraceAlloc = false;
        const Clock::time_point t1 = Clock::now();
        const Autoplay* player = app.getAutoplay();
        const double think = player ? player->getLastStepSeconds() : 0.0;
        if (i >= kFramesPerMinute) {
            const long made = gAllocations.load(std::memory_order_relaxed) - before;
            steadyAllocations += made;
            allocatingFrames += made > 0;
            ++steadyFrames;
        }
        update.push_back(seconds(updateStart, updateEnd) * 1e6);
        updateCpu.push_back((updateCpuEnd - updateCpuStart) * 1e6);
        frame.push_back(std::max(0.0, seconds(t0, t1) - think) * 1e6);
    }
    if (frames > 0) {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::fprintf(out, "game_minutes %.3f\n", double(frames) / double(kFramesPerMinute));
        std::fprintf(out, "wall_s %.3f\n", seconds(playStart, Clock::now()));
        for (auto [name, q] : {std::pair<const char*, double>{"p50", 0.5}, {"p99", 0.99}, {"max", 1.0}}) {
            std::fprintf(out, "update_%s_us %.3f\n", name, percentile(update, q));
            std::fprintf(out, "update_cpu_%s_us %.3f\n", name, percentile(updateCpu, q));
            std::fprintf(out, "frame_%s_us %.3f\n", name, percentile(frame, q));
        }
        // Steady state: after the first game minute (all of it when the run is shorter).
        std::fprintf(out, "allocs_per_frame %.4f\n",
                     steadyFrames ? double(steadyAllocations) / double(steadyFrames) : -1.0);
        // Which share of those frames allocated at all: the game allocates at events (a stretch
        // generated, a line drawn, a star taken), and an ordinary frame should allocate nothing.
        std::fprintf(out, "allocating_frames_pct %.4f\n",
                     steadyFrames ? 100.0 * double(allocatingFrames) / double(steadyFrames) : -1.0);
        std::fprintf(out, "peak_rss_MB %.3f\n", double(usage.ru_maxrss) / 1024.0);
        if (contextRssMB > 0)
            std::fprintf(out, "peak_over_context_MB %.3f\n", double(usage.ru_maxrss) / 1024.0 - contextRssMB);
        if (view) std::fprintf(out, "draw_calls_last_frame %u\n", renderer.getLastFrameDrawCalls());
        std::fprintf(out, "stretches %zu\n", stretches.size());
        if (!stretches.empty()) {
            std::fprintf(out, "stretch_first_us %.3f\n", stretches.front());
            for (auto [name, q] : {std::pair<const char*, double>{"p50", 0.5}, {"p99", 0.99}, {"max", 1.0}})
                std::fprintf(out, "stretch_%s_us %.3f\n", name, percentile(stretches, q));
        }
    }
    std::fprintf(out, "done 1\n");
}

double offscreenMinutes() {
    if (const char* m = std::getenv("ZW_BENCH_OFFSCREEN_MINUTES")) {
        const double v = std::strtod(m, nullptr);
        if (v > 0 && v <= 600) return v;
    }
    return kOffscreenMinutes;
}

// The files the two start-ups open, found by one unmeasured start-up of each (once per process).
struct StartupFiles {
    std::vector<std::string> files;  // both start-ups' files
    size_t headless = 0, offscreen = 0;
    std::string note;  // what could not be discovered
};
const StartupFiles& startupFiles() {
    static const StartupFiles found = [] {
        StartupFiles s;
        std::set<std::string> all;
        for (Mode mode : {Mode::Headless, Mode::Offscreen}) {
            ScratchDir data;
            RunPlan plan;
            plan.mode = mode;
            plan.discover = true;
            plan.dataDir = data.path();
            ChildResult r = runInChild([&](FILE* out) { play(plan, out); });
            if (!r.ok)
                s.note += std::string(mode == Mode::Headless ? "headless" : "offscreen") +
                          " start-up: " + r.error + "; ";
            (mode == Mode::Headless ? s.headless : s.offscreen) = r.files.size();
            all.insert(r.files.begin(), r.files.end());
        }
        s.files.assign(all.begin(), all.end());
        return s;
    }();
    return found;
}

void setCounters(benchmark::State& state, const ChildResult& r) {
    for (const auto& [key, value] : r.figures)
        if (key != "done") state.counters[key] = value;
}

// The floor first (after the discovery runs every measured step finds the same warm page cache).
void BM_StartupFloor_ReadDecodeAssets(benchmark::State& state) {
    const StartupFiles& startup = startupFiles();
    if (startup.files.empty()) {
        state.SkipWithError(("no start-up opened an asset file: " + startup.note).c_str());
        return;
    }
    ChildResult last;
    for (auto _ : state) {
        last = runInChild([&](FILE* out) {
            long bytes = 0;
            std::string error;
            const Clock::time_point begin = Clock::now();
            for (const std::string& file : startup.files) bytes += readAndDecode(file, error);
            std::fprintf(out, "seconds %.9f\n", seconds(begin, Clock::now()));
            std::fprintf(out, "MB %.6f\n", double(bytes) / 1e6);
            if (!error.empty()) std::fprintf(out, "error %s\n", error.c_str());
            std::fprintf(out, "done 1\n");
        });
        if (!last.ok) {
            state.SkipWithError(last.error.c_str());
            return;
        }
        state.SetIterationTime(last.figures["seconds"]);
    }
    state.counters["MB"] = last.figures["MB"];
    state.counters["files"] = double(startup.files.size());
    state.counters["files_opened_headless"] = double(startup.headless);
    state.counters["files_opened_offscreen"] = double(startup.offscreen);
    std::map<std::string, int> kinds;
    for (const std::string& file : startup.files) ++kinds[extensionOf(file)];
    for (const auto& [ext, count] : kinds) state.counters["files_" + (ext.empty() ? "other" : ext)] = count;
}
BENCHMARK(BM_StartupFloor_ReadDecodeAssets)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// One autoplay run in a child process, its figures as the benchmark's counters.
void runAutoplay(benchmark::State& state, Mode mode, double minutes) {
    startupFiles();  // the warm-up, if the floor did not run
    RunPlan plan;
    plan.mode = mode;
    plan.minutes = minutes;
    for (auto _ : state) {
        ScratchDir data;
        plan.dataDir = data.path();
        ChildResult r = runInChild([&](FILE* out) { play(plan, out); });
        if (!r.ok) {
            state.SkipWithError(r.error.c_str());
            return;
        }
        setCounters(state, r);
    }
}

void BM_AutoplayHeadless(benchmark::State& state) {
    runAutoplay(state, Mode::Headless, kHeadlessMinutes);
}
BENCHMARK(BM_AutoplayHeadless)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_AutoplayOffscreenGL(benchmark::State& state) {
    runAutoplay(state, Mode::Offscreen, offscreenMinutes());
}
BENCHMARK(BM_AutoplayOffscreenGL)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
