// "Bunnymark": N moving sprites drawn by our GL ES 2 renderer and by its peers in one run, vsync
// off, in a 360 x 640 window (SDL_VIDEODRIVER=offscreen works for ours and SDL's; SFML needs an X
// display, e.g. xvfb-run). The peers:
//   - SDL_Renderer's batched GL ES 2 renderer;
//   - SFML, drawing sprite by sprite (sf::Sprite, one draw() each);
//   - SFML drawing all quads in one draw of a vertex array (how a careful SFML user draws many sprites).
// Every one gets the same explicit framebuffer (8-bit RGBA, no depth, no stencil, double-buffered)
// and filters bilinearly. Each case first makes its own context current past the trackers SDL and
// SFML keep (each believes its context is still current when another library switched), and after
// its timed frames draws one more frame and reads the whole of it back: a case whose frame has too
// few lit pixels did not draw and fails instead of reporting a time.
// Each iteration is one frame: move every sprite, draw, wait for the rasteriser, present. Two scenes:
// one texture, and 16 frames of one sprite sheet. At the end a table prints the frame times, the lit
// pixels and ours / the fastest peer (goal: <= 0.8 at every size), and the draw calls per frame of
// the renderer demo scene (goal: < 20).
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// CPU time of every thread of the process: the submitting thread and llvmpipe's rasterising
// threads. On a shared machine this moves far less with the load than the wall time does.
double processCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// ms per frame by (renderer, scene, n), filled by the benchmarks for the table: wall time, and
// the CPU time of the thread that submits the frame (llvmpipe rasterises on threads of its own).
// Every repetition adds its figure; the table shows their median.
std::map<std::string, std::vector<double>>& results() {
    static std::map<std::string, std::vector<double>> r;
    return r;
}
double median(std::vector<double> v) {
    if (v.empty()) return -1.0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
}
// The share of a frame's pixels a case must light to count as drawn: 1000 sprites of 16 x 24 cover
// most of the 360 x 640 frame; a context that was not current leaves it (nearly) black.
constexpr double kMinLitShare = 0.10;

// Pixels of an RGBA frame with any colour channel above the black clear colour.
long litPixels(const std::vector<uint8_t>& rgba) {
    long lit = 0;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) lit += (rgba[i] | rgba[i + 1] | rgba[i + 2]) > 8;
    return lit;
}

// Fails the case unless its read-back frame shows it drew; true when it did.
bool provedDrawn(benchmark::State& state, const char* who, bool sheet, const std::vector<uint8_t>& rgba);

// SDL's view of the current GL context is dropped (and whatever context is current on the thread
// released), so the next SDL_GL_MakeCurrent or SDL_Renderer call really makes its own current.
void releaseCurrentContext() {
    SDL_GL_MakeCurrent(nullptr, nullptr);
}

// The framebuffer every peer gets: 8-bit RGBA, no depth, no stencil, double-buffered.
void setPeerAttributes() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

std::string key(const char* who, bool sheet, int n) {
    return std::string(who) + (sheet ? "/sheet/" : "/one/") + std::to_string(n);
}
void record(benchmark::State& state, const char* who, bool sheet, double seconds, double cpu, double proc,
            long frames) {
    const double perFrame = frames ? 1000.0 / double(frames) : 0.0;
    const std::string k = key(who, sheet, int(state.range(0)));
    results()[k].push_back(seconds * perFrame);
    results()[k + "/cpu"].push_back(cpu * perFrame);
    results()[k + "/proc"].push_back(proc * perFrame);
    state.counters["ms_per_frame"] = seconds * perFrame;
    state.counters["cpu_ms_per_frame"] = cpu * perFrame;
    state.counters["process_cpu_ms_per_frame"] = proc * perFrame;
}

