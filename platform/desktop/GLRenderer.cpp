#include "platform/desktop/GLRenderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_set>

#ifndef __EMSCRIPTEN__
#include <sched.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#endif

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/nodes/Label.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/Texture.h"
#include "platform/desktop/GLHeaders.h"
#include "platform/desktop/PictureCodec.h"

namespace eng {

namespace {

// GL objects may only be touched while the renderer that created them is alive.
bool gGLAlive = false;
// Textures whose every pixel is fully opaque: drawn at full alpha they need no blending.
std::unordered_set<uint32_t> gOpaqueTextures;

// Pixels (premultiplied) of textures not uploaded yet. A texture is made when it is first drawn,
// not when it is created: new label texts are made in the frame's update, and keeping GL out of
// the update keeps it from waiting on the driver; textures never drawn are never uploaded.
struct PendingPixels {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    bool swapped = false;  // already in BGRA order (a helper thread swapped it)
};
std::unordered_map<uint32_t, PendingPixels> gPendingTextures;
// The storage of the last pixels uploaded (their map node and pixel buffer, up to a 512 x 512
// picture's), kept for the next picture made from pixels: a text changing every few frames refills
// it instead of allocating a node and a buffer of its own.
std::unordered_map<uint32_t, PendingPixels>::node_type gSparePending;
constexpr size_t kSparePendingBytes = size_t(512) * 512 * 4;

// A texture's pending pixels, made from the kept storage when it has none yet.
PendingPixels& pendingFor(uint32_t tex) {
    auto it = gPendingTextures.find(tex);
    if (it != gPendingTextures.end()) return it->second;
    if (!gSparePending.empty()) {
        gSparePending.key() = tex;
        return gPendingTextures.insert(std::move(gSparePending)).position->second;
    }
    return gPendingTextures[tex];
}

constexpr GLuint kPosition = 0, kTexCoord = 1, kColor = 2;
constexpr size_t kMaxBatchVertices = 65532;  // 16-bit indices
// A batch of quads ends after this many, and once this many triangle pairs have been drawn since
// the last hand-off the driver is given them (glFlush). A software rasteriser (Mesa's llvmpipe)
// bins a frame's triangles on the submitting thread and rasterises only what it was handed: a
// frame of tens of thousands of sprites is then rasterised in parts while the rest is submitted,
// instead of all at its end (measured with bench_sprites: 15-20 % less wall time per frame at
// 10k and 50k sprites; smaller parts cost more than they overlap).
constexpr size_t kHandOffQuads = 4096;
constexpr size_t kHandOffVertices = kHandOffQuads * 4;

GLenum glFactor(BlendFactor f) {
    return static_cast<GLenum>(f);
}

// True when every pixel was fully opaque.
bool premultiplyInto(const uint8_t* src, uint8_t* dst, size_t pixels) {
    unsigned allAlpha = 255;
    for (size_t i = 0; i < pixels; ++i, src += 4, dst += 4) {
        unsigned a = src[3];
        allAlpha &= a;
        dst[0] = uint8_t((src[0] * a + 127) / 255);
        dst[1] = uint8_t((src[1] * a + 127) / 255);
        dst[2] = uint8_t((src[2] * a + 127) / 255);
        dst[3] = uint8_t(a);
    }
    return allAlpha == 255;
}

#ifndef GL_BGRA_EXT
#define GL_BGRA_EXT 0x80E1  // GL_EXT_texture_format_BGRA8888
#endif

// Set at init: the context takes BGRA textures (GL_EXT_texture_format_BGRA8888).
bool gBgraTextures = false;

// Whether the current context lists the extension (a whole word of GL_EXTENSIONS).
bool hasExtension(const char* name) {
    const char* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    const size_t n = std::strlen(name);
    for (const char* at = list; at && (at = std::strstr(at, name)) != nullptr; at += n)
        if ((at == list || at[-1] == ' ') && (at[n] == ' ' || at[n] == '\0')) return true;
    return false;
}

// Set at init: the largest texture side the driver takes.
GLint gMaxTextureSize = 2048;

// Reports (and so clears) the GL errors raised since the last check, naming what was being done;
// false when there was one. Left set, an error would be taken for a failure of a later call.
bool reportGLErrors(const char* what) {
    bool clean = true;
    for (int i = 0; i < 8; ++i) {
        const GLenum error = glGetError();
        if (error == GL_NO_ERROR) break;
        ENG_LOGE("GLRenderer: GL error 0x%04x %s", static_cast<unsigned>(error), what);
        clean = false;
    }
    return clean;
}

// Pictures are uploaded in BGRA order where the context takes it: Mesa's llvmpipe only considers
// BGRA textures for its linear path (rows of 8-bit pixels instead of its general per-pixel code)
// in the versions Debian ships. Render targets stay RGBA (the colour attachment every GL ES 2
// context can render to).
void uploadPremultiplied(GLuint tex, uint8_t* pm, int w, int h, bool bgra, bool swapped = false) {
    // A picture larger than the driver takes (a very long text) is scaled down to fit: the texture
    // keeps its size for drawing, only its detail is lost. Uploaded as it is, GL would refuse it.
    std::vector<uint8_t> fitted;
    if (w > gMaxTextureSize || h > gMaxTextureSize) {
        const int fw = std::min(w, int(gMaxTextureSize)), fh = std::min(h, int(gMaxTextureSize));
        ENG_LOGW("GLRenderer: a %dx%d texture is larger than the driver takes (%d); scaled to %dx%d", w, h,
                 int(gMaxTextureSize), fw, fh);
        fitted.resize(size_t(fw) * size_t(fh) * 4);
        for (int y = 0; y < fh; ++y) {
            const uint8_t* row = pm + size_t(int64_t(y) * h / fh) * size_t(w) * 4;
            for (int x = 0; x < fw; ++x)
                std::memcpy(&fitted[(size_t(y) * fw + x) * 4], row + size_t(int64_t(x) * w / fw) * 4, 4);
        }
        pm = fitted.data();
        w = fw;
        h = fh;
    }
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (bgra) {
        if (!swapped)
            for (size_t i = 0, n = size_t(w) * size_t(h) * 4; i < n; i += 4) std::swap(pm[i], pm[i + 2]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_BGRA_EXT, w, h, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE, pm);
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pm);
    }
    char what[64];
    std::snprintf(what, sizeof what, "uploading a %dx%d texture", w, h);
    reportGLErrors(what);
}

// Uploads a texture's pending pixels, if it has any (binding it to the active unit); the pending
// pixels are used up.
void uploadPending(GLuint tex, bool bgra = gBgraTextures) {
    auto it = gPendingTextures.find(tex);
    if (it == gPendingTextures.end()) return;
    uploadPremultiplied(tex, it->second.rgba.data(), it->second.width, it->second.height, bgra,
                        bgra && it->second.swapped);
    auto node = gPendingTextures.extract(it);
    if (node.mapped().rgba.capacity() <= kSparePendingBytes) gSparePending = std::move(node);
}

// The texels a texture shows, for textures with fully transparent texels to leave out. In texel
// coordinates (texel i covers [i, i + 1)): with bilinear filtering a pixel whose texture coordinate
// lies outside every part samples only fully transparent texels. `bounds` is the smallest such
// rectangle (most pictures are cut out with a transparent margin); `parts` are disjoint rectangles
// holding only the tiles of the picture that show, for big pictures that are mostly transparent
// (a star field: a few hundred small stars on a screen-sized picture). Render targets never have
// either: the GPU draws into them.
struct ShownTexels {
    struct Part {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    int width = 0, height = 0;
    Part bounds;
    std::vector<Part> parts;  // empty: the bounds alone
};
std::unordered_map<uint32_t, ShownTexels> gTrimBounds;

// Pictures of at least this many texels are looked at tile by tile; their tiles are kTileTexels
// square. The tiles are used when what shows of them is under half of the bounds' area.
constexpr long kSparseMinTexels = 256 * 256;
constexpr int kTileTexels = 32;

// A texel that is not fully transparent reaches the pixels whose coordinate lies within half a
// texel of it: [x - 0.5, x + 1.5) on each axis.
// True when the picture has fully transparent texels worth leaving out (`shown` says which).
bool findShownTexels(const std::vector<uint8_t>& pm, int w, int h, ShownTexels& shown) {
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    const bool sparse = long(w) * long(h) >= kSparseMinTexels;
    const int tilesX = (w + kTileTexels - 1) / kTileTexels, tilesY = (h + kTileTexels - 1) / kTileTexels;
    std::vector<ShownTexels::Part> tiles;
    std::vector<uint8_t> used;
    if (sparse) {
        tiles.resize(size_t(tilesX) * size_t(tilesY), ShownTexels::Part{1e9f, 1e9f, -1e9f, -1e9f});
        used.assign(tiles.size(), 0);
    }
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = pm.data() + size_t(y) * size_t(w) * 4;
        for (int x = 0; x < w; ++x) {
            if (row[x * 4 + 3] == 0) continue;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
            if (!sparse) continue;
            const float rx0 = float(x) - 0.5f, rx1 = float(x) + 1.5f, ry0 = float(y) - 0.5f,
                        ry1 = float(y) + 1.5f;
            const int tx0 = std::max(0, int(std::floor(rx0 / kTileTexels)));
            const int tx1 = std::min(tilesX - 1, int(std::floor(rx1 / kTileTexels)));
            const int ty0 = std::max(0, int(std::floor(ry0 / kTileTexels)));
            const int ty1 = std::min(tilesY - 1, int(std::floor(ry1 / kTileTexels)));
            for (int ty = ty0; ty <= ty1; ++ty) {
                for (int tx = tx0; tx <= tx1; ++tx) {
                    const size_t i = size_t(ty) * size_t(tilesX) + size_t(tx);
                    ShownTexels::Part& t = tiles[i];
                    const float left = float(tx * kTileTexels), bottom = float(ty * kTileTexels);
                    const float right = left + kTileTexels, top = bottom + kTileTexels;
                    t.x0 = std::min(t.x0, std::max(rx0, left));
                    t.x1 = std::max(t.x1, std::min(rx1, right));
                    t.y0 = std::min(t.y0, std::max(ry0, bottom));
                    t.y1 = std::max(t.y1, std::min(ry1, top));
                    used[i] = 1;
                }
            }
        }
    }
    if (x1 < 0) return false;  // nothing but transparent texels: drawn as it is
    shown = ShownTexels{};
    shown.width = w;
    shown.height = h;
    shown.bounds = {float(x0) - 0.5f, float(y0) - 0.5f, float(x1) + 1.5f, float(y1) + 1.5f};
    if (sparse) {
        // Tiles side by side with the same rows shown become one part.
        double area = 0;
        for (int ty = 0; ty < tilesY; ++ty) {
            for (int tx = 0; tx < tilesX; ++tx) {
                const size_t i = size_t(ty) * size_t(tilesX) + size_t(tx);
                if (!used[i]) continue;
                const ShownTexels::Part& t = tiles[i];
                if (!shown.parts.empty()) {
                    ShownTexels::Part& last = shown.parts.back();
                    if (last.x1 == t.x0 && last.y0 == t.y0 && last.y1 == t.y1) {
                        area += double(t.x1 - t.x0) * double(t.y1 - t.y0);
                        last.x1 = t.x1;
                        continue;
                    }
                }
                area += double(t.x1 - t.x0) * double(t.y1 - t.y0);
                shown.parts.push_back(t);
            }
        }
        const ShownTexels::Part& b = shown.bounds;
        if (area >= 0.5 * double(b.x1 - b.x0) * double(b.y1 - b.y0)) shown.parts.clear();
    }
    return !shown.parts.empty() || x0 > 0 || y0 > 0 || x1 < w - 1 || y1 < h - 1;
}

// A texture repainted keeps its entry (no node made again for a text that changes).
void noteTrimBounds(GLuint tex, const std::vector<uint8_t>& pm, int w, int h) {
    ShownTexels shown;
    if (!findShownTexels(pm, w, h, shown)) {
        gTrimBounds.erase(tex);
        return;
    }
    auto it = gTrimBounds.find(tex);
    if (it != gTrimBounds.end())
        it->second = std::move(shown);
    else
        gTrimBounds.emplace(tex, std::move(shown));
}

void noteOpacity(GLuint tex, bool opaque, const std::vector<uint8_t>& pm, int w, int h) {
    if (opaque) {
        gOpaqueTextures.insert(tex);
        gTrimBounds.erase(tex);
    } else {
        gOpaqueTextures.erase(tex);
        noteTrimBounds(tex, pm, w, h);
    }
}

// Premultiplied pixels become a texture's pending pixels; a new GL name when tex is 0.
GLuint setPixels(GLuint tex, std::vector<uint8_t>&& premultiplied, bool opaque, int w, int h) {
    if (!tex) glGenTextures(1, &tex);
    noteOpacity(tex, opaque, premultiplied, w, h);
    PendingPixels& p = gPendingTextures[tex];
    p.rgba = std::move(premultiplied);
    p.width = w;
    p.height = h;
    p.swapped = false;
    return tex;
}

// Straight-alpha pixels, premultiplied into the texture's pending storage.
GLuint setPixels(GLuint tex, const uint8_t* straightRgba, int w, int h) {
    if (!tex) glGenTextures(1, &tex);
    PendingPixels& p = pendingFor(tex);
    const size_t texels = size_t(w) * size_t(h);
    p.rgba.resize(texels * 4);
    const bool opaque = premultiplyInto(straightRgba, p.rgba.data(), texels);
    p.width = w;
    p.height = h;
    p.swapped = false;
    noteOpacity(tex, opaque, p.rgba, w, h);
    return tex;
}

// Uploaded at once (textures the renderer itself needs now).
GLuint uploadTexture(GLuint tex, const uint8_t* straightRgba, int w, int h) {
    tex = setPixels(tex, straightRgba, w, h);
    uploadPending(tex);
    return tex;
}

#ifndef __EMSCRIPTEN__
// Pictures are decoded on helper threads: a texture made from a PNG file gets its GL name and its
// size (from the file's header) at once, and its pixels are decoded, premultiplied, looked at for
// transparent texels and put in upload order meanwhile. The main thread takes them when it first
// needs them (drawing, uploading, asking whether the picture is opaque) and waits only if they are
// not ready then. A start-up builds its screens while their pictures decode, on the cores the
// main thread leaves free. Helper threads touch no GL and no shared state but their job.
struct DecodeJob {
    std::vector<uint8_t> bytes;
    std::string name;  // for the log line if it does not decode
    bool bgra = false;
    // Filled by the helper thread; read by the main thread once done.
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
    bool ok = false, opaque = false, trimmed = false;
    ShownTexels shown;
    std::string error;
    bool done = false;
    std::mutex mutex;
    std::condition_variable finished;

