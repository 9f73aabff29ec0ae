// The zigwalk executable: parses the command line, points the engine at the assets and the user
// data directory, and runs the game in a window or headless.
//
// Besides playing, the executable has tool modes (a scene preview, content checks, ...). A mode is
// one flag in kModes below and one function `int (const Options&, const std::string& value)`;
// only one mode runs per invocation. Exit codes: 0 success, 1 failure while running, 2 bad
// command line or missing assets.
//
// Built with ZW_NO_WINDOW (the wasm module run under node, zigwalk-node.js: docs/web.md) the
// executable has no desktop platform: every mode runs headless, as if --headless were given.
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "autoplay/Autoplay.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Scheduler.h"
#include "engine/events/EventDispatcher.h"
#include "engine/io/DataDirLock.h"
#include "engine/io/FileUtils.h"
#include "engine/io/KeyValueStore.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture.h"
#include "engine/scenefile/SceneTools.h"
#include "engine/services/HttpClient.h"
#include "mapgen/MapChecker.h"
#ifndef ZW_NO_WINDOW
#include "platform/desktop/DesktopPlatform.h"
#endif
#include "platform/headless/HeadlessPlatform.h"
#include "progression/ContentChecker.h"
#include "progression/GameConfig.h"
#include "replay/ReplayFormat.h"
#include "replay/ReplaySession.h"
#include "replay/RunRecorder.h"
#include "scenes/MenuScreens.h"
#include "scenes/QuickRunScene.h"
#include "services/ServiceDemo.h"
#include "verifier/ReplayVerifier.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

struct Options {
    bool headless = false;
    long frames = -1;  // < 0: until the game ends (or the window closes)
    std::string dataDir;
    std::string assetsDir;
    int windowWidth = 0;  // 0: the platform's default
    int windowHeight = 0;
    std::string screenshot;          // windowed: save the last of --frames frames here
    bool demo = false;               // windowed: the renderer demo instead of the game
    std::string animation;           // --preview: the animation to play
    std::vector<std::string> files;  // arguments after a mode's value (--lint-scene FILE...)
    AutoplayOptions autoplay;        // --autoplay: --seed, --minutes, --planet, --dog, --revive
    bool rss = false;                // print the resident memory every game minute
    bool verbose = false;            // every log line (debug and info too), not only warnings and errors
    bool fastForward = false;        // windowed: fixed steps, no pacing, every frame finished
    bool window = false;             // --window given (with or without a size)
    long expectDistance = -1;        // --verify: the distance the run must end at
    std::string recordDir;           // keep every run's replay here
    std::string server;              // --server: the online server for this process
    bool serverGiven = false;
};

// --- modes -----------------------------------------------------------------------------------

// Sanitizer builds tear everything down, so that leak checks see the whole process; other builds
// leave a windowed run's GL context, window and the libraries' static state to the process's end.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kEndWithoutTeardown = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
constexpr bool kEndWithoutTeardown = false;
#else
constexpr bool kEndWithoutTeardown = true;
#endif
#else
constexpr bool kEndWithoutTeardown = true;
#endif

int runGame(const Options& options);

struct Mode {
    const char* flag;
    const char* valueName;  // nullptr when the flag takes no value
    const char* help;
    int (*run)(const Options& options, const std::string& value);
};

int runQuickRun(const Options& options, const std::string& value);
int runQuickRunEffect(const Options& options, const std::string& value);
int runAutoplay(const Options& options, const std::string& value);
int runPreview(const Options& options, const std::string& file);
int runLintScene(const Options& options, const std::string& file);
int runCheckMaps(const Options& options, const std::string& value);
int runCheckContent(const Options& options, const std::string& value);
int runPreviewMap(const Options& options, const std::string& value);
int runOpenScreen(const Options& options, const std::string& value);
int runServiceDemo(const Options& options, const std::string& value);
int runReplay(const Options& options, const std::string& file);
int runVerify(const Options& options, const std::string& file);