bool provedDrawn(benchmark::State& state, const char* who, bool sheet, const std::vector<uint8_t>& rgba) {
    const long lit = litPixels(rgba);
    results()[key(who, sheet, int(state.range(0))) + "/lit"].push_back(double(lit));
    state.counters["lit_pixels"] = double(lit);
    if (double(lit) >= kMinLitShare * kW * kH) return true;
    const std::string why = std::string(who) + " drew nothing: " + std::to_string(lit) + " lit pixels of " +
                            std::to_string(kW * kH) + " in its read-back frame";
    state.SkipWithError(why.c_str());
    return false;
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
        // The same framebuffer as the peers': the view takes no depth or stencil whatever it is asked.
        eng::SurfaceAttributes rgba8;
        rgba8.depth = 0;
        rgba8.stencil = 0;
        setPeerAttributes();
        view = eng::DesktopView::create("bench: ours", kW, kH, rgba8, false);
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
    void makeCurrent() {
        releaseCurrentContext();
        SDL_GL_MakeCurrent(window, context);
    }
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
    double total = 0.0, cpu = 0.0, proc = 0.0;
    for (auto _ : state) {
        uint64_t t0 = SDL_GetPerformanceCounter();
        double c0 = threadCpuSeconds(), p0 = processCpuSeconds();
        move(bunnies, 1.f / 60.f);
        for (size_t i = 0; i < sprites.size(); ++i) sprites[i]->setPosition(bunnies[i].x, bunnies[i].y);
        d.drawFrame(1.f / 60.f);
        o.renderer.readFramebuffer(0, 0, 1, 1, px);  // waits for the frame to be drawn
        o.view->present();
        total += double(SDL_GetPerformanceCounter() - t0) / double(SDL_GetPerformanceFrequency());
        cpu += threadCpuSeconds() - c0;
        proc += processCpuSeconds() - p0;
        ++frames;
    }
    // One more frame, read back whole: the proof that it drew.
    move(bunnies, 1.f / 60.f);
    for (size_t i = 0; i < sprites.size(); ++i) sprites[i]->setPosition(bunnies[i].x, bunnies[i].y);
    d.drawFrame(1.f / 60.f);
    o.renderer.readFramebuffer(0, 0, kW, kH, px);
    o.view->present();
    state.counters["draw_calls"] = o.renderer.getLastFrameDrawCalls();
    if (provedDrawn(state, "ours", sheet, px)) record(state, "ours", sheet, total, cpu, proc, frames);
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
        setPeerAttributes();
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
    // SDL_Renderer makes its context current on its next call once SDL's current one is not it.
    releaseCurrentContext();
    auto bunnies = makeBunnies(int(state.range(0)));
    long frames = 0;
    double total = 0.0, cpu = 0.0, proc = 0.0;
    uint32_t pixel = 0;
    SDL_Rect onePx{0, 0, 1, 1};
    auto drawFrame = [&] {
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
    };
    for (auto _ : state) {
        uint64_t t0 = SDL_GetPerformanceCounter();
        double c0 = threadCpuSeconds(), p0 = processCpuSeconds();
        drawFrame();
        SDL_RenderReadPixels(p.r, &onePx, SDL_PIXELFORMAT_RGBA32, &pixel, 4);  // waits for the frame
        SDL_RenderPresent(p.r);
        total += double(SDL_GetPerformanceCounter() - t0) / double(SDL_GetPerformanceFrequency());
        cpu += threadCpuSeconds() - c0;
        proc += processCpuSeconds() - p0;
        ++frames;
    }
    drawFrame();
    std::vector<uint8_t> px(size_t(kW) * kH * 4);
    SDL_RenderReadPixels(p.r, nullptr, SDL_PIXELFORMAT_RGBA32, px.data(), kW * 4);
    SDL_RenderPresent(p.r);
    if (provedDrawn(state, "sdl", sheet, px)) record(state, "sdl", sheet, total, cpu, proc, frames);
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
        releaseCurrentContext();
        // The peers' framebuffer: 32-bit colour, no depth, no stencil, no multisampling.
        sf::ContextSettings settings(0, 0, 0);
        window = new sf::RenderWindow(sf::VideoMode(kW, kH, 32), "bench: SFML", sf::Style::Default, settings);
        window->setVerticalSyncEnabled(false);
        one = std::make_unique<sf::Texture>();
        sheet = std::make_unique<sf::Texture>();
        ok = one->loadFromFile(kFixtures + "bunny.png") && sheet->loadFromFile(kFixtures + "bunnies.png");
        one->setSmooth(true);  // bilinear, like ours
        sheet->setSmooth(true);
    }
    // SFML skips setActive(true) while it believes its context is current, though ours or SDL's
    // was made current since: deactivating first makes the activation real.
    void makeCurrent() {
        releaseCurrentContext();
        window->setActive(false);
        window->setActive(true);
        window->resetGLStates();
    }
    std::vector<uint8_t> readBack() {
        std::vector<uint8_t> px(size_t(kW) * kH * 4);
        glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        return px;
    }
};

