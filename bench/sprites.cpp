// "Bunnymark": N moving sprites drawn by our GL ES 2 renderer, by SDL_Renderer's batched
// renderer and by SFML (when built with it), in one run, vsync off, in a 360 x 640 window
// (SDL_VIDEODRIVER=offscreen works for ours and SDL's; SFML needs an X display, e.g. xvfb-run).
// All three filter bilinearly. Each iteration is one frame: move every sprite, draw, present, and wait for
// the GPU so the time includes the rasterising. Two scenes: one texture, and 16 frames of one sprite sheet.
// At the end a table prints the frame times and ours / faster peer (goal: <= 0.8 at 10k), and the
// draw calls per frame of the renderer demo scene (goal: < 20).
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture.h"
#include "platform/desktop/DesktopBackends.h"
#include "platform/desktop/DesktopPlatform.h"
#include "platform/desktop/DesktopView.h"
#include "platform/desktop/GLRenderer.h"

#ifdef ZW_HAVE_SFML
#include <SFML/Graphics.hpp>
#endif

namespace {

constexpr int kW = 360, kH = 640;
constexpr int kSpriteW = 16, kSpriteH = 24;
const std::string kFixtures = std::string(ZW_SOURCE_ASSETS) + "/../tests/fixtures/render/";

struct Bunny {
    float x, y, vx, vy;
};

std::vector<Bunny> makeBunnies(int n) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> px(0.f, float(kW)), py(0.f, float(kH)), v(-120.f, 120.f);
    std::vector<Bunny> b(static_cast<size_t>(n));
    for (auto& s : b) s = {px(rng), py(rng), v(rng), v(rng)};
    return b;
}

void move(std::vector<Bunny>& bunnies, float dt) {
    for (auto& b : bunnies) {
        b.x += b.vx * dt;
        b.y += b.vy * dt;
        if (b.x < 0.f || b.x > float(kW)) b.vx = -b.vx;
        if (b.y < 0.f || b.y > float(kH)) b.vy = -b.vy;
    }
}

double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// ms per frame by (renderer, scene, n), filled by the benchmarks for the table: wall time, and
// the CPU time of the thread that submits the frame (llvmpipe rasterises on threads of its own).
std::map<std::string, double>& results() {
    static std::map<std::string, double> r;
    return r;
}
std::string key(const char* who, bool sheet, int n) {
    return std::string(who) + (sheet ? "/sheet/" : "/one/") + std::to_string(n);
}
void record(benchmark::State& state, const char* who, bool sheet, double seconds, double cpu, long frames) {
    double ms = frames ? seconds * 1000.0 / double(frames) : 0.0;
    double cpuMs = frames ? cpu * 1000.0 / double(frames) : 0.0;
    results()[key(who, sheet, int(state.range(0)))] = ms;
    results()[key(who, sheet, int(state.range(0))) + "/cpu"] = cpuMs;
    state.counters["ms_per_frame"] = ms;
    state.counters["cpu_ms_per_frame"] = cpuMs;
}

// --- ours

struct Ours {
    eng::DesktopView* view = nullptr;
    SDL_Window* window = nullptr;
    void* context = nullptr;
    eng::GLRenderer renderer;
    bool ok = false;
    unsigned demoDrawCalls = 0, demoQuads = 0;