    void run() {
        int w = 0, h = 0;
        std::vector<uint8_t> px;
        std::string why;
        bool decoded = decodePictureQuietly(bytes, w, h, px, why);
        bool isOpaque = false, hasTrim = false;
        ShownTexels found;
        if (decoded) {
            isOpaque = premultiplyInto(px.data(), px.data(), size_t(w) * size_t(h));
            if (!isOpaque) hasTrim = findShownTexels(px, w, h, found);
            if (bgra)
                for (size_t i = 0, n = px.size(); i < n; i += 4) std::swap(px[i], px[i + 2]);
        }
        std::lock_guard<std::mutex> lock(mutex);
        pixels = std::move(px);
        width = w;
        height = h;
        ok = decoded;
        opaque = isOpaque;
        trimmed = hasTrim;
        shown = std::move(found);
        error = std::move(why);
        bytes = {};
        done = true;
        finished.notify_all();
    }
};

class PictureDecoder {
public:
    // Helper threads: the cores this process may run on, but one left to the main thread, at most 3.
    static int helperCount() {
        cpu_set_t set;
        CPU_ZERO(&set);
        const int cpus = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
        return std::max(0, std::min(3, cpus - 1));
    }
    explicit PictureDecoder(int helpers) {
        for (int i = 0; i < helpers; ++i) mThreads.emplace_back([this] { work(); });
    }
    ~PictureDecoder() {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mStopping = true;
        }
        mWake.notify_all();
        for (std::thread& t : mThreads) t.join();
    }
    void submit(std::shared_ptr<DecodeJob> job) {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mQueue.push_back(std::move(job));
        }
        mWake.notify_one();
    }
    // Waits until `job` is done. The waiting thread decodes meanwhile: the job itself if no helper
    // has started it yet, else other jobs still queued (the main thread's core would idle).
    void waitFor(const std::shared_ptr<DecodeJob>& job) {
        for (;;) {
            std::shared_ptr<DecodeJob> other;
            {
                std::lock_guard<std::mutex> lock(mMutex);
                auto queued = std::find(mQueue.begin(), mQueue.end(), job);
                if (queued != mQueue.end()) {
                    mQueue.erase(queued);
                    other = job;
                } else if (!mQueue.empty()) {
                    other = std::move(mQueue.front());
                    mQueue.pop_front();
                }
            }
            if (!other) break;
            other->run();
            if (other == job) return;
            std::lock_guard<std::mutex> lock(job->mutex);
            if (job->done) return;
        }
        std::unique_lock<std::mutex> lock(job->mutex);
        job->finished.wait(lock, [&] { return job->done; });
    }

