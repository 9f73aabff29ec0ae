// "Bunnymark": N moving sprites drawn by our GL ES 2 renderer and by its peers in one run, vsync
// off, in a 360 x 640 window (SDL_VIDEODRIVER=offscreen works for ours and SDL's; SFML needs an X
// display, e.g. xvfb-run). The peers:
//   - SDL_Renderer's batched GL ES 2 renderer, one SDL_RenderCopy per sprite;
//   - SDL_Renderer drawing every quad in one SDL_RenderGeometry call a frame;
//   - SFML, drawing sprite by sprite (sf::Sprite, one draw() each);
//   - SFML drawing all quads in one draw of a vertex array (how a careful SFML user draws many sprites).
// Every one gets the same explicit framebuffer (8-bit RGBA, no depth, no stencil, double-buffered),
// the same pictures and filters bilinearly. The pictures are the bunnies without their clear border
// (bunny_shown.png, bunnies_shown.png): our renderer cuts quads to the texels that show and the peers
// do not, so with the bordered picture they would rasterise more pixels for the same frame.
// Each case first makes its own context current past the trackers SDL and SFML keep (each believes
// its context is still current when another library switched), and after its timed frames draws a
// proof frame with the same code: every sprite shrunk to one pixel at a place of its own (sprite i at
// column i mod 360, row i / 360). A case that leaves any of those N pixels black did not draw all
// its sprites and fails instead of reporting a time.
// Each iteration is one frame: move every sprite, draw, wait for the rasteriser, present. Two scenes:
// one texture, and 16 frames of one sprite sheet. At the end a table prints the medians of the
// repetitions (never of google benchmark's calibration runs): frame times and ours / the fastest peer
// (goal: <= 0.8 at every size), and the draw calls per frame of the renderer demo scene (goal: < 20).
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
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
constexpr int kSpriteW = 14, kSpriteH = 22;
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