// Tool modes. Add a row and a function; the usage text and parsing follow.
const std::vector<Mode> kModes = {
    // A development screen for the world's rules (item effects on keys 1-6, free revives).
    {"--quick-run", nullptr, "play a run on a plain development screen (P pauses, 1-6 give effects)",
     runQuickRun},
    {"--quick-run-effect", "TYPE", "the same with item effect TYPE (1-6), capsule button pressed after 1 s",
     runQuickRunEffect},
    {"--autoplay", nullptr,
     "play runs by itself through the screens, one JSON line per run (--seed --minutes --planet --dog "
     "--revive --effect)",
     runAutoplay},
    {"--preview", "FILE.csb", "show a scene file (with --animation, --frames N --screenshot out.png)",
     runPreview},
    {"--lint-scene", "FILE...", "check scene files; exit 1 on any fault", runLintScene},
    {"--check-maps", nullptr, "check level.json and every map file it needs, then exit", runCheckMaps},
    {"--check-content", nullptr,
     "check every catalogue (members, types, ranges, references between them) and the maps; exit 1 on any "
     "fault",
     runCheckContent},
    {"--preview-map", "ID OUT.png", "draw map ID (ladder, lines, enemies, items) into a PNG", runPreviewMap},
    {"--open-screen", "NAME[:ID]",
     "the game with a menu screen open over the main screen (see scenes/MenuScreens.h)", runOpenScreen},
    {"--service-demo", "NAME",
     "the game, calling store|video|leaderboard|rate|update|share 2.5 s after launch", runServiceDemo},
    {"--replay", "FILE",
     "play a recorded run again headless as fast as it goes and print its JSON line (with --window: shown "
     "at normal speed)",
     runReplay},
    {"--verify", "FILE", "play a recorded run again headless; exit 0 only when it ends at --expect-distance",
     runVerify},
};

// --- general flags ---------------------------------------------------------------------------

struct Flag {
    const char* name;
    const char* valueName;
    const char* help;
    // false when the value is malformed
    bool (*apply)(Options& options, const char* value);
};

bool parseLong(const char* text, long& out) {
    if (!text || !*text) return false;
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text, &end, 10);
    if (errno || *end) return false;
    out = v;
    return true;
}

bool parseWindow(const char* text, int& w, int& h) {
    unsigned long a = 0, b = 0;
    char sep = 0;
    char rest = 0;
    if (std::sscanf(text, "%lu%c%lu%c", &a, &sep, &b, &rest) != 3 || (sep != 'x' && sep != 'X')) return false;
    if (a < 1 || b < 1 || a > 16384 || b > 16384) return false;
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}