private:
    void work() {
        for (;;) {
            std::shared_ptr<DecodeJob> job;
            {
                std::unique_lock<std::mutex> lock(mMutex);
                mWake.wait(lock, [this] { return mStopping || !mQueue.empty(); });
                // Jobs left when stopping are abandoned: nobody waits for them any more.
                if (mStopping) return;
                job = std::move(mQueue.front());
                mQueue.pop_front();
            }
            job->run();
        }
    }

    std::mutex mMutex;
    std::condition_variable mWake;
    std::deque<std::shared_ptr<DecodeJob>> mQueue;
    bool mStopping = false;
    std::vector<std::thread> mThreads;
};

// Made at the first picture decoded on a helper thread; ended with the renderer.
std::unique_ptr<PictureDecoder> gDecoder;
// Textures whose pixels are being decoded, by GL name.
std::unordered_map<uint32_t, std::shared_ptr<DecodeJob>> gDecoding;
// SDL2_image sets itself up at its first PNG, unguarded: that one is decoded on the main thread.
bool gDecodedOnMainThread = false;
long gDecodedLater = 0;

// The size a PNG file's header gives (its first chunk, IHDR); false when it is not a PNG.
bool pngSize(const std::vector<uint8_t>& bytes, int& width, int& height) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.size() < 33 || std::memcmp(bytes.data(), kSignature, 8) != 0 ||
        std::memcmp(bytes.data() + 12, "IHDR", 4) != 0)
        return false;
    auto be32 = [&](size_t at) {
        return (uint32_t(bytes[at]) << 24) | (uint32_t(bytes[at + 1]) << 16) |
               (uint32_t(bytes[at + 2]) << 8) | uint32_t(bytes[at + 3]);
    };
    const uint32_t w = be32(16), h = be32(20);
    if (w == 0 || h == 0 || w > 16384 || h > 16384) return false;  // left to the decoder to refuse
    width = int(w);
    height = int(h);
    return true;
}

// Starts decoding a PNG file for a new texture on a helper thread; false when it is decoded on
// the spot instead (not a PNG, no helper threads, SDL2_image not set up yet).
bool decodeLater(const std::vector<uint8_t>& bytes, const std::string& name, int& width, int& height,
                 uint32_t& handle) {
    if (!gDecodedOnMainThread || !pngSize(bytes, width, height)) return false;
    if (!gDecoder) {
        const int helpers = PictureDecoder::helperCount();
        if (helpers == 0) return false;
        gDecoder = std::make_unique<PictureDecoder>(helpers);
    }
    auto job = std::make_shared<DecodeJob>();
    job->bytes = bytes;
    job->name = name;
    job->bgra = gBgraTextures;
    GLuint tex = 0;
    glGenTextures(1, &tex);
    gOpaqueTextures.erase(tex);
    gTrimBounds.erase(tex);
    gPendingTextures.erase(tex);
    gDecoding[tex] = job;
    gDecoder->submit(std::move(job));
    handle = tex;
    return true;
}

// The decoded pixels of a texture become its pending pixels (waiting for them if need be), with
// what is known about its transparency. A picture that did not decode stays transparent.
void takeDecoded(uint32_t tex) {
    auto it = gDecoding.find(tex);
    if (it == gDecoding.end()) return;
    std::shared_ptr<DecodeJob> job = std::move(it->second);
    gDecoding.erase(it);
    gDecoder->waitFor(job);
    std::lock_guard<std::mutex> lock(job->mutex);
    ++gDecodedLater;
    PendingPixels& p = gPendingTextures[tex];
    if (!job->ok) {
        ENG_LOGE("Texture: cannot decode %s: %s", job->name.c_str(), job->error.c_str());
        p.rgba.assign(4, 0);  // one transparent texel: the texture keeps its size
        p.width = 1;
        p.height = 1;
        p.swapped = false;
        return;
    }
    p.rgba = std::move(job->pixels);
    p.width = job->width;
    p.height = job->height;
    p.swapped = job->bgra;
    if (job->opaque) gOpaqueTextures.insert(tex);
    if (job->trimmed) gTrimBounds[tex] = std::move(job->shown);
}

// Every texture still decoding, taken (or forgotten when `drop`: the textures are going).
void takeAllDecoded(bool drop) {
    if (drop) {
        gDecoding.clear();
        gDecoder.reset();
        return;
    }
    while (!gDecoding.empty()) takeDecoded(gDecoding.begin()->first);
}
#else
bool decodeLater(const std::vector<uint8_t>&, const std::string&, int&, int&, uint32_t&) {
    return false;
}
void takeDecoded(uint32_t) {}
void takeAllDecoded(bool) {}
constexpr long gDecodedLater = 0;
const std::unordered_map<uint32_t, int> gDecoding;
#endif

class GLTextureBackend : public TextureBackend {
public:
    bool createFromEncoded(const std::vector<uint8_t>& bytes, const std::string& nameForLog, int& width,
                           int& height, uint32_t& handle) override {
        if (gGLAlive && decodeLater(bytes, nameForLog, width, height, handle)) return true;
        std::vector<uint8_t> tight;
        if (!decodePicture(bytes, nameForLog, width, height, tight)) return false;
#ifndef __EMSCRIPTEN__
        gDecodedOnMainThread = true;
#endif
        if (!gGLAlive) {
            handle = 0;
            return true;
        }
        const bool opaque = premultiplyInto(tight.data(), tight.data(), size_t(width) * size_t(height));
        handle = setPixels(0, std::move(tight), opaque, width, height);
        return true;
    }
    bool createFromPixels(const uint8_t* rgba, int width, int height, uint32_t& handle) override {
        handle = gGLAlive ? setPixels(0, rgba, width, height) : 0;
        return true;
    }
    bool updatePixels(uint32_t handle, const uint8_t* rgba, int width, int height) override {
        takeDecoded(handle);  // the new pixels replace the decoded ones
        if (gGLAlive && handle) setPixels(handle, rgba, width, height);
        return true;
    }
    void destroy(uint32_t handle) override {
        GLuint t = handle;
#ifndef __EMSCRIPTEN__
        gDecoding.erase(t);  // a helper thread may still decode it; its result is dropped
#endif
        gOpaqueTextures.erase(t);
        gPendingTextures.erase(t);
        gTrimBounds.erase(t);
        if (gGLAlive && t) glDeleteTextures(1, &t);
    }
    bool isOpaque(uint32_t handle) const override {
        if (!gDecoding.empty()) takeDecoded(handle);
        return gOpaqueTextures.count(handle) != 0;
    }
    bool savePng(const std::string& path, const uint8_t* rgba, int width, int height) override {
        return encodePng(path, rgba, width, height);
    }
};