template <typename DrawAll>
void timeSfml(benchmark::State& state, const char* who, bool sheet, std::vector<Bunny>& bunnies,
              DrawAll drawAll) {
    SfmlPeer& p = SfmlPeer::get();
    long frames = 0;
    double total = 0.0, cpu = 0.0, proc = 0.0;
    for (auto _ : state) {
        uint64_t t0 = SDL_GetPerformanceCounter();
        double c0 = threadCpuSeconds(), p0 = processCpuSeconds();
        move(bunnies, 1.f / 60.f);
        p.window->clear(sf::Color::Black);
        drawAll();
        glFinish();
        p.window->display();
        total += double(SDL_GetPerformanceCounter() - t0) / double(SDL_GetPerformanceFrequency());
        cpu += threadCpuSeconds() - c0;
        proc += processCpuSeconds() - p0;
        ++frames;
    }
    move(bunnies, 1.f / 60.f);
    p.window->clear(sf::Color::Black);
    drawAll();
    std::vector<uint8_t> px = p.readBack();
    p.window->display();
    if (provedDrawn(state, who, sheet, px)) record(state, who, sheet, total, cpu, proc, frames);
}

// Sprite by sprite: one sf::Sprite and one draw() each.
void BM_Sfml(benchmark::State& state, bool sheet) {
    SfmlPeer& p = SfmlPeer::get();
    if (!p.ok) {
        state.SkipWithError("SFML needs an X display (run under xvfb-run)");
        return;
    }
    p.makeCurrent();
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
    timeSfml(state, "sfml", sheet, bunnies, [&] {
        for (size_t i = 0; i < sprites.size(); ++i) {
            sprites[i].setPosition(bunnies[i].x, float(kH) - bunnies[i].y);
            p.window->draw(sprites[i]);
        }
    });
}