const Flag kFlags[] = {
    {"--headless", nullptr, "run without a window (null renderer, scripted input)",
     [](Options& o, const char*) { return o.headless = true; }},
    {"--frames", "N", "run N frames, then exit 0",
     [](Options& o, const char* v) { return parseLong(v, o.frames) && o.frames >= 0; }},
    {"--data-dir", "DIR", "where saves live (default $ZIGWALK_DATA_DIR, else $XDG_DATA_HOME/zigwalk)",
     [](Options& o, const char* v) { return *(o.dataDir = v).c_str() != '\0'; }},
    {"--assets", "DIR", "the assets directory (default: ./assets next to the binary, else the source tree's)",
     [](Options& o, const char* v) { return *(o.assetsDir = v).c_str() != '\0'; }},
    {"--screenshot", "FILE", "render --frames N frames (default 1, offscreen works) and save the last as PNG",
     [](Options& o, const char* v) { return *(o.screenshot = v).c_str() != '\0'; }},
    {"--demo", nullptr, "show the renderer demo scene instead of the game",
     [](Options& o, const char*) { return o.demo = true; }},
    {"--animation", "NAME", "the timeline animation --preview plays (looping)",
     [](Options& o, const char* v) { return !(o.animation = v ? v : "").empty(); }},
    {"--seed", "N", "autoplay: the first run's random seed (each further run takes the next)",
     [](Options& o, const char* v) {
         long n = 0;
         return parseLong(v, n) && n >= 0 && (o.autoplay.seed = static_cast<unsigned long>(n), true);
     }},
    {"--minutes", "M", "autoplay: play M minutes of game time, run after run (default: one run)",
     [](Options& o, const char* v) {
         char* end = nullptr;
         o.autoplay.minutes = v ? std::strtod(v, &end) : 0.0;
         return v && *v && end && !*end && o.autoplay.minutes > 0.0 && o.autoplay.minutes < 1e6;
     }},
    {"--runs", "N", "autoplay: stop after N runs (with --minutes, at whichever comes first)",
     [](Options& o, const char* v) {
         long n = 0;
         return parseLong(v, n) && n >= 1 && n <= 1000000 && (o.autoplay.runs = int(n), true);
     }},
    {"--planet", "P", "autoplay: play on planet P",
     [](Options& o, const char* v) {
         long n = 0;
         return parseLong(v, n) && n >= 1 && n <= 99 && (o.autoplay.planet = int(n), true);
     }},
    {"--dog", "D", "autoplay: play with dog D",
     [](Options& o, const char* v) {
         long n = 0;
         return parseLong(v, n) && n >= 1 && n <= 9999 && (o.autoplay.dog = int(n), true);
     }},
    {"--verbose", nullptr, "print the game's debug and info lines too (by default only warnings and errors)",
     [](Options& o, const char*) { return o.verbose = true; }},
    {"--rss", nullptr,
     "print the resident memory (kB) to stderr every 3600 frames (a minute of game time), windowed also "
     "after the first frame",
     [](Options& o, const char*) { return o.rss = true; }},
    {"--fast-forward", nullptr,
     "windowed: fixed 1/60 s steps as fast as the machine draws them, each frame finished (autoplay, "
     "benchmarks)",
     [](Options& o, const char*) { return o.fastForward = true; }},
    {"--revive", nullptr, "autoplay: revive when offered (a video, else stars) instead of giving up",
     [](Options& o, const char*) { return o.autoplay.revive = true; }},
    {"--effect", "TYPE", "autoplay: the dog starts every run with item effect TYPE (1-6)",
     [](Options& o, const char* v) {
         long n = 0;
         return parseLong(v, n) && n >= 1 && n <= 6 && (o.autoplay.startEffect = int(n), true);
     }},
    {"--server", "URL",
     "the online server (leaderboard, update check), e.g. http://127.0.0.1:8123; over \"serverURL\" of "
     "config.json; \"\" plays offline",
     [](Options& o, const char* v) {
         o.server = v ? v : "";
         o.serverGiven = true;
         return o.server.empty() || eng::isWebUrl(o.server);
     }},
    {"--window", "[WxH]", "window (or headless frame) size in pixels, e.g. 720x1280 (--replay: show the run)",
     [](Options& o, const char* v) {
         return (o.window = true) && (!v || parseWindow(v, o.windowWidth, o.windowHeight));
     }},
    {"--give-up-after", "S", "autoplay: draw no more lines S seconds into a run (runs end soon)",
     [](Options& o, const char* v) {
         char* end = nullptr;
         o.autoplay.giveUpAfter = v ? std::strtod(v, &end) : 0.0;
         return v && *v && end && !*end && o.autoplay.giveUpAfter > 0.0;
     }},
    {"--expect-distance", "N", "--verify: the distance in metres the run must end at",
     [](Options& o, const char* v) { return parseLong(v, o.expectDistance) && o.expectDistance >= 0; }},
    {"--record", "DIR", "keep every run's replay in DIR as well (<n>-seed<seed>.zwr)",
     [](Options& o, const char* v) { return (o.recordDir = v ? v : "", !o.recordDir.empty()); }},
};

void printUsage(FILE* out) {
#ifdef ZW_NO_WINDOW
    std::fprintf(
        out,
        "usage: node zigwalk-node.js [options]\n\nThe game's wasm module under node: every mode runs "
        "headless (no window).\n\n");
#else
    std::fprintf(
        out, "usage: zigwalk [options]\n\nPlays Zigwalk in a window (mouse = finger, Escape = back).\n\n");
#endif
    auto row = [out](const char* name, const char* value, const char* help) {
        std::string left = std::string(name) + (value ? std::string(" ") + value : std::string());
        std::fprintf(out, "  %-18s %s\n", left.c_str(), help);
    };
    for (const Flag& f : kFlags) row(f.name, f.valueName, f.help);
    for (const Mode& m : kModes) row(m.flag, m.valueName, m.help);
    row("--help", nullptr, "show this text");
}

// --- start-up shared by every mode -----------------------------------------------------------