    static Ours& get() {
        static Ours o;
        return o;
    }
    Ours() {
        view = eng::DesktopView::create("bench: ours", kW, kH, eng::SurfaceAttributes{}, false);
        if (!view) return;
        window = view->getWindow();
        context = view->getContext();
        eng::Director::instance().setView(view);
        if (!renderer.init()) return;
        eng::installDesktopBackends();
        eng::Director& d = eng::Director::instance();
        d.setRenderer(&renderer);
        d.setDesignResolutionSize(float(kW), float(kH), eng::ResolutionPolicy::FixedWidth);
        eng::FileUtils::instance().setSearchPaths(
            {kFixtures, std::string(ZW_SOURCE_ASSETS) + "/", std::string(ZW_SOURCE_ASSETS) + "/res/",
             std::string(ZW_SOURCE_ASSETS) + "/fonts/", std::string(ZW_SOURCE_ASSETS) + "/spritesheet/"});
        eng::SpriteFrameCache::instance().addSpriteFramesWithFile("bunnies.plist");
        ok = true;
        // Draw calls of the demo scene, after a few frames so its particles are alive.
        d.runWithScene(eng::createRenderDemoScene());
        for (int i = 0; i < 30; ++i) d.drawFrame(1.f / 60.f);
        demoDrawCalls = renderer.getLastFrameDrawCalls();
        demoQuads = renderer.getLastFrameQuads();
    }
    void makeCurrent() { SDL_GL_MakeCurrent(window, context); }
};

void BM_Ours(benchmark::State& state, bool sheet) {
    Ours& o = Ours::get();
    if (!o.ok) {
        state.SkipWithError("no GL ES 2 context for our renderer");
        return;
    }
    o.makeCurrent();
    eng::Director& d = eng::Director::instance();
    eng::Scene* scene = eng::Scene::create();
    auto bunnies = makeBunnies(int(state.range(0)));
    std::vector<eng::Sprite*> sprites;
    for (size_t i = 0; i < bunnies.size(); ++i) {
        eng::Sprite* s =
            sheet ? eng::Sprite::createWithSpriteFrameName("bunny" + std::string(i % 16 < 10 ? "0" : "") +
                                                           std::to_string(i % 16) + ".png")
                  : eng::Sprite::create("bunny.png");
        if (!s) {
            state.SkipWithError("bench pictures missing (tests/fixtures/render)");
            return;
        }
        scene->addChild(s);
        sprites.push_back(s);
    }
    d.runWithScene(scene);
    d.drawFrame(0.f);
    std::vector<uint8_t> px;
    long frames = 0;
    double total = 0.0, cpu = 0.0;
    for (auto _ : state) {
        uint64_t t0 = SDL_GetPerformanceCounter();
        double c0 = threadCpuSeconds();
        move(bunnies, 1.f / 60.f);
        for (size_t i = 0; i < sprites.size(); ++i) sprites[i]->setPosition(bunnies[i].x, bunnies[i].y);
        d.drawFrame(1.f / 60.f);
        o.renderer.readFramebuffer(0, 0, 1, 1, px);  // waits for the frame to be drawn
        o.view->present();
        total += double(SDL_GetPerformanceCounter() - t0) / double(SDL_GetPerformanceFrequency());
        cpu += threadCpuSeconds() - c0;
        ++frames;
    }
    record(state, "ours", sheet, total, cpu, frames);
    state.counters["draw_calls"] = o.renderer.getLastFrameDrawCalls();
    d.runWithScene(eng::Scene::create());
    d.drawFrame(0.f);
}

// A label whose text changes every frame, as the distance does: rasterise + upload per new value.
void BM_LabelNewTextEveryFrame(benchmark::State& state) {
    Ours& o = Ours::get();
    if (!o.ok) {
        state.SkipWithError("no GL ES 2 context for our renderer");
        return;
    }
    o.makeCurrent();
    eng::Label* label = eng::Label::createWithTTF("0 m", "fonts/default.ttf", 28.f);
    label->retain();
    long i = 0;
    for (auto _ : state) label->setString(std::to_string(i++) + " m");
    label->release();
}
BENCHMARK(BM_LabelNewTextEveryFrame)->Unit(benchmark::kMicrosecond);

// --- SDL_Renderer (batched)