GLuint compileShader(GLenum type, const std::string& src, std::string& log) {
    GLuint sh = glCreateShader(type);
    const char* s = src.c_str();
    glShaderSource(sh, 1, &s, nullptr);
    glCompileShader(sh);
    GLint ok = 0;
    glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buf[1024] = {0};
        glGetShaderInfoLog(sh, sizeof buf - 1, nullptr, buf);
        log = std::string(type == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + buf;
        glDeleteShader(sh);
        return 0;
    }
    return sh;
}

bool buildProgram(const std::string& vs, const std::string& fs, uint32_t& handle, std::string& log) {
    if (!gGLAlive) {
        log = "no GL context";
        return false;
    }
    GLuint v = compileShader(GL_VERTEX_SHADER, vs, log);
    if (!v) return false;
    GLuint f = compileShader(GL_FRAGMENT_SHADER, fs, log);
    if (!f) {
        glDeleteShader(v);
        return false;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glBindAttribLocation(p, kPosition, "a_position");
    glBindAttribLocation(p, kTexCoord, "a_texCoord");
    glBindAttribLocation(p, kColor, "a_color");
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buf[1024] = {0};
        glGetProgramInfoLog(p, sizeof buf - 1, nullptr, buf);
        log = std::string("link: ") + buf;
        glDeleteProgram(p);
        return false;
    }
    handle = p;
    return true;
}

class GLProgramBackend : public ShaderProgramBackend {
public:
    bool build(const std::string& vs, const std::string& fs, uint32_t& handle, std::string& log) override {
        return buildProgram(vs, fs, handle, log);
    }
    void destroy(uint32_t handle) override {
        if (gGLAlive && handle) glDeleteProgram(handle);
    }
};

// Sprites drawn in plain white (no tint, full opacity) need no vertex colour: this program only
// samples the texture, so the driver fetches and interpolates no colour and multiplies nothing.
// (Mesa's llvmpipe has an 8-bit row-at-a-time path for such a shader, but only with a nearest
// sampler; with our bilinear one its rectangles take the general fragment code.)
const char* kTextureOnlyVertex =
    "attribute vec2 a_position;\n"
    "attribute vec2 a_texCoord;\n"
    "uniform mat4 u_mvp;\n"
    "varying vec2 v_texCoord;\n"
    "void main() {\n"
    "    v_texCoord = a_texCoord;\n"
    "    gl_Position = u_mvp * vec4(a_position, 0.0, 1.0);\n"
    "}\n";
const char* kTextureOnlyFragment =
    "precision mediump float;\n"
    "uniform sampler2D u_texture;\n"
    "varying vec2 v_texCoord;\n"
    "void main() {\n"
    "    gl_FragColor = texture2D(u_texture, v_texCoord);\n"
    "}\n";

const char* kAlphaTestFragment =
    "precision mediump float;\n"
    "uniform sampler2D u_texture;\n"
    "uniform float u_alphaThreshold;\n"
    "varying vec2 v_texCoord;\n"
    "varying vec4 v_color;\n"
    "void main() {\n"
    "    vec4 c = texture2D(u_texture, v_texCoord) * v_color;\n"
    "    if (c.a <= u_alphaThreshold) discard;\n"
    "    gl_FragColor = c;\n"
    "}\n";

}  // namespace

void unpremultiplyRGBA(uint8_t* p, size_t pixels) {
    for (size_t i = 0; i < pixels; ++i, p += 4) {
        unsigned a = p[3];
        if (a == 0 || a == 255) continue;
        for (int c = 0; c < 3; ++c) p[c] = uint8_t(std::min(255u, (p[c] * 255u + a / 2) / a));
    }
}

namespace {
class GLRenderTarget : public RenderTarget {
public:
    GLRenderTarget(int w, int h) : RenderTarget(w, h) {}
    ~GLRenderTarget() override {
        if (gGLAlive) {
            GLuint f = mHandle, r = mStencil;
            if (f) glDeleteFramebuffers(1, &f);
            if (r) glDeleteRenderbuffers(1, &r);
        }
    }
    bool create() {
        std::vector<uint8_t> clear(size_t(mWidth) * size_t(mHeight) * 4, 0);
        Texture* tex = Texture::createWithPixels(clear.data(), mWidth, mHeight);
        if (!tex) return false;
        tex->setFlippedVertically(true);
        mTexture = tex;
        uploadPending(tex->getHandle(), false);  // attached now, so made now
        gTrimBounds.erase(tex->getHandle());     // drawn into: whatever it holds may show
        GLuint fbo = 0, rb = 0;
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex->getHandle(), 0);
        glGenRenderbuffers(1, &rb);
        glBindRenderbuffer(GL_RENDERBUFFER, rb);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, mWidth, mHeight);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, rb);
        mHandle = fbo;
        mStencil = rb;
        GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (status != GL_FRAMEBUFFER_COMPLETE) {
            ENG_LOGE("RenderTarget: framebuffer incomplete (0x%x)", status);
            return false;
        }
        return true;
    }

private:
    uint32_t mStencil = 0;
};
}  // namespace

long GLRenderer::picturesDecodedLater() {
    return gDecodedLater;
}

GLRenderer::GLRenderer() = default;

GLRenderer::~GLRenderer() {
    shutdown();
}

bool GLRenderer::init() {
    if (mReady) return true;
    gGLAlive = true;
    std::string log;
    if (!buildProgram(ShaderProgram::defaultVertexSource(), ShaderProgram::defaultFragmentSource(),
                      mDefault.id, log) ||
        !buildProgram(ShaderProgram::defaultVertexSource(), kAlphaTestFragment, mAlphaTest.id, log) ||
        !buildProgram(kTextureOnlyVertex, kTextureOnlyFragment, mTextureOnly.id, log)) {
        ENG_LOGE("GLRenderer: cannot build the built-in programs: %s", log.c_str());
        gGLAlive = false;
        return false;
    }
    for (Program* p : {&mDefault, &mAlphaTest, &mTextureOnly}) {
        p->mvp = glGetUniformLocation(p->id, "u_mvp");
        p->texture = glGetUniformLocation(p->id, "u_texture");
        p->time = glGetUniformLocation(p->id, "u_time");
        p->alphaThreshold = glGetUniformLocation(p->id, "u_alphaThreshold");
    }
    glGenBuffers(kStreamBuffers, mVbos);
    glGenBuffers(kStreamBuffers, mIbos);
    for (int i = 0; i < kStreamBuffers; ++i) mVboBytes[i] = mIboBytes[i] = 0;
    glGenBuffers(1, &mQuadIbo);
    mQuadIboQuads = 0;  // filled as batches need it
    const uint8_t white[4] = {255, 255, 255, 255};
    mWhite = uploadTexture(0, white, 1, 1);
    TextureCache::instance().setBackend(std::make_unique<GLTextureBackend>());
    ShaderProgram::setBackend(std::make_unique<GLProgramBackend>());
    mVerts.reserve(kMaxBatchVertices);
    mIndices.reserve(kMaxBatchVertices / 4 * 6);
    if (const char* trace = std::getenv("ZW_RENDER_TRACE")) mTraceFrame = std::atol(trace);
    gBgraTextures = hasExtension("GL_EXT_texture_format_BGRA8888");
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &gMaxTextureSize);
    if (gMaxTextureSize < 64) gMaxTextureSize = 64;
    GLint stencilBits = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    mScreenHasStencil = stencilBits >= 8;
    // Text drawn to real pixels is rasterised at the screen's pixels per point, not scaled up.
    Label::setRasterAtViewScale(true);
    Label::setRasterWhenDrawn(true);
    mReady = true;
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    ENG_LOGI("GLRenderer: %s on %s", version ? version : "?", renderer ? renderer : "?");
    return true;
}

void GLRenderer::shutdown() {
    if (!mReady) return;
    Label::setRasterAtViewScale(false);
    Label::setRasterWhenDrawn(false);
    // Cached textures and programs go while GL is still there; anything released later
    // only forgets its handle.
    mSceneTarget = nullptr;
    mRedirected = false;
    mSceneTargetFramesLeft = 0;
    TextureCache::instance().removeAllTextures();
    takeAllDecoded(true);
    gPendingTextures.clear();
    gSparePending = {};
    gTrimBounds.clear();
    gOpaqueTextures.clear();
    glDeleteBuffers(kStreamBuffers, mVbos);
    glDeleteBuffers(kStreamBuffers, mIbos);
    glDeleteBuffers(1, &mQuadIbo);
    glDeleteTextures(1, &mWhite);
    glDeleteProgram(mDefault.id);
    glDeleteProgram(mAlphaTest.id);
    glDeleteProgram(mTextureOnly.id);
    mReady = false;
    gGLAlive = false;
    ShaderProgram::setBackend(nullptr);
    mCustom.clear();
}