bool isDirectory(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string executableDir() {
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "";
    std::string path(buf, static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

// An installed copy carries its assets beside it; a build tree uses the source tree's.
std::string defaultAssetsDir() {
    std::string beside = executableDir() + "/assets";
    if (isDirectory(beside)) return beside;
#ifdef ZW_SOURCE_ASSETS
    return ZW_SOURCE_ASSETS;
#else
    return beside;
#endif
}

bool prepareFiles(const Options& options) {
    std::string assets = options.assetsDir.empty() ? defaultAssetsDir() : options.assetsDir;
    if (!isDirectory(assets)) {
        std::fprintf(stderr, "zigwalk: assets directory not found: %s\n", assets.c_str());
        return false;
    }
    eng::FileUtils& files = eng::FileUtils::instance();
    files.setAssetsRoot(assets);
    if (!options.dataDir.empty()) files.setWritablePath(options.dataDir);
    // Read after the data directory is known: its config.json may name a server too.
    if (options.serverGiven) GameConfig::instance()->setServerURL(options.server);
    return true;
}

// --- playing ---------------------------------------------------------------------------------

// The saves have one writer: every mode that plays holds the data directory's lock until exit.
eng::DataDirLock gDataDirLock;

bool claimDataDir() {
    const std::string dir = eng::FileUtils::instance().getWritablePath();
    switch (gDataDirLock.acquire(dir)) {
        case eng::DataDirLock::Result::Acquired:
            return true;
        case eng::DataDirLock::Result::Held:
            std::fprintf(stderr,
                         "zigwalk: another Zigwalk is already using the data directory %s\n"
                         "Close that one first, or give this one a directory of its own with --data-dir.\n",
                         dir.c_str());
            return false;
        case eng::DataDirLock::Result::Failed:
            break;
    }
    std::fprintf(stderr, "zigwalk: cannot lock the data directory (%s): %s\n", gDataDirLock.path().c_str(),
                 gDataDirLock.error().c_str());
    return false;
}

constexpr long kFramesPerMinute = 3600;  // a minute of game time at 60 frames a second

// The process's resident memory in kB (VmRSS), 0 when it cannot be read.
long residentKilobytes() {
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return 0;
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmRSS: %ld kB", &kb) == 1) break;
    std::fclose(status);
    return kb;
}

int runHeadless(eng::Application& app, const Options& options) {
    eng::Size frame{eng::HeadlessPlatform::kDefaultFrameWidth, eng::HeadlessPlatform::kDefaultFrameHeight};
    if (options.windowWidth > 0) frame = {float(options.windowWidth), float(options.windowHeight)};
    eng::HeadlessPlatform platform(frame);
    if (!platform.launch(app)) return kExitFailure;
    if (options.rss) {
        // Minute by minute of game time (60 frames a second), for the soak's memory check.
        long frames = 0;
        std::fprintf(stderr, "rss: minute 0: %ld kB\n", residentKilobytes());
        while (!eng::Director::instance().isEnding() && (options.frames < 0 || frames < options.frames)) {
            platform.step(1);
            if (++frames % kFramesPerMinute == 0)
                std::fprintf(stderr, "rss: minute %ld: %ld kB\n", frames / kFramesPerMinute,
                             residentKilobytes());
        }
    } else if (options.frames >= 0) {
        long left = options.frames;
        while (left > 0 && !eng::Director::instance().isEnding()) {
            int chunk = left > 1000 ? 1000 : static_cast<int>(left);
            platform.step(chunk);
            left -= chunk;
        }
    } else {
        while (!eng::Director::instance().isEnding()) platform.step(1);
    }
    eng::Director::destroyInstance();
    eng::KeyValueStore::instance().close();  // checkpoints the saves
    return kExitOk;
}

#ifdef ZW_NO_WINDOW
// No window in this build: main() has made every mode headless, so this is never reached.
int runWindowed(eng::Application& app, const Options& options) {
    return runHeadless(app, options);
}
#else
bool hasDisplay() {
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    // An explicit SDL video driver (offscreen, dummy) needs no display server.
    return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("SDL_VIDEODRIVER");
}

int runWindowed(eng::Application& app, const Options& options) {
    if (!hasDisplay()) {
        if (options.screenshot.empty()) {
            std::fprintf(
                stderr,
                "zigwalk: no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
                "Run it from a desktop session, or play without a window: zigwalk --headless\n");
            return kExitFailure;
        }
        // A screenshot needs no screen: SDL's offscreen driver renders through EGL.
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    }
    eng::DesktopOptions desktop;
    if (options.windowWidth > 0) {
        desktop.windowWidth = options.windowWidth;
        desktop.windowHeight = options.windowHeight;
    }
    desktop.title = AppDelegate::kWindowTitle;
    desktop.frames = options.frames;
    desktop.screenshotPath = options.screenshot;
    desktop.fastForward = options.fastForward;
    desktop.serverURL = GameConfig::instance()->getServerURL();
    desktop.leaveWindowToProcessExit = kEndWithoutTeardown;
    if (options.rss)
        desktop.onFrame = [](long frames) {
            // After the first frame: what the GL driver holds once it has drawn.
            if (frames == 1) std::fprintf(stderr, "rss: first frame: %ld kB\n", residentKilobytes());
            if (frames % kFramesPerMinute == 0)
                std::fprintf(stderr, "rss: minute %ld: %ld kB\n", frames / kFramesPerMinute,
                             residentKilobytes());
        };
    if (options.demo) return eng::runDesktopDemo(desktop);
    return eng::runDesktop(app, desktop);
}
#endif

int runPreview(const Options& options, const std::string& file) {
    setupSearchPath();
    eng::ScenePreviewApp app(file, options.animation);
    int rc = options.headless ? runHeadless(app, options) : runWindowed(app, options);
    return app.failed() ? kExitFailure : rc;
}

int runLintScene(const Options& options, const std::string& file) {
    setupSearchPath();
    std::vector<std::string> files{file};
    files.insert(files.end(), options.files.begin(), options.files.end());
    return eng::runSceneLint(files, stdout);
}

int runGame(const Options& options) {
    ENG_LOGD("main: starting Zigwalk");
    if (!claimDataDir()) return kExitFailure;
    AppDelegate app;  // the single application object of the process
    return options.headless ? runHeadless(app, options) : runWindowed(app, options);
}

int runOpenScreen(const Options& options, const std::string& value) {
    if (!claimDataDir()) return kExitFailure;
    OpenScreenApp app(value);
    int rc = options.headless ? runHeadless(app, options) : runWindowed(app, options);
    return app.failed() ? kExitFailure : rc;
}

int runQuickRun(const Options& options, const std::string&) {
    if (!claimDataDir()) return kExitFailure;
    QuickRunApp app;
    return options.headless ? runHeadless(app, options) : runWindowed(app, options);
}

int runAutoplay(const Options& options, const std::string&) {
    if (!claimDataDir()) return kExitFailure;
    AutoplayApp app(options.autoplay);
    return options.headless ? runHeadless(app, options) : runWindowed(app, options);
}

int runQuickRunEffect(const Options& options, const std::string& value) {
    long type = 0;
    if (!parseLong(value.c_str(), type) || type < 1 || type > 6) {
        std::fprintf(stderr, "zigwalk: --quick-run-effect takes an item effect type from 1 to 6\n");
        return kExitUsage;
    }
    if (!claimDataDir()) return kExitFailure;
    QuickRunApp app(static_cast<int>(type));
    return options.headless ? runHeadless(app, options) : runWindowed(app, options);
}

int runCheckMaps(const Options&, const std::string&) {
    eng::setLogThreshold(eng::LogLevel::Warning);  // the readers' debug dumps would bury the report
    setupSearchPath();
    MapCheckReport report = MapChecker::checkAll();
    eng::AutoreleasePool::instance().clear();  // no frame loop drains it in this mode
    for (const std::string& error : report.errors) std::fprintf(stderr, "check-maps: %s\n", error.c_str());
    std::printf("check-maps: %d maps checked, %zu problems\n", report.mapsChecked, report.errors.size());
    return report.ok() ? kExitOk : kExitFailure;
}

// One line per fault on stderr ("check-content: <file>: <entry>: <rule>"), the count on stdout.
int runCheckContent(const Options&, const std::string&) {
    eng::setLogThreshold(eng::LogLevel::Error);  // the readers' own complaints repeat the report
    setupSearchPath();
    const ContentReport content = ContentChecker::checkAll();
    const MapCheckReport maps = MapChecker::checkAll();
    eng::AutoreleasePool::instance().clear();  // no frame loop drains it in this mode
    for (const std::string& fault : content.faults)
        std::fprintf(stderr, "check-content: %s\n", fault.c_str());
    // The map checker reads some catalogues too (enemies, planets): a file already reported as
    // broken as a whole is not reported again.
    auto reportedWhole = [&content](const std::string& error) {
        for (const std::string& fault : content.faults) {
            const size_t end = fault.find(": file: ");
            if (end != std::string::npos && error.compare(0, end + 2, fault, 0, end + 2) == 0) return true;
        }
        return false;
    };
    size_t mapProblems = 0;
    for (const std::string& error : maps.errors) {
        if (reportedWhole(error)) continue;
        std::fprintf(stderr, "check-content: %s\n", error.c_str());
        ++mapProblems;
    }
    std::printf("check-content: %d catalogue entries and %d maps checked, %zu problems\n",
                content.entriesChecked, maps.mapsChecked, content.faults.size() + mapProblems);
    return content.ok() && maps.ok() ? kExitOk : kExitFailure;
}

int runPreviewMap(const Options& options, const std::string& value) {
    long id = 0;
    std::string out = options.files.size() == 1 ? options.files[0] : std::string();
    if (!parseLong(value.c_str(), id) || id < INT_MIN || id > INT_MAX || out.empty()) {
        std::fprintf(stderr, "zigwalk: --preview-map needs a map ID and a PNG file\n");
        return kExitUsage;
    }
    // The file utilities take a relative path inside the data directory; here it means the caller's.
    if (out[0] != '/') {
        char cwd[PATH_MAX];
        if (::getcwd(cwd, sizeof cwd)) out = std::string(cwd) + "/" + out;
    }
    eng::setLogThreshold(eng::LogLevel::Warning);
    setupSearchPath();
    std::string error;
    const bool drawn = MapChecker::renderPreview(static_cast<int>(id), out, error);
    eng::AutoreleasePool::instance().clear();  // no frame loop drains it in this mode
    if (!drawn) {
        std::fprintf(stderr, "zigwalk: --preview-map: %s\n", error.c_str());
        return kExitFailure;
    }
    std::printf("preview-map: map %ld drawn to %s\n", id, out.c_str());
    return kExitOk;
}

int runServiceDemo(const Options& options, const std::string& value) {
    if (!ServiceDemoApp::isKnown(value)) {
        std::fprintf(stderr,
                     "zigwalk: --service-demo takes store, video, leaderboard, rate, update or share\n");
        return kExitUsage;
    }
    // The demo plays the game on the saves (a purchase adds stars): the same single writer.
    if (!claimDataDir()) return kExitFailure;
    ServiceDemoApp app(value);
    return options.headless ? runHeadless(app, options) : runWindowed(app, options);
}

// --- replays ----------------------------------------------------------------------------------

// A window of the replay's own view: the visible height in design points decides the run, so the
// window keeps it (twice the design size unless a width is given).
void replayWindowSize(const Options& options, int viewHeight, int& w, int& h) {
    w = options.windowWidth > 0 ? options.windowWidth : 640;
    const float scale = float(w) / 320.f;
    h = int(float(viewHeight) * scale);
    while (std::ceil(float(h) / scale) > float(viewHeight)) --h;
    while (std::ceil(float(h) / scale) < float(viewHeight)) ++h;
}

// Shows replays at normal speed in a window (or as fast as it draws, with --fast-forward), one
// after the other; the player's own input is held off.
class ReplayApp : public AppDelegate {
public:
    ReplayApp(std::vector<replay::Replay> replays, bool fastForward)
        : mReplays(std::move(replays)), mFastForward(fastForward) {}
    bool applicationDidFinishLaunching() override {
        if (!AppDelegate::applicationDidFinishLaunching()) return false;
        eng::Director& director = eng::Director::instance();
        // Fast-forwarded replays (tests of the desktop loop) run their steps without drawing them.
        if (mFastForward) director.setDrawing(false);
        auto* hold = eng::EventListenerTouchOneByOne::create();
        hold->setSwallowTouches(true);
        hold->onTouchBegan = [](eng::Touch*, eng::Event*) { return true; };
        director.getEventDispatcher()->addEventListenerWithFixedPriority(hold, -1000);
        if (!startNext()) return false;
        director.getScheduler()->schedule([this](float) { watch(); }, this, 0.f,
                                          eng::Scheduler::kRepeatForever, 0.f, false, "replay.watch");
        return true;
    }
    bool failed() const { return mFailed || mNext < mReplays.size() || mSession; }

private:
    bool startNext() {
        mSession = std::make_unique<replay::ReplaySession>(mReplays[mNext++]);
        std::string error;
        if (mSession->start(error)) return true;
        std::fprintf(stderr, "zigwalk: cannot play the replay: %s\n", error.c_str());
        mFailed = true;
        mSession.reset();
        return false;
    }
    void watch() {
        if (mClosing) return;
        if (!mSession) {
            // The screen of the last replay has gone back to the main screen: the next one.
            if (mNext < mReplays.size() && startNext()) return;
            close();
            return;
        }
        if (!mSession->finished()) return;
        const replay::SessionResult result = mSession->result();
        if (result.ok) {
            std::printf("%s\n", replay::resultJson(result).c_str());
            std::fflush(stdout);
        } else {
            std::fprintf(stderr, "zigwalk: the replay did not play to its end: %s\n", result.error.c_str());
            mFailed = true;
        }
        mSession->stop();
        mSession.reset();
        if (mNext < mReplays.size()) {
            eng::Director::instance().popToRootScene();
        } else {
            close();
        }
    }
    void close() {
        mClosing = true;
        // The end of the run stays on screen a moment before the window closes.
        eng::Director::instance().getScheduler()->scheduleOnce([](float) { eng::Director::instance().end(); },
                                                               this, 1.f, false, "replay.close");
    }

    std::vector<replay::Replay> mReplays;
    bool mFastForward = false;
    size_t mNext = 0;
    std::unique_ptr<replay::ReplaySession> mSession;
    bool mFailed = false;
    bool mClosing = false;
};

// Runs the replay headless through the verifier (what a server links); the JSON line on stdout.
int playReplayHeadless(const std::string& file, const Options& options, replay::Verification& v,
                       bool last = true) {
    std::vector<uint8_t> bytes;
    const replay::ReadResult read = replay::readReplayBytes(file, bytes);
    if (!read.ok()) {
        std::fprintf(stderr, "zigwalk: %s: %s\n", file.c_str(), read.message.c_str());
        return kExitFailure;
    }
    eng::setLogThreshold(eng::LogLevel::Error);
    std::string error;
    if (!replay::initVerifier(eng::FileUtils::instance().getAssetsRoot(), &error)) {
        std::fprintf(stderr, "zigwalk: cannot start the game to replay: %s\n", error.c_str());
        return kExitFailure;
    }
    v = replay::verifyReplay(bytes.data(), bytes.size());
    if (!v.ok) {
        std::fprintf(stderr, "zigwalk: %s: %s\n", file.c_str(), v.reason.c_str());
        if (last) replay::shutdownVerifier();
        return kExitFailure;
    }
    std::printf("%s\n", replay::lastRunJson().c_str());
    std::fflush(stdout);
    if (last) replay::shutdownVerifier();
    return kExitOk;
}

int runReplay(const Options& options, const std::string& file) {
    if (!options.window || options.headless) {
        // Each file in turn in one game (one JSON line each); the first failure decides the status.
        std::vector<std::string> files{file};
        files.insert(files.end(), options.files.begin(), options.files.end());
        int rc = kExitOk;
        for (const std::string& one : files) {
            replay::Verification v;
            const int each = playReplayHeadless(one, options, v, files.size() == 1);
            if (rc == kExitOk) rc = each;
        }
        replay::shutdownVerifier();
        return rc;
    }
    std::vector<std::string> files{file};
    files.insert(files.end(), options.files.begin(), options.files.end());
    std::vector<replay::Replay> replays;
    for (const std::string& one : files) {
        replay::Replay replay;
        const replay::ReadResult read = replay::readReplayFile(one, replay);
        if (!read.ok()) {
            std::fprintf(stderr, "zigwalk: %s: %s\n", one.c_str(), read.message.c_str());
            return kExitFailure;
        }
        replays.push_back(std::move(replay));
    }
    // A replay plays on a data directory of its own: the player's saves are not touched.
    char dir[] = "/tmp/zigwalk-replay-XXXXXX";
    if (!::mkdtemp(dir)) {
        std::fprintf(stderr, "zigwalk: cannot create a temporary data directory\n");
        return kExitFailure;
    }
    eng::FileUtils::instance().setWritablePath(dir);
    Options windowed = options;
    replayWindowSize(options, replays[0].setup.viewHeight, windowed.windowWidth, windowed.windowHeight);
    ReplayApp app(std::move(replays), options.fastForward);
    const int rc = runWindowed(app, windowed);
    eng::KeyValueStore::instance().close();
    auto remove = [](const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); };
    if (::nftw(dir, remove, 16, FTW_DEPTH | FTW_PHYS) != 0)
        std::fprintf(stderr, "zigwalk: %s left behind\n", dir);
    return app.failed() ? kExitFailure : rc;
}

int runVerify(const Options& options, const std::string& file) {
    if (options.expectDistance < 0) {
        std::fprintf(stderr, "zigwalk: --verify needs --expect-distance N\n");
        return kExitUsage;
    }
    replay::Verification v;
    const int rc = playReplayHeadless(file, options, v);
    if (rc != kExitOk) return rc;
    if (v.distance != options.expectDistance) {
        std::fprintf(stderr, "zigwalk: %s: the run ends at %d m, not %ld m\n", file.c_str(), v.distance,
                     options.expectDistance);
        return kExitFailure;
    }
    return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    const Mode* mode = nullptr;
    std::string modeValue;

    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (!std::strcmp(arg, "--help") || !std::strcmp(arg, "-h")) {
            printUsage(stdout);
            return kExitOk;
        }
        // "--flag value" and "--flag=value" are both accepted.
        std::string name = arg;
        const char* inlineValue = nullptr;
        if (size_t eq = name.find('='); eq != std::string::npos && name.rfind("--", 0) == 0) {
            inlineValue = arg + eq + 1;
            name.resize(eq);
        }
        auto takeValue = [&](const char* valueName, const char*& value) {
            if (!valueName) return inlineValue == nullptr;
            if (inlineValue) {
                value = inlineValue;
                return true;
            }
            // A value in brackets may be left out: it is taken only when the next word is no flag.
            if (valueName[0] == '[' && (i + 1 >= argc || argv[i + 1][0] == '-')) return true;
            if (i + 1 >= argc) return false;
            value = argv[++i];
            return true;
        };

        bool known = false;
        for (const Flag& f : kFlags) {
            if (name != f.name) continue;
            known = true;
            const char* value = nullptr;
            if (!takeValue(f.valueName, value) || !f.apply(options, value)) {
                std::fprintf(stderr, "zigwalk: bad value for %s%s%s\n\n", f.name, f.valueName ? " " : "",
                             f.valueName ? f.valueName : "");
                printUsage(stderr);
                return kExitUsage;
            }
        }
        for (const Mode& m : kModes) {
            if (known || name != m.flag) continue;
            known = true;
            const char* value = "";
            if (!takeValue(m.valueName, value)) {
                std::fprintf(stderr, "zigwalk: %s needs %s\n\n", m.flag,
                             m.valueName ? m.valueName : "no value");
                printUsage(stderr);
                return kExitUsage;
            }
            if (mode && mode != &m) {
                std::fprintf(stderr, "zigwalk: %s and %s cannot be combined\n", mode->flag, m.flag);
                return kExitUsage;
            }
            mode = &m;
            modeValue = value ? value : "";
        }
        if (!known && mode && arg[0] != '-') {
            options.files.push_back(arg);  // further files of a mode
            known = true;
        }
        if (!known) {
            std::fprintf(stderr, "zigwalk: unknown option: %s\n\n", arg);
            printUsage(stderr);
            return kExitUsage;
        }
    }

#ifdef ZW_NO_WINDOW
    // No desktop platform here: --window only sizes the headless frame.
    options.headless = true;
#endif
    // A player sees warnings and errors only; the stream of debug lines is for --verbose.
    if (!options.verbose) eng::setLogThreshold(eng::LogLevel::Warning);
    if (!prepareFiles(options)) return kExitUsage;
    if (!options.recordDir.empty()) {
        std::string dir = options.recordDir;
        if (dir[0] != '/') {
            char cwd[PATH_MAX];
            if (::getcwd(cwd, sizeof cwd)) dir = std::string(cwd) + "/" + dir;
        }
        if (!eng::FileUtils::createDirectories(dir)) {
            std::fprintf(stderr, "zigwalk: cannot create %s\n", dir.c_str());
            return kExitUsage;
        }
        replay::RunRecorder::instance().keepEveryRunIn(dir);
    }
    const int rc = mode ? mode->run(options, modeValue) : runGame(options);
    // The process-wide caches still hold pictures and frames that a tool mode loaded; empty them
    // so that leak checkers report only real leaks. (The window backend has done this already.)
    eng::Director::destroyInstance();
    eng::SpriteFrameCache::instance().removeSpriteFrames();
    eng::TextureCache::instance().removeAllTextures();
    eng::ParticleSystem::purgeParsedFiles();
    eng::AutoreleasePool::instance().clear();
    if (kEndWithoutTeardown && !options.headless) {
        // A windowed run has saved and closed everything by now; the static destructors of the GL
        // driver's libraries (LLVM's among them) and of its context are left to the process's end.
        std::fflush(nullptr);
        _exit(rc);
    }
    return rc;
}