// Every quad in one vertex array, drawn at once.
void BM_SfmlVertexArray(benchmark::State& state, bool sheet) {
    SfmlPeer& p = SfmlPeer::get();
    if (!p.ok) {
        state.SkipWithError("SFML needs an X display (run under xvfb-run)");
        return;
    }
    p.makeCurrent();
    auto bunnies = makeBunnies(int(state.range(0)));
    sf::VertexArray quads(sf::Quads, bunnies.size() * 4);
    for (size_t i = 0; i < bunnies.size(); ++i) {
        const int f = int(i % 16);
        const float u = sheet ? float((f % 4) * kSpriteW) : 0.f, v = sheet ? float((f / 4) * kSpriteH) : 0.f;
        quads[i * 4 + 0].texCoords = {u, v};
        quads[i * 4 + 1].texCoords = {u + kSpriteW, v};
        quads[i * 4 + 2].texCoords = {u + kSpriteW, v + kSpriteH};
        quads[i * 4 + 3].texCoords = {u, v + kSpriteH};
    }
    sf::RenderStates states(sheet ? p.sheet.get() : p.one.get());
    timeSfml(state, "sfml_va", sheet, bunnies, [&] {
        for (size_t i = 0; i < bunnies.size(); ++i) {
            const float x = bunnies[i].x - kSpriteW / 2.f, y = float(kH) - bunnies[i].y - kSpriteH / 2.f;
            quads[i * 4 + 0].position = {x, y};
            quads[i * 4 + 1].position = {x + kSpriteW, y};
            quads[i * 4 + 2].position = {x + kSpriteW, y + kSpriteH};
            quads[i * 4 + 3].position = {x, y + kSpriteH};
        }
        p.window->draw(quads, states);
    });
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
            benchmark::RegisterBenchmark(("sfml_vertex_array/" + sc).c_str(), BM_SfmlVertexArray, sheet)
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
        return it == results().end() ? -1.0 : median(it->second);
    };
    auto cell = [](double v) {
        char b[16];
        if (v < 0.0)
            std::snprintf(b, sizeof b, "-");
        else
            std::snprintf(b, sizeof b, "%.2f", v);
        return std::string(b);
    };
    const char* peers[] = {"sdl", "sfml", "sfml_va"};
    for (const char* part : {"", "/proc", "/cpu"}) {
        const char* what = !*part ? "wall ms per frame (move + draw + wait for the rasteriser + present)"
                           : part[1] == 'p'
                               ? "CPU ms per frame of the whole process (with llvmpipe's threads)"
                               : "CPU ms per frame of the submitting thread";
        std::printf("\n%s\n", what);
        std::printf("%-6s %6s %9s %9s %9s %9s %18s\n", "scene", "N", "ours", "SDL", "SFML", "SFML-VA",
                    "ours/fastest peer");
        for (bool sheet : {false, true})
            for (int n : {1000, 10000, 50000}) {
                double o = get(key("ours", sheet, n) + part), peer = -1.0;
                std::string cells;
                for (const char* who : peers) {
                    const double v = get(key(who, sheet, n) + part);
                    if (v > 0.0 && (peer < 0.0 || v < peer)) peer = v;
                    char c[16];
                    std::snprintf(c, sizeof c, " %9s", cell(v).c_str());
                    cells += c;
                }
                std::string ratio = "-";
                if (o > 0.0 && peer > 0.0) {
                    ratio = cell(o / peer);
                    if (!*part) ratio += o / peer <= 0.8 ? " (goal met)" : " (goal 0.8)";
                }
                std::printf("%-6s %6d %9s%s %18s\n", sheet ? "sheet" : "one", n, cell(o).c_str(),
                            cells.c_str(), ratio.c_str());
            }
    }
    std::printf("\nlit pixels of %d in each case's read-back frame (fewer than %.0f: it did not draw)\n",
                kW * kH, kMinLitShare * kW * kH);
    for (bool sheet : {false, true})
        for (int n : {1000, 10000, 50000}) {
            std::printf("%-6s %6d", sheet ? "sheet" : "one", n);
            for (const char* who : {"ours", "sdl", "sfml", "sfml_va"}) {
                const double lit = get(key(who, sheet, n) + "/lit");
                std::printf(" %9s", lit < 0 ? "-" : std::to_string(long(lit)).c_str());
            }
            std::printf("\n");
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
    // Unless told otherwise: three repetitions of every case, in a random order across all cases,
    // so that ours and the peers meet the same moments of a shared machine's load; the table and
    // `make bench` take the medians.
    std::vector<char*> args(argv, argv + argc);
    bool repetitions = false, interleaving = false;
    for (int i = 1; i < argc; ++i) {
        repetitions = repetitions || std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
        interleaving =
            interleaving || std::strncmp(argv[i], "--benchmark_enable_random_interleaving", 38) == 0;
    }
    static char kRepetitions[] = "--benchmark_repetitions=3";
    static char kInterleaving[] = "--benchmark_enable_random_interleaving=true";
    if (!repetitions) args.push_back(kRepetitions);
    if (!interleaving) args.push_back(kInterleaving);
    int count = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    // The peers are made up front, in a fixed order, whatever order the cases then run in (SFML
    // looks at SDL's video driver to know whether there is an X display).
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        Ours::get();
        SdlPeer::get();
#ifdef ZW_HAVE_SFML
        SfmlPeer::get();
#endif
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printTable();
    return 0;
}