void GLRenderer::setTarget(const TargetState& t) {
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glViewport(t.vx, t.vy, t.vw, t.vh);
    mViewMinX = 0.f;
    mViewMinY = 0.f;
    mViewMaxX = t.projW;
    mViewMaxY = t.projH;
}

void GLRenderer::beginFrame(const Size& framePixels, const Size& design) {
    mDrawCalls = 0;
    mQuads = 0;
    mQuadsSinceHandOff = 0;
    if (!mReady) return;
    mTracing = ++mFrameNumber == mTraceFrame;
    mTargetStack.clear();
    mTarget = TargetState{};
    mTarget.vw = int(framePixels.width);
    mTarget.vh = int(framePixels.height);
    float scale = design.width > 0.f ? framePixels.width / design.width : 1.f;
    if (scale <= 0.f) scale = 1.f;
    mTarget.projW = framePixels.width / scale;
    mTarget.projH = framePixels.height / scale;
    mRedirected = false;
    if (mSceneTargetFramesLeft > 0) {
        --mSceneTargetFramesLeft;
        redirectToSceneTarget(false);
    } else {
        mSceneTarget = nullptr;
    }
    setTarget(mTarget);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilMask(0xff);
    glClearColor(mClearColor.r, mClearColor.g, mClearColor.b, mClearColor.a);
    // Only the colour: the stencil (and the depth nothing uses) is cleared by the frame's first
    // clip. Most frames never clip through the stencil, and clearing it writes as many bytes as the
    // colour does (a 24/8 depth-stencil buffer: four a pixel).
    glClear(GL_COLOR_BUFFER_BIT);
    mTarget.stencilWritten = kStencilNotCleared;
    mBoundBlend = kUnknownBlend;
    mBoundTexture = 0;
    mBoundProgram = 0;
    mWritingStencil = false;
    mIgnoredStencilLevels = 0;
    mAlphaThreshold = 1.f;
}

void GLRenderer::endFrame() {
    if (!mReady) return;
    flush();
    while (!mTargetStack.empty()) popRenderTarget();
    const bool redirected = mRedirected;  // presenting the scene target ends the redirection
    if (mRedirected) presentSceneTarget();
    if (mCaptureRequested) {
        mCaptureRequested = false;
        mCaptureW = mTarget.vw;
        mCaptureH = mTarget.vh;
        if (!readFramebuffer(0, 0, mCaptureW, mCaptureH, mCapture)) mCapture.clear();
    }
    if (mTracing)
        std::fprintf(stderr, "render trace: frame %ld: %u draw calls, %u quads%s\n", mFrameNumber, mDrawCalls,
                     mQuads, redirected ? ", through the clipping target" : "");
    mLastDrawCalls = mDrawCalls;
    mLastQuads = mQuads;
}

namespace {

// A quad (corners bottom-left, bottom-right, top-left, top-right: a parallelogram whose u runs
// along its bottom edge and v along its left one, as sprites make them) cut down to the part whose
// pixels can sample a texel that is not fully transparent. With bilinear filtering a pixel whose
// texture coordinate lies more than half a texel outside the shown texels blends only transparent
// ones: zero in every channel (premultiplied), which leaves the target as it was with every blend
// function but a constant colour's. So the cut quads draw the same pixels with less rasterising.
class QuadCutter {
public:
    // False when the quad is not of that shape (it is then drawn as it is).
    bool accept(const Vertex in[4]) {
        mIn = in;
        const Vertex &bl = in[0], &br = in[1], &tl = in[2], &tr = in[3];
        if (bl.v != br.v || tl.v != tr.v || bl.u != tl.u || br.u != tr.u) return false;
        if (bl.color != br.color || bl.color != tl.color || bl.color != tr.color) return false;
        ex = br.x - bl.x, ey = br.y - bl.y, fx = tl.x - bl.x, fy = tl.y - bl.y;
        const float tol = 1e-3f * (std::fabs(ex) + std::fabs(ey) + std::fabs(fx) + std::fabs(fy));
        return std::fabs(bl.x + ex + fx - tr.x) <= tol && std::fabs(bl.y + ey + fy - tr.y) <= tol;
    }
    // The share of the texture's area the accepted quad samples.
    float textureShare() const { return std::fabs((mIn[1].u - mIn[0].u) * (mIn[2].v - mIn[0].v)); }
    enum class Cut { Nothing, Whole, Part };
    // The accepted quad cut to the texels of `part` (texel coordinates of a width x height texture).
    Cut cut(const ShownTexels::Part& part, int width, int height, Vertex out[4]) const {
        const Vertex &bl = mIn[0], &br = mIn[1], &tl = mIn[2];
        float s0 = 0.f, s1 = 1.f, t0 = 0.f, t1 = 1.f;
        if (!range(bl.u, br.u, float(width), part.x0, part.x1, s0, s1)) return Cut::Nothing;
        if (!range(bl.v, tl.v, float(height), part.y0, part.y1, t0, t1)) return Cut::Nothing;
        if (s0 <= 0.f && s1 >= 1.f && t0 <= 0.f && t1 >= 1.f) return Cut::Whole;
        const float du = br.u - bl.u, dv = tl.v - bl.v;
        const float ss[4] = {s0, s1, s0, s1}, ts[4] = {t0, t0, t1, t1};
        for (int i = 0; i < 4; ++i) {
            out[i].x = bl.x + ss[i] * ex + ts[i] * fx;
            out[i].y = bl.y + ss[i] * ey + ts[i] * fy;
            out[i].u = bl.u + ss[i] * du;
            out[i].v = bl.v + ts[i] * dv;
            out[i].color = bl.color;
        }
        return Cut::Part;
    }

private:
    // The range of the quad's parameter along one edge whose coordinate c0 + (c1 - c0) s lies in
    // [lo, hi] (texels), clamped to [0, 1]; false when it is empty.
    static bool range(float c0, float c1, float size, float lo, float hi, float& s0, float& s1) {
        const float a = c0 * size, d = (c1 - c0) * size;
        if (d == 0.f) return a >= lo && a < hi;
        s0 = (lo - a) / d;
        s1 = (hi - a) / d;
        if (s0 > s1) std::swap(s0, s1);
        s0 = std::max(s0, 0.f);
        s1 = std::min(s1, 1.f);
        return s0 < s1;
    }

    const Vertex* mIn = nullptr;
    float ex = 0, ey = 0, fx = 0, fy = 0;
};

}  // namespace