// Where sprite i is drawn: its centre (y up, points = pixels) and its size. In the proof frame every
// sprite is one pixel, sprite i at column i % kW and row i / kW from the top.
struct Place {
    float x, y, w, h;
};
Place place(const std::vector<Bunny>& bunnies, size_t i, bool proof) {
    if (!proof) return {bunnies[i].x, bunnies[i].y, float(kSpriteW), float(kSpriteH)};
    return {float(i % kW) + 0.5f, float(kH) - float(i / kW) - 0.5f, 1.f, 1.f};
}
// The sheet's frame of sprite i, in texels from its top-left.
void sheetFrame(size_t i, int& u, int& v) {
    const int f = int(i % 16);
    u = (f % 4) * kSpriteW;
    v = (f / 4) * kSpriteH;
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

// ms per frame by (renderer, scene, n) for the table: wall time, the CPU time of the whole process
// and that of the thread that submits the frame (llvmpipe rasterises on threads of its own). Filled
// by the reporter from the runs google benchmark reports (each repetition once; the calibration runs
// that find an iteration count are never reported); the table shows their median.
std::map<std::string, std::vector<double>>& results() {
    static std::map<std::string, std::vector<double>> r;
    return r;
}
double median(std::vector<double> v) {
    if (v.empty()) return -1.0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
}
// The proof frame's sprites not seen: the first n pixels (rows from the top) still at the black clear
// colour. `bottomUp`: the rows as GL reads them, the bottom one first.
long missingSprites(const std::vector<uint8_t>& rgba, long n, bool bottomUp) {
    long missing = 0;
    for (long i = 0; i < n; ++i) {
        const long row = bottomUp ? kH - 1 - i / kW : i / kW;
        const size_t at = (size_t(row) * kW + size_t(i % kW)) * 4;
        if (at + 3 >= rgba.size() || (rgba[at] | rgba[at + 1] | rgba[at + 2]) <= 8) ++missing;
    }
    return missing;
}

// Fails the case unless its proof frame shows every sprite; true when it does.
bool provedDrawn(benchmark::State& state, const char* who, const std::vector<uint8_t>& rgba, bool bottomUp);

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
// The run's figures as its counters, and its key as its label (read back by the reporter).
void record(benchmark::State& state, const char* who, bool sheet, double seconds, double cpu, double proc,
            long frames) {
    const double perFrame = frames ? 1000.0 / double(frames) : 0.0;
    state.SetLabel(key(who, sheet, int(state.range(0))));
    state.counters["ms_per_frame"] = seconds * perFrame;
    state.counters["cpu_ms_per_frame"] = cpu * perFrame;
    state.counters["process_cpu_ms_per_frame"] = proc * perFrame;
}

bool provedDrawn(benchmark::State& state, const char* who, const std::vector<uint8_t>& rgba, bool bottomUp) {
    const long n = long(state.range(0));
    const long missing = missingSprites(rgba, n, bottomUp);
    state.counters["sprites_seen"] = double(n - missing);
    if (missing == 0) return true;
    const std::string why = std::string(who) + " did not draw every sprite: " + std::to_string(missing) +
                            " of " + std::to_string(n) + " missing from its proof frame";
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
        eng::SpriteFrameCache::instance().addSpriteFramesWithFile("bunnies_shown.plist");
        ok = true;
    }
    // Draw calls of the demo scene, after a few frames so its particles are alive. Measured once the
    // timed cases are done: the demo clips, and on this framebuffer (no stencil) a clip sends the
    // next frames through the renderer's clipping target, a full-screen copy a timed frame of
    // sprites would otherwise pay for.
    void measureDemo() {
        makeCurrent();
        eng::Director& d = eng::Director::instance();
        d.runWithScene(eng::createRenderDemoScene());
        for (int i = 0; i < 30; ++i) d.drawFrame(1.f / 60.f);
        demoDrawCalls = renderer.getLastFrameDrawCalls();
        demoQuads = renderer.getLastFrameQuads();
        d.runWithScene(eng::Scene::create());
        d.drawFrame(0.f);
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
    // A clip drawn earlier on this stencil-less framebuffer would send the timed frames through the
    // renderer's clipping target (a full-screen copy each): not what this case measures.
    if (o.renderer.isDrawingThroughClipTarget()) {
        state.SkipWithError("our renderer is still drawing through its clipping target");
        return;
    }
    eng::Director& d = eng::Director::instance();
    eng::Scene* scene = eng::Scene::create();
    auto bunnies = makeBunnies(int(state.range(0)));
    std::vector<eng::Sprite*> sprites;
    for (size_t i = 0; i < bunnies.size(); ++i) {
        eng::Sprite* s =
            sheet ? eng::Sprite::createWithSpriteFrameName("shown" + std::string(i % 16 < 10 ? "0" : "") +
                                                           std::to_string(i % 16) + ".png")
                  : eng::Sprite::create("bunny_shown.png");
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
    // The proof frame, read back whole: every sprite one pixel at its own place.
    for (size_t i = 0; i < sprites.size(); ++i) {
        const Place at = place(bunnies, i, true);
        sprites[i]->setPosition(at.x, at.y);
        sprites[i]->setScale(at.w / float(kSpriteW), at.h / float(kSpriteH));
    }
    d.drawFrame(1.f / 60.f);
    o.renderer.readFramebuffer(0, 0, kW, kH, px);  // top row first
    o.view->present();
    state.counters["draw_calls"] = o.renderer.getLastFrameDrawCalls();
    if (provedDrawn(state, "ours", px, false)) record(state, "ours", sheet, total, cpu, proc, frames);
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
        one = load("bunny_shown.png");
        sheet = load("bunnies_shown.png");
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
    auto drawFrame = [&](bool proof) {
        SDL_SetRenderDrawColor(p.r, 0, 0, 0, 255);
        SDL_RenderClear(p.r);
        for (size_t i = 0; i < bunnies.size(); ++i) {
            const Place at = place(bunnies, i, proof);
            SDL_FRect dst{at.x - at.w / 2.f, float(kH) - at.y - at.h / 2.f, at.w, at.h};
            if (sheet) {
                int u = 0, v = 0;
                sheetFrame(i, u, v);
                SDL_Rect src{u, v, kSpriteW, kSpriteH};
                SDL_RenderCopyF(p.r, p.sheet, &src, &dst);
            } else {
                SDL_RenderCopyF(p.r, p.one, nullptr, &dst);
            }
        }
    };
    for (auto _ : state) {
        uint64_t t0 = SDL_GetPerformanceCounter();
        double c0 = threadCpuSeconds(), p0 = processCpuSeconds();
        move(bunnies, 1.f / 60.f);
        drawFrame(false);
        SDL_RenderReadPixels(p.r, &onePx, SDL_PIXELFORMAT_RGBA32, &pixel, 4);  // waits for the frame
        SDL_RenderPresent(p.r);
        total += double(SDL_GetPerformanceCounter() - t0) / double(SDL_GetPerformanceFrequency());
        cpu += threadCpuSeconds() - c0;
        proc += processCpuSeconds() - p0;
        ++frames;
    }
    drawFrame(true);
    std::vector<uint8_t> px(size_t(kW) * kH * 4);
    SDL_RenderReadPixels(p.r, nullptr, SDL_PIXELFORMAT_RGBA32, px.data(), kW * 4);
    SDL_RenderPresent(p.r);
    if (provedDrawn(state, "sdl", px, false)) record(state, "sdl", sheet, total, cpu, proc, frames);
}

// SDL_Renderer's batched path: every sprite's two triangles in one SDL_RenderGeometry call a frame.
void BM_SdlGeometry(benchmark::State& state, bool sheet) {
    SdlPeer& p = SdlPeer::get();
    if (!p.r || !p.one || !p.sheet) {
        state.SkipWithError("SDL_Renderer unavailable");
        return;
    }
    releaseCurrentContext();
    auto bunnies = makeBunnies(int(state.range(0)));
    SDL_Texture* texture = sheet ? p.sheet : p.one;
    int texW = 0, texH = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &texW, &texH);
    std::vector<SDL_Vertex> vertices(bunnies.size() * 4);
    std::vector<int> indices(bunnies.size() * 6);
    for (size_t i = 0; i < bunnies.size(); ++i) {
        int u = 0, v = 0;
        if (sheet) sheetFrame(i, u, v);
        const float u0 = float(u) / float(texW), v0 = float(v) / float(texH);
        const float u1 = float(u + kSpriteW) / float(texW), v1 = float(v + kSpriteH) / float(texH);
        const SDL_FPoint uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
        for (int k = 0; k < 4; ++k) vertices[i * 4 + size_t(k)] = {{0.f, 0.f}, {255, 255, 255, 255}, uv[k]};
        const int b = int(i * 4), six[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
        std::copy(six, six + 6, indices.begin() + long(i * 6));
    }
    auto drawFrame = [&](bool proof) {
        SDL_SetRenderDrawColor(p.r, 0, 0, 0, 255);
        SDL_RenderClear(p.r);
        for (size_t i = 0; i < bunnies.size(); ++i) {
            const Place at = place(bunnies, i, proof);
            const float x0 = at.x - at.w / 2.f, y0 = float(kH) - at.y - at.h / 2.f;
            SDL_Vertex* q = &vertices[i * 4];
            q[0].position = {x0, y0};
            q[1].position = {x0 + at.w, y0};
            q[2].position = {x0 + at.w, y0 + at.h};
            q[3].position = {x0, y0 + at.h};
        }
        SDL_RenderGeometry(p.r, texture, vertices.data(), int(vertices.size()), indices.data(),
                           int(indices.size()));
    };
    long frames = 0;
    double total = 0.0, cpu = 0.0, proc = 0.0;
    uint32_t pixel = 0;
    SDL_Rect onePx{0, 0, 1, 1};
    for (auto _ : state) {
        uint64_t t0 = SDL_GetPerformanceCounter();
        double c0 = threadCpuSeconds(), p0 = processCpuSeconds();
        move(bunnies, 1.f / 60.f);
        drawFrame(false);
        SDL_RenderReadPixels(p.r, &onePx, SDL_PIXELFORMAT_RGBA32, &pixel, 4);  // waits for the frame
        SDL_RenderPresent(p.r);
        total += double(SDL_GetPerformanceCounter() - t0) / double(SDL_GetPerformanceFrequency());
        cpu += threadCpuSeconds() - c0;
        proc += processCpuSeconds() - p0;
        ++frames;
    }
    drawFrame(true);
    std::vector<uint8_t> px(size_t(kW) * kH * 4);
    SDL_RenderReadPixels(p.r, nullptr, SDL_PIXELFORMAT_RGBA32, px.data(), kW * 4);
    SDL_RenderPresent(p.r);
    if (provedDrawn(state, "sdl_geometry", px, false))
        record(state, "sdl_geometry", sheet, total, cpu, proc, frames);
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
        ok = one->loadFromFile(kFixtures + "bunny_shown.png") &&
             sheet->loadFromFile(kFixtures + "bunnies_shown.png");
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

// drawAll(proof) draws every sprite where place() puts it.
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
        drawAll(false);
        glFinish();
        p.window->display();
        total += double(SDL_GetPerformanceCounter() - t0) / double(SDL_GetPerformanceFrequency());
        cpu += threadCpuSeconds() - c0;
        proc += processCpuSeconds() - p0;
        ++frames;
    }
    p.window->clear(sf::Color::Black);
    drawAll(true);
    std::vector<uint8_t> px = p.readBack();  // bottom row first
    p.window->display();
    if (provedDrawn(state, who, px, true)) record(state, who, sheet, total, cpu, proc, frames);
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
        sprites[i].setTexture(sheet ? *p.sheet : *p.one);
        if (sheet) {
            int u = 0, v = 0;
            sheetFrame(i, u, v);
            sprites[i].setTextureRect(sf::IntRect(u, v, kSpriteW, kSpriteH));
        }
        sprites[i].setOrigin(kSpriteW / 2.f, kSpriteH / 2.f);
    }
    timeSfml(state, "sfml", sheet, bunnies, [&](bool proof) {
        for (size_t i = 0; i < sprites.size(); ++i) {
            const Place at = place(bunnies, i, proof);
            sprites[i].setPosition(at.x, float(kH) - at.y);
            if (proof) sprites[i].setScale(at.w / float(kSpriteW), at.h / float(kSpriteH));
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
        int fu = 0, fv = 0;
        if (sheet) sheetFrame(i, fu, fv);
        const float u = float(fu), v = float(fv);
        quads[i * 4 + 0].texCoords = {u, v};
        quads[i * 4 + 1].texCoords = {u + kSpriteW, v};
        quads[i * 4 + 2].texCoords = {u + kSpriteW, v + kSpriteH};
        quads[i * 4 + 3].texCoords = {u, v + kSpriteH};
    }
    sf::RenderStates states(sheet ? p.sheet.get() : p.one.get());
    timeSfml(state, "sfml_va", sheet, bunnies, [&](bool proof) {
        for (size_t i = 0; i < bunnies.size(); ++i) {
            const Place at = place(bunnies, i, proof);
            const float x = at.x - at.w / 2.f, y = float(kH) - at.y - at.h / 2.f;
            quads[i * 4 + 0].position = {x, y};
            quads[i * 4 + 1].position = {x + at.w, y};
            quads[i * 4 + 2].position = {x + at.w, y + at.h};
            quads[i * 4 + 3].position = {x, y + at.h};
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
            benchmark::RegisterBenchmark(("sdl_geometry/" + sc).c_str(), BM_SdlGeometry, sheet)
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
    const char* peers[] = {"sdl", "sdl_geometry", "sfml", "sfml_va"};
    for (const char* part : {"", "/proc", "/cpu"}) {
        const char* what = !*part ? "wall ms per frame (move + draw + wait for the rasteriser + present)"
                           : part[1] == 'p'
                               ? "CPU ms per frame of the whole process (with llvmpipe's threads)"
                               : "CPU ms per frame of the submitting thread";
        std::printf("\n%s\n", what);
        std::printf("%-6s %6s %9s %9s %9s %9s %9s %18s\n", "scene", "N", "ours", "SDL", "SDL-geom", "SFML",
                    "SFML-VA", "ours/fastest peer");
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
    std::printf("\nrepetitions behind each median (every one proved it drew all N sprites)\n");
    for (bool sheet : {false, true})
        for (int n : {1000, 10000, 50000}) {
            std::printf("%-6s %6d", sheet ? "sheet" : "one", n);
            for (const char* who : {"ours", "sdl", "sdl_geometry", "sfml", "sfml_va"}) {
                auto it = results().find(key(who, sheet, n));
                std::printf(" %9zu", it == results().end() ? size_t(0) : it->second.size());
            }
            std::printf("\n");
        }
    Ours& o = Ours::get();
    if (o.ok) o.measureDemo();
    if (o.ok)
        std::printf("\ndemo scene: %u draw calls per frame (goal < 20), %u quads\n", o.demoDrawCalls,
                    o.demoQuads);
}

// Passes everything on to the reporter the command line asked for, and keeps the figures of each
// run it reports: one per repetition, never google benchmark's calibration runs.
class CollectingReporter : public benchmark::BenchmarkReporter {
public:
    explicit CollectingReporter(std::unique_ptr<benchmark::BenchmarkReporter> shown)
        : mShown(std::move(shown)) {
        mShown->SetOutputStream(&std::cout);
        mShown->SetErrorStream(&std::cerr);
    }
    bool ReportContext(const Context& context) override { return mShown->ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred || run.report_label.empty()) continue;
            auto figure = [&](const char* counter, const char* suffix) {
                auto it = run.counters.find(counter);
                if (it != run.counters.end())
                    results()[run.report_label + suffix].push_back(double(it->second));
            };
            figure("ms_per_frame", "");
            figure("cpu_ms_per_frame", "/cpu");
            figure("process_cpu_ms_per_frame", "/proc");
        }
        mShown->ReportRuns(runs);
    }
    void Finalize() override { mShown->Finalize(); }

private:
    std::unique_ptr<benchmark::BenchmarkReporter> mShown;
};

}  // namespace

int main(int argc, char** argv) {
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "1");
    registerAll();
    // Unless told otherwise: three repetitions of every case, in a random order across all cases,
    // so that ours and the peers meet the same moments of a shared machine's load; the table and
    // `make bench` take the medians.
    std::vector<char*> args(argv, argv + argc);
    bool repetitions = false, interleaving = false, json = false;
    for (int i = 1; i < argc; ++i) {
        // Read before benchmark::Initialize, which takes the flags it knows out of the arguments.
        json = json || std::strcmp(argv[i], "--benchmark_format=json") == 0;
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
    CollectingReporter reporter(
        json ? std::unique_ptr<benchmark::BenchmarkReporter>(new benchmark::JSONReporter)
             : std::unique_ptr<benchmark::BenchmarkReporter>(new benchmark::ConsoleReporter));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    printTable();
    return 0;
}