struct SdlPeer {
    SDL_Window* window = nullptr;
    SDL_Renderer* r = nullptr;
    SDL_Texture* one = nullptr;
    SDL_Texture* sheet = nullptr;
    static SdlPeer& get() {
        static SdlPeer p;
        return p;
    }
    SdlPeer() {
        SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengles2");
        // Bilinear filtering, as our textures have (the game scales most of its pictures).
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        window = SDL_CreateWindow("bench: SDL_Renderer", 0, 0, kW, kH, SDL_WINDOW_OPENGL);
        if (!window) return;
        r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
        if (!r) return;
        SDL_RenderSetVSync(r, 0);
        one = load("bunny.png");
        sheet = load("bunnies.png");
    }
    SDL_Texture* load(const char* name) {
        SDL_Surface* img = IMG_Load((kFixtures + name).c_str());
        if (!img) return nullptr;
        SDL_Texture* t = SDL_CreateTextureFromSurface(r, img);
        SDL_FreeSurface(img);
        return t;
    }
};

void BM_SdlRenderer(benchmark::State& state, bool sheet) {
    SdlPeer& p = SdlPeer::get();
    if (!p.r || !p.one || !p.sheet) {
        state.SkipWithError("SDL_Renderer unavailable");
        return;
    }
    auto bunnies = makeBunnies(int(state.range(0)));
    long frames = 0;
    double total = 0.0, cpu = 0.0;
    uint32_t pixel = 0;
    SDL_Rect onePx{0, 0, 1, 1};
    for (auto _ : state) {
        uint64_t t0 = SDL_GetPerformanceCounter();
        double c0 = threadCpuSeconds();
        move(bunnies, 1.f / 60.f);
        SDL_SetRenderDrawColor(p.r, 0, 0, 0, 255);
        SDL_RenderClear(p.r);
        for (size_t i = 0; i < bunnies.size(); ++i) {
            SDL_Rect dst{int(bunnies[i].x) - kSpriteW / 2, kH - int(bunnies[i].y) - kSpriteH / 2, kSpriteW,
                         kSpriteH};
            if (sheet) {
                int f = int(i % 16);
                SDL_Rect src{(f % 4) * kSpriteW, (f / 4) * kSpriteH, kSpriteW, kSpriteH};
                SDL_RenderCopy(p.r, p.sheet, &src, &dst);
            } else {
                SDL_RenderCopy(p.r, p.one, nullptr, &dst);
            }
        }
        SDL_RenderReadPixels(p.r, &onePx, SDL_PIXELFORMAT_RGBA32, &pixel, 4);
        SDL_RenderPresent(p.r);
        total += double(SDL_GetPerformanceCounter() - t0) / double(SDL_GetPerformanceFrequency());
        cpu += threadCpuSeconds() - c0;
        ++frames;
    }
    record(state, "sdl", sheet, total, cpu, frames);
}

#ifdef ZW_HAVE_SFML
struct SfmlPeer {
    sf::RenderWindow* window = nullptr;
    // Made only once a display is known: SFML's texture constructor opens one and aborts without it.
    std::unique_ptr<sf::Texture> one, sheet;
    bool ok = false;
    static SfmlPeer& get() {
        static SfmlPeer p;
        return p;
    }
    SfmlPeer() {
        // SFML opens its own X11 window: only when SDL found an X server too.
        const char* driver = SDL_GetCurrentVideoDriver();
        if (!driver || std::string(driver) != "x11") return;
        window = new sf::RenderWindow(sf::VideoMode(kW, kH), "bench: SFML");
        window->setVerticalSyncEnabled(false);
        one = std::make_unique<sf::Texture>();
        sheet = std::make_unique<sf::Texture>();
        ok = one->loadFromFile(kFixtures + "bunny.png") && sheet->loadFromFile(kFixtures + "bunnies.png");
        one->setSmooth(true);  // bilinear, like ours
        sheet->setSmooth(true);
    }
};