void GLRenderer::append(const DrawState& state, const Vertex* v, size_t vc, const uint16_t* idx, size_t ic,
                        bool quads) {
    if (!mReady || vc == 0) return;
    if (vc > kMaxBatchVertices || (quads && vc > kHandOffVertices)) {
        // Only quads can be split; triangle lists that big are refused.
        if (!quads) {
            ENG_LOGE("GLRenderer: %zu vertices in one triangle list; not drawn", vc);
            return;
        }
        size_t perRun = kHandOffQuads;
        for (size_t q = 0; q < vc / 4; q += perRun)
            append(state, v + q * 4, std::min(perRun, vc / 4 - q) * 4, nullptr, 0, true);
        return;
    }
    // A triangle list larger than a hand-off's worth is drawn as a batch of its own.
    if (mHaveBatch && (state != mBatchState || mVerts.size() + vc > kHandOffVertices)) flush();
    if (!mHaveBatch) mBatchQuadsOnly = true;
    mBatchState = state;
    mHaveBatch = true;
    // A batch of quads only draws with the prebuilt quad index buffer; once triangles join it,
    // indices are written out for everything.
    if (!quads && mBatchQuadsOnly) {
        mBatchQuadsOnly = false;
        appendQuadIndices(0, mVerts.size() / 4);
    }
    const uint16_t base = uint16_t(mVerts.size());
    // Quads of a picture with a transparent margin are cut to what can show (not while writing the
    // stencil, where every covered pixel counts, nor with a program of the caller's).
    const ShownTexels* trim = nullptr;
    // A transparent texel draws zero, which leaves the target alone only where the blend keeps all
    // of the target for it (one, one minus the source's alpha or colour).
    const BlendFactor keep = state.blend.dst;
    const bool zeroKeepsTarget = keep == BlendFactor::One || keep == BlendFactor::OneMinusSrcAlpha ||
                                 keep == BlendFactor::OneMinusSrcColor;
    // A picture still decoding is taken first: its transparent texels are known from then on.
    if (!gDecoding.empty() && state.texture) takeDecoded(state.texture->getHandle());
    if (quads && zeroKeepsTarget && !gTrimBounds.empty() && state.texture && !mWritingStencil &&
        !(state.program && state.program->getHandle())) {
        auto it = gTrimBounds.find(state.texture->getHandle());
        if (it != gTrimBounds.end()) trim = &it->second;
    }
    if (quads) mQuads += unsigned(vc / 4);
    if (trim) {
        QuadCutter cutter;
        for (size_t q = 0; q < vc; q += 4) {
            if (!cutter.accept(v + q)) {
                appendQuad(state, v + q);
                continue;
            }
            // A picture drawn (nearly) whole goes tile by tile where it has tiles; a part of it
            // (a sheet's frame) is only cut to the picture's bounds.
            const bool byParts = !trim->parts.empty() && cutter.textureShare() >= 0.5f;
            const ShownTexels::Part* parts = byParts ? trim->parts.data() : &trim->bounds;
            const size_t partCount = byParts ? trim->parts.size() : 1;
            for (size_t i = 0; i < partCount; ++i) {
                Vertex cut[4];
                const QuadCutter::Cut c = cutter.cut(parts[i], trim->width, trim->height, cut);
                if (c == QuadCutter::Cut::Nothing) continue;
                if (c == QuadCutter::Cut::Whole) {
                    appendQuad(state, v + q);
                    break;
                }
                appendQuad(state, cut);
            }
        }
        return;
    }
    mVerts.insert(mVerts.end(), v, v + vc);
    if (quads) {
        if (!mBatchQuadsOnly) appendQuadIndices(base, vc / 4);
    } else {
        for (size_t i = 0; i < ic; ++i) {
            if (idx[i] >= vc) continue;  // a bad index would read outside the batch
            mIndices.push_back(uint16_t(base + idx[i]));
        }
    }
}

// One quad of the current batch (state), which goes on in a new batch when this one is full (a
// picture cut into more parts than it had quads).
void GLRenderer::appendQuad(const DrawState& state, const Vertex* four) {
    if (mVerts.size() + 4 > kHandOffVertices) {
        flush();
        mHaveBatch = true;
        mBatchState = state;
        mBatchQuadsOnly = true;
    }
    if (!mBatchQuadsOnly) appendQuadIndices(mVerts.size(), 1);
    mVerts.insert(mVerts.end(), four, four + 4);
}

void GLRenderer::appendQuadIndices(size_t firstVertex, size_t quadCount) {
    for (size_t q = 0; q < quadCount; ++q) {
        uint16_t b = uint16_t(firstVertex + q * 4);
        const uint16_t six[6] = {
            b, uint16_t(b + 1), uint16_t(b + 2), uint16_t(b + 2), uint16_t(b + 1), uint16_t(b + 3)};
        mIndices.insert(mIndices.end(), six, six + 6);
    }
}

void GLRenderer::drawQuads(const DrawState& state, const Vertex* vertices, size_t quadCount) {
    append(state, vertices, quadCount * 4, nullptr, 0, true);
}

void GLRenderer::drawTriangles(const DrawState& state, const Vertex* vertices, size_t vertexCount,
                               const uint16_t* indices, size_t indexCount) {
    append(state, vertices, vertexCount, indices, indexCount, false);
}

GLRenderer::Program& GLRenderer::programFor(uint32_t handle) {
    auto it = mCustom.find(handle);
    if (it != mCustom.end()) return it->second;
    Program p;
    p.id = handle;
    p.mvp = glGetUniformLocation(handle, "u_mvp");
    p.texture = glGetUniformLocation(handle, "u_texture");
    p.time = glGetUniformLocation(handle, "u_time");
    return mCustom.emplace(handle, p).first->second;
}

void GLRenderer::traceBatch(uint32_t tex, const BlendFunc& blend, uint32_t program, size_t indexCount,
                            double drawMs) const {
    // Pixels covered: the triangles' area in the target's pixels (overdraw, before clipping).
    double area = 0;
    auto triangle = [&](const Vertex& a, const Vertex& b, const Vertex& c) {
        area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5;
    };
    if (mBatchQuadsOnly) {
        for (size_t q = 0; q + 3 < mVerts.size(); q += 4) {
            triangle(mVerts[q], mVerts[q + 1], mVerts[q + 2]);
            triangle(mVerts[q + 2], mVerts[q + 1], mVerts[q + 3]);
        }
    } else {
        for (size_t i = 0; i + 2 < mIndices.size(); i += 3)
            triangle(mVerts[mIndices[i]], mVerts[mIndices[i + 1]], mVerts[mIndices[i + 2]]);
    }
    const double pixels =
        area * double(mTarget.vw) / double(mTarget.projW) * double(mTarget.vh) / double(mTarget.projH);
    const Texture* t = mBatchState.texture;
    std::fprintf(
        stderr,
        "render trace: target %u texture %u (%dx%d %s) blend 0x%x/0x%x program %u: %zu vertices, %zu "
        "indices, %.0f pixels%s%s; the draw call took %.2f ms\n",
        mTarget.fbo, tex, t ? t->getPixelsWide() : 1, t ? t->getPixelsHigh() : 1,
        t ? (t->getPath().empty() ? "made" : t->getPath().c_str()) : "white", unsigned(blend.src),
        unsigned(blend.dst), program, mVerts.size(), indexCount, pixels,
        mTarget.stencilLevel ? ", stencil-clipped" : "", mWritingStencil ? ", stencil mask" : "", drawMs);
}

// The shared quad index buffer (bound) covers at least quadCount quads; it grows by doubling, so
// start-up does not build indices for the largest batch there could be.
void GLRenderer::growQuadIndices(size_t quadCount) {
    if (quadCount <= mQuadIboQuads) return;
    size_t quads = std::max<size_t>(1024, mQuadIboQuads * 2);
    while (quads < quadCount) quads *= 2;
    quads = std::min(quads, kMaxBatchVertices / 4);
    // mIndices is free: a batch of quads only has no indices of its own.
    mIndices.clear();
    appendQuadIndices(0, quads);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mIndices.size() * sizeof(uint16_t)), mIndices.data(),
                 GL_STATIC_DRAW);
    mIndices.clear();
    mQuadIboQuads = quads;
}

GLRenderer::BatchColors GLRenderer::batchColors() const {
    BatchColors c;
    for (const Vertex& v : mVerts) {
        c.opaque = c.opaque && v.color.a == 255;
        c.white = c.white && v.color.r == 255 && v.color.g == 255 && v.color.b == 255 && v.color.a == 255;
        if (!c.opaque) break;
    }
    return c;
}

void GLRenderer::applyBlend(const BlendFunc& blend) {
    if (blend == mBoundBlend) return;
    if (blend == BlendFunc::DISABLE) {
        glDisable(GL_BLEND);
    } else {
        if (mBoundBlend == BlendFunc::DISABLE || mBoundBlend == kUnknownBlend) glEnable(GL_BLEND);
        glBlendFunc(glFactor(blend.src), glFactor(blend.dst));
    }
    mBoundBlend = blend;
}

// A batch's vertices or indices into the bound stream buffer. Its storage is only (re)made when a
// batch outgrows it, to the next power of two: orphaning with glBufferData at each batch's own size
// makes a driver that keeps a buffer's storage only across same-sized calls (Mesa) free the storage
// and allocate it anew for nearly every batch (the last of a frame is smaller than the full ones).
void GLRenderer::streamInto(uint32_t target, size_t& capacity, const void* data, size_t bytes) {
    if (bytes > capacity) {
        size_t grown = 4096;
        while (grown < bytes) grown *= 2;
        glBufferData(target, GLsizeiptr(grown), nullptr, GL_STREAM_DRAW);
        capacity = grown;
    }
    glBufferSubData(target, 0, GLsizeiptr(bytes), data);
}

void GLRenderer::flush() {
    const size_t indexCount = mBatchQuadsOnly ? mVerts.size() / 4 * 6 : mIndices.size();
    if (!mHaveBatch || indexCount == 0) {
        mVerts.clear();
        mIndices.clear();
        mHaveBatch = false;
        return;
    }
    Program* prog = &mDefault;
    const bool custom = mBatchState.program && mBatchState.program->getHandle();
    const BatchColors colors = custom ? BatchColors{false, false} : batchColors();
    if (mWritingStencil && mAlphaThreshold < 1.f)
        prog = &mAlphaTest;
    else if (custom)
        prog = &programFor(mBatchState.program->getHandle());
    else if (colors.white)
        prog = &mTextureOnly;
    if (mBoundProgram != prog->id) {
        glUseProgram(prog->id);
        mBoundProgram = prog->id;
    }
    // Column-major orthographic projection of the current target's design area.
    const float sx = 2.f / mTarget.projW, sy = 2.f / mTarget.projH;
    const float mvp[16] = {sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, 1, 0, -1, -1, 0, 1};
    glUniformMatrix4fv(prog->mvp, 1, GL_FALSE, mvp);
    if (prog->texture >= 0) glUniform1i(prog->texture, 0);
    if (prog->time >= 0) glUniform1f(prog->time, mTime);
    if (prog == &mAlphaTest) glUniform1f(prog->alphaThreshold, mAlphaThreshold);
    if (prog != &mDefault && prog != &mAlphaTest && mBatchState.program) {
        for (const auto& u : mBatchState.program->getUniforms()) {
            auto it = prog->custom.find(u.name);
            if (it == prog->custom.end())
                it = prog->custom.emplace(u.name, glGetUniformLocation(prog->id, u.name.c_str())).first;
            if (it->second < 0) continue;
            switch (u.components) {
                case 1:
                    glUniform1f(it->second, u.values[0]);
                    break;
                case 2:
                    glUniform2f(it->second, u.values[0], u.values[1]);
                    break;
                default:
                    glUniform4f(it->second, u.values[0], u.values[1], u.values[2], u.values[3]);
                    break;
            }
        }
    }
    const uint32_t tex =
        mBatchState.texture && mBatchState.texture->getHandle() ? mBatchState.texture->getHandle() : mWhite;
    if (!gDecoding.empty()) takeDecoded(tex);
    if (!gPendingTextures.empty() && gPendingTextures.count(tex)) {
        glActiveTexture(GL_TEXTURE0);
        uploadPending(tex);  // leaves it bound
        mBoundTexture = tex;
    }
    if (tex != mBoundTexture) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, tex);
        mBoundTexture = tex;
    }
    BlendFunc blend = mBatchState.blend;
    if ((prog == &mDefault || prog == &mTextureOnly) &&
        (blend == BlendFunc::ALPHA_PREMULTIPLIED || blend == BlendFunc::ALPHA_NON_PREMULTIPLIED) &&
        colors.opaque && gOpaqueTextures.count(tex))
        blend = BlendFunc::DISABLE;  // the same pixels, and a software rasteriser skips reading the target
    applyBlend(blend);
    mStream = (mStream + 1) % kStreamBuffers;
    glBindBuffer(GL_ARRAY_BUFFER, mVbos[mStream]);
    streamInto(GL_ARRAY_BUFFER, mVboBytes[mStream], mVerts.data(), mVerts.size() * sizeof(Vertex));
    if (mBatchQuadsOnly) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mQuadIbo);
        growQuadIndices(mVerts.size() / 4);
    } else {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mIbos[mStream]);
        streamInto(GL_ELEMENT_ARRAY_BUFFER, mIboBytes[mStream], mIndices.data(),
                   mIndices.size() * sizeof(uint16_t));
    }
    glEnableVertexAttribArray(kPosition);
    glEnableVertexAttribArray(kTexCoord);
    // The texture-only program reads no colour: the driver need not fetch it either.
    if (prog == &mTextureOnly)
        glDisableVertexAttribArray(kColor);
    else
        glEnableVertexAttribArray(kColor);
    glVertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(0));
    glVertexAttribPointer(kTexCoord, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(8));
    glVertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(16));
    const auto drawStart = std::chrono::steady_clock::now();
    glDrawElements(GL_TRIANGLES, GLsizei(indexCount), GL_UNSIGNED_SHORT, nullptr);
    mQuadsSinceHandOff += indexCount / 6;
    if (mQuadsSinceHandOff >= kHandOffQuads) {
        glFlush();
        mQuadsSinceHandOff = 0;
    }
    ++mDrawCalls;
    if (mTracing)
        traceBatch(
            tex, blend, prog->id, indexCount,
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - drawStart).count());
    mVerts.clear();
    mIndices.clear();
    mHaveBatch = false;
}

// --- stencil: level n (1-based) owns bit n-1; content passes where every active level's bit
// matches (set for normal levels, clear for inverted ones).

void GLRenderer::beginStencilMask(float alphaThreshold) {
    if (!mReady) return;
    flush();
    if (mTarget.stencilLevel >= 8) {
        ++mIgnoredStencilLevels;
        if (mIgnoredStencilLevels == 1)
            ENG_LOGW("GLRenderer: more than 8 nested clipping levels; not clipped");
        mWritingStencil = true;
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        return;
    }
    if (mTarget.fbo == 0 && !mScreenHasStencil) {
        mSceneTargetFramesLeft = kSceneTargetFrames;
        if (!mRedirected && !redirectToSceneTarget(true)) {
            ++mIgnoredStencilLevels;
            if (mIgnoredStencilLevels == 1) ENG_LOGW("GLRenderer: no stencil buffer; not clipped");
            mWritingStencil = true;
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            return;
        }
    }
    if (mTarget.stencilWritten == kStencilNotCleared) {
        // The frame's first clip on this target: no level is active yet, the whole stencil is
        // cleared at once (outside any scissor, as the frame's clear would have been).
        glDisable(GL_SCISSOR_TEST);
        glStencilMask(0xff);
        glClearStencil(0);
        glClear(GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        applyScissor();
        mTarget.stencilWritten = 0;
    }
    ++mTarget.stencilLevel;
    const GLuint bit = 1u << (mTarget.stencilLevel - 1);
    glEnable(GL_STENCIL_TEST);
    glStencilMask(bit);
    // The level's bit starts clear; a masked clear of the whole stencil is only needed when an
    // earlier clip on this target wrote that bit (most frames have one clip, after the frame's clear).
    if (mTarget.stencilWritten & bit) {
        glClearStencil(0);
        glClear(GL_STENCIL_BUFFER_BIT);
    }
    mTarget.stencilWritten |= bit;
    glStencilFunc(GL_NEVER, GLint(bit), bit);
    glStencilOp(GL_REPLACE, GL_KEEP, GL_KEEP);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    mWritingStencil = true;
    mAlphaThreshold = alphaThreshold;
}

void GLRenderer::applyStencilContent() {
    if (mTarget.stencilLevel == 0) {
        glDisable(GL_STENCIL_TEST);
        return;
    }
    const GLuint mask = (1u << mTarget.stencilLevel) - 1u;
    glEnable(GL_STENCIL_TEST);
    glStencilMask(0);
    glStencilFunc(GL_EQUAL, GLint(mask & ~mTarget.stencilInverted), mask);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void GLRenderer::beginStencilContent(bool inverted) {
    if (!mReady) return;
    flush();
    mWritingStencil = false;
    mAlphaThreshold = 1.f;
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (mIgnoredStencilLevels > 0) return;
    const GLuint bit = 1u << (mTarget.stencilLevel - 1);
    if (inverted)
        mTarget.stencilInverted |= bit;
    else
        mTarget.stencilInverted &= ~bit;
    applyStencilContent();
}

void GLRenderer::endStencil() {
    if (!mReady) return;
    flush();
    mWritingStencil = false;
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (mIgnoredStencilLevels > 0) {
        --mIgnoredStencilLevels;
        return;
    }
    if (mTarget.stencilLevel == 0) return;
    const GLuint bit = 1u << (mTarget.stencilLevel - 1);
    mTarget.stencilInverted &= ~bit;
    --mTarget.stencilLevel;
    applyStencilContent();
}

// The screen's target becomes the scene target; keepDrawn copies what the screen holds so far.
bool GLRenderer::redirectToSceneTarget(bool keepDrawn) {
    const int w = mTarget.vw, h = mTarget.vh;
    if (!mSceneTarget || mSceneTarget->getPixelWidth() != w || mSceneTarget->getPixelHeight() != h) {
        mSceneTarget = nullptr;
        mSceneTarget = createRenderTarget(w, h);
        if (!mSceneTarget) return false;
    }
    const GLuint tex = mSceneTarget->getTexture()->getHandle();
    if (keepDrawn) {
        // Reads the bound (screen) framebuffer into the target's colour.
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, tex);
        mBoundTexture = tex;
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, mTarget.vx, mTarget.vy, w, h);
    }
    mTarget.fbo = mSceneTarget->getHandle();
    setTarget(mTarget);
    if (keepDrawn) {
        // The scissor may be on; the whole stencil starts clear.
        glDisable(GL_SCISSOR_TEST);
        glStencilMask(0xff);
        glClearStencil(0);
        glClear(GL_STENCIL_BUFFER_BIT);
        mTarget.stencilWritten = 0;
        applyScissor();
    }
    mRedirected = true;
    return true;
}