void BM_Sfml(benchmark::State& state, bool sheet) {
    SfmlPeer& p = SfmlPeer::get();
    if (!p.ok) {
        state.SkipWithError("SFML needs an X display (run under xvfb-run)");
        return;
    }
    p.window->setActive(true);
    auto bunnies = makeBunnies(int(state.range(0)));
    std::vector<sf::Sprite> sprites(bunnies.size());
    for (size_t i = 0; i < sprites.size(); ++i) {
        int f = int(i % 16);
        sprites[i].setTexture(sheet ? *p.sheet : *p.one);
        if (sheet)
            sprites[i].setTextureRect(
                sf::IntRect((f % 4) * kSpriteW, (f / 4) * kSpriteH, kSpriteW, kSpriteH));
        sprites[i].setOrigin(kSpriteW / 2.f, kSpriteH / 2.f);
    }
    long frames = 0;
    double total = 0.0, cpu = 0.0;
    for (auto _ : state) {
        uint64_t t0 = SDL_GetPerformanceCounter();
        double c0 = threadCpuSeconds();
        move(bunnies, 1.f / 60.f);
        p.window->clear(sf::Color::Black);
        for (size_t i = 0; i < sprites.size(); ++i) {
            sprites[i].setPosition(bunnies[i].x, float(kH) - bunnies[i].y);
            p.window->draw(sprites[i]);
        }
        glFinish();
        p.window->display();
        total += double(SDL_GetPerformanceCounter() - t0) / double(SDL_GetPerformanceFrequency());
        cpu += threadCpuSeconds() - c0;
        ++frames;
    }
    record(state, "sfml", sheet, total, cpu, frames);
}
#endif

// Interleaved by size so that the three see the same load on a shared machine.
void registerAll() {
    for (bool sheet : {false, true}) {
        const std::string sc = sheet ? "sheet" : "one";
        for (int n : {1000, 10000, 50000}) {
            benchmark::RegisterBenchmark(("ours/" + sc).c_str(), BM_Ours, sheet)
                ->Arg(n)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
            benchmark::RegisterBenchmark(("sdl_renderer/" + sc).c_str(), BM_SdlRenderer, sheet)
                ->Arg(n)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
#ifdef ZW_HAVE_SFML
            benchmark::RegisterBenchmark(("sfml/" + sc).c_str(), BM_Sfml, sheet)
                ->Arg(n)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
#endif
        }
    }
}

void printTable() {
    auto get = [](const std::string& k) {
        auto it = results().find(k);
        return it == results().end() ? -1.0 : it->second;
    };
    auto cell = [](double v) {
        char b[16];
        if (v < 0.0)
            std::snprintf(b, sizeof b, "-");
        else
            std::snprintf(b, sizeof b, "%.2f", v);
        return std::string(b);
    };
    for (const char* part : {"", "/cpu"}) {
        std::printf("\n%s\n", *part ? "CPU ms per frame of the submitting thread"
                                    : "wall ms per frame (move + draw + present + wait for the rasteriser)");
        std::printf("%-6s %6s %10s %10s %10s %16s\n", "scene", "N", "ours", "SDL", "SFML", "ours/faster");
        for (bool sheet : {false, true})
            for (int n : {1000, 10000, 50000}) {
                double o = get(key("ours", sheet, n) + part), sd = get(key("sdl", sheet, n) + part),
                       sf = get(key("sfml", sheet, n) + part);
                double peer = sd;
                if (sf > 0.0 && (peer < 0.0 || sf < peer)) peer = sf;
                std::string ratio = "-";
                if (o > 0.0 && peer > 0.0) {
                    ratio = cell(o / peer);
                    if (n == 10000) ratio += o / peer <= 0.8 ? " (goal met)" : " (goal 0.8)";
                }
                std::printf("%-6s %6d %10s %10s %10s %16s\n", sheet ? "sheet" : "one", n, cell(o).c_str(),
                            cell(sd).c_str(), cell(sf).c_str(), ratio.c_str());
            }
    }
    Ours& o = Ours::get();
    if (o.ok)
        std::printf("\ndemo scene: %u draw calls per frame (goal < 20), %u quads\n", o.demoDrawCalls,
                    o.demoQuads);
}

}  // namespace

int main(int argc, char** argv) {
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "1");
    registerAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printTable();
    return 0;
}