// Copies the scene target to the screen (no blending: its pixels replace the screen's).
void GLRenderer::presentSceneTarget() {
    mRedirected = false;
    mTarget.fbo = 0;
    mTarget.scissors.clear();
    mTarget.stencilLevel = 0;
    mTarget.stencilInverted = 0;
    mTarget.stencilWritten = 0xff;  // the screen's own stencil: not known
    setTarget(mTarget);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    mWritingStencil = false;
    mIgnoredStencilLevels = 0;
    Texture* tex = mSceneTarget->getTexture();
    const float w = mTarget.projW, h = mTarget.projH;
    // The target's rows are bottom-up like the screen's, so v runs with y.
    const Color4B white{255, 255, 255, 255};
    const Vertex quad[4] = {{0.f, 0.f, 0.f, 0.f, white},
                            {w, 0.f, 1.f, 0.f, white},
                            {0.f, h, 0.f, 1.f, white},
                            {w, h, 1.f, 1.f, white}};
    DrawState state;
    state.texture = tex;
    state.blend = BlendFunc::DISABLE;
    append(state, quad, 4, nullptr, 0, true);
    flush();
}

// --- scissor

void GLRenderer::applyScissor() {
    if (mTarget.scissors.empty()) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    // The pixels whose centres lie inside the rectangle, the ones a quad of it covers: from the
    // first centre at or past the near edge to the last one before the far edge. Rounding the
    // origin down and the size up lost the far column whenever the origin's fraction was the
    // larger, and let a clip narrower than a pixel through whole.
    const Rect& r = mTarget.scissors.back();
    const float x0 = std::ceil(r.getMinX() - 0.5f), x1 = std::ceil(r.getMaxX() - 0.5f);
    const float y0 = std::ceil(r.getMinY() - 0.5f), y1 = std::ceil(r.getMaxY() - 0.5f);
    glEnable(GL_SCISSOR_TEST);
    glScissor(GLint(x0), GLint(y0), GLsizei(std::max(0.f, x1 - x0)), GLsizei(std::max(0.f, y1 - y0)));
}

void GLRenderer::pushScissor(const Rect& world) {
    if (!mReady) return;
    flush();
    const float kx = float(mTarget.vw) / mTarget.projW, ky = float(mTarget.vh) / mTarget.projH;
    float x0 = world.getMinX() * kx + float(mTarget.vx), y0 = world.getMinY() * ky + float(mTarget.vy);
    float x1 = world.getMaxX() * kx + float(mTarget.vx), y1 = world.getMaxY() * ky + float(mTarget.vy);
    if (!mTarget.scissors.empty()) {
        const Rect& p = mTarget.scissors.back();
        x0 = std::max(x0, p.getMinX());
        y0 = std::max(y0, p.getMinY());
        x1 = std::min(x1, p.getMaxX());
        y1 = std::min(y1, p.getMaxY());
    }
    mTarget.scissors.push_back(Rect(x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)));
    applyScissor();
}

void GLRenderer::popScissor() {
    if (!mReady || mTarget.scissors.empty()) return;
    flush();
    mTarget.scissors.pop_back();
    applyScissor();
}

// --- render targets

RenderTarget* GLRenderer::createRenderTarget(int w, int h) {
    if (!mReady || w <= 0 || h <= 0 || w > 8192 || h > 8192) {
        ENG_LOGE("GLRenderer::createRenderTarget: cannot make %dx%d", w, h);
        return nullptr;
    }
    auto* t = new GLRenderTarget(w, h);
    const bool made = t->create();
    // Making it bound its texture and the screen's framebuffer; a frame may be under way.
    mBoundTexture = 0;
    if (mReady) glBindFramebuffer(GL_FRAMEBUFFER, mTarget.fbo);
    if (!made) {
        t->release();
        return nullptr;
    }
    t->autorelease();
    return t;
}

void GLRenderer::pushRenderTarget(RenderTarget* target, const Size& designSize, const Color4F* clear) {
    if (!mReady || !target) return;
    flush();
    mTargetStack.push_back(mTarget);
    mTarget = TargetState{};
    mTarget.fbo = target->getHandle();
    mTarget.vw = target->getPixelWidth();
    mTarget.vh = target->getPixelHeight();
    mTarget.projW = designSize.width > 0.f ? designSize.width : float(mTarget.vw);
    mTarget.projH = designSize.height > 0.f ? designSize.height : float(mTarget.vh);
    setTarget(mTarget);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    if (clear) {
        glClearColor(clear->r * clear->a, clear->g * clear->a, clear->b * clear->a, clear->a);
        glStencilMask(0xff);
        glClearStencil(0);
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        mTarget.stencilWritten = 0;
    }
}

void GLRenderer::popRenderTarget() {
    if (!mReady || mTargetStack.empty()) return;
    flush();
    mTarget = mTargetStack.back();
    mTargetStack.pop_back();
    setTarget(mTarget);
    applyScissor();
    applyStencilContent();
    glClearColor(mClearColor.r, mClearColor.g, mClearColor.b, mClearColor.a);
}

void GLRenderer::finish() {
    if (mReady) glFinish();
}

bool GLRenderer::readFramebuffer(int x, int y, int w, int h, std::vector<uint8_t>& rgba) {
    if (!mReady || w <= 0 || h <= 0) return false;
    flush();
    rgba.assign(size_t(w) * size_t(h) * 4, 0);
    // An error left by an earlier call is not this read's.
    reportGLErrors("before reading the frame back");
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    if (!reportGLErrors("reading the frame back")) return false;
    // GL rows go bottom-up; pictures top-down.
    const size_t row = size_t(w) * 4;
    std::vector<uint8_t> tmp(row);
    for (int r = 0; r < h / 2; ++r) {
        uint8_t* a = rgba.data() + size_t(r) * row;
        uint8_t* b = rgba.data() + size_t(h - 1 - r) * row;
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
    unpremultiplyRGBA(rgba.data(), size_t(w) * size_t(h));
    return true;
}

bool GLRenderer::readTargetPixels(RenderTarget* target, std::vector<uint8_t>& rgba) {
    if (!mReady || !target) return false;
    flush();
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, target->getHandle());
    bool ok = readFramebuffer(0, 0, target->getPixelWidth(), target->getPixelHeight(), rgba);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    return ok;
}

}  // namespace eng
