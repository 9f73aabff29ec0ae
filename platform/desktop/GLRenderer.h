// The OpenGL ES 2 renderer of the desktop backend: batches the engine's quads and triangles into
// as few draw calls as the state allows (one per run of texture + blend function + program),
// implements stencil and scissor clipping and offscreen render targets, and installs the GL
// texture and shader program backends. Needs a current GL ES 2 context (a window's, or EGL under
// SDL's offscreen driver) for everything from init() on.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/Renderer.h"

namespace eng {

class GLRenderer : public Renderer {
public:
    GLRenderer();
    ~GLRenderer() override;

    // Compiles the built-in programs, creates buffers and the white texel, and installs the GL
    // texture and program backends. False (with a log line) when the context cannot do it.
    bool init();
    // Drops the GL objects while the context still exists; the backends are uninstalled and
    // textures still alive afterwards give up their handles without GL calls.
    void shutdown();
    bool isReady() const { return mReady; }
    // Whether frames start in the renderer's own stencil target: the screen has no stencil buffer
    // and a clipping node drew lately.
    bool isDrawingThroughClipTarget() const { return mSceneTargetFramesLeft > 0; }
    // Pictures decoded after their texture was made, since the process began: PNG files after the
    // first, where the process may use two cores (on helper threads, or by the main thread while
    // it waits for one).
    static long picturesDecodedLater();

    void beginFrame(const Size& framePixels, const Size& design) override;
    void endFrame() override;

    void drawQuads(const DrawState& state, const Vertex* vertices, size_t quadCount) override;
    void drawTriangles(const DrawState& state, const Vertex* vertices, size_t vertexCount,
                       const uint16_t* indices, size_t indexCount) override;

    void beginStencilMask(float alphaThreshold) override;
    void beginStencilContent(bool inverted) override;
    void endStencil() override;
    void pushScissor(const Rect& worldRect) override;
    void popScissor() override;

    RenderTarget* createRenderTarget(int pixelWidth, int pixelHeight) override;
    void pushRenderTarget(RenderTarget* target, const Size& designSize, const Color4F* clear) override;
    void popRenderTarget() override;
    bool readTargetPixels(RenderTarget* target, std::vector<uint8_t>& rgba) override;

    // The frame drawn last on the screen, straight-alpha RGBA, top row first. Ask before the
    // frame with captureNextFrame() (the back buffer is undefined once presented).
    void captureNextFrame() { mCaptureRequested = true; }
    bool hasCapture() const { return !mCapture.empty(); }
    const std::vector<uint8_t>& getCapture() const { return mCapture; }
    int getCaptureWidth() const { return mCaptureW; }
    int getCaptureHeight() const { return mCaptureH; }
    // Reads the current framebuffer now (before endFrame's present), top row first, straight alpha.
    bool readFramebuffer(int x, int y, int w, int h, std::vector<uint8_t>& rgba);

    // Waits until the GL driver has drawn every command given so far (glFinish).
    void finish();

    // Seconds fed to u_time (the platform advances it every frame).
    void setTime(float seconds) { mTime = seconds; }

private:
    struct Program {
        uint32_t id = 0;
        int mvp = -1, texture = -1, time = -1, alphaThreshold = -1;
        std::unordered_map<std::string, int> custom;
    };
    struct TargetState {
        uint32_t fbo = 0;
        int vx = 0, vy = 0, vw = 0, vh = 0;
        float projW = 1.f, projH = 1.f;
        std::vector<Rect> scissors;  // in pixels
        int stencilLevel = 0;
        uint32_t stencilInverted = 0;
        // The stencil bits that may be set somewhere in the target (a bit is 0 while it is known
        // clear everywhere: a clipping level need not clear it again).
        uint32_t stencilWritten = 0xff;
    };
    // stencilWritten of a target whose stencil the frame has not cleared yet (its first clip does).
    static constexpr uint32_t kStencilNotCleared = 0x100;

    void flush();
    // What the batch's vertex colours allow: opaque (every alpha 255), white (every component 255).
    struct BatchColors {
        bool opaque = true, white = true;
    };
    BatchColors batchColors() const;
    void growQuadIndices(size_t quadCount);
    // drawMs: how long the draw call itself took (a driver that compiles a new shader variant for
    // the batch's state does it there).
    void traceBatch(uint32_t texture, const BlendFunc& blend, uint32_t program, size_t indexCount,
                    double drawMs) const;
    void applyBlend(const BlendFunc& blend);
    void appendQuadIndices(size_t firstVertex, size_t quadCount);
    void appendQuad(const DrawState& state, const Vertex* four);
    void append(const DrawState& state, const Vertex* v, size_t vc, const uint16_t* idx, size_t ic,
                bool quads);
    Program& programFor(uint32_t handle);
    void applyScissor();
    void applyStencilContent();
    void setTarget(const TargetState& t);
    bool redirectToSceneTarget(bool keepDrawn);
    void presentSceneTarget();

    bool mReady = false;
    // Several streaming buffers used in turn: refilling the one a draw still reads would make the
    // driver wait for that draw (llvmpipe does), serialising every batch of a frame.
    static constexpr int kStreamBuffers = 8;
    uint32_t mVbos[kStreamBuffers] = {};
    uint32_t mIbos[kStreamBuffers] = {};
    // The storage each stream buffer has (bytes), grown by streamInto.
    size_t mVboBytes[kStreamBuffers] = {};
    size_t mIboBytes[kStreamBuffers] = {};
    void streamInto(uint32_t target, size_t& capacity, const void* data, size_t bytes);
    int mStream = 0;
    uint32_t mQuadIbo = 0;
    size_t mQuadIboQuads = 0;
    uint32_t mWhite = 0;
    Program mDefault, mAlphaTest, mTextureOnly;
    std::unordered_map<uint32_t, Program> mCustom;

    std::vector<Vertex> mVerts;
    std::vector<uint16_t> mIndices;
    DrawState mBatchState;
    bool mHaveBatch = false;
    bool mBatchQuadsOnly = true;
    uint32_t mBoundTexture = 0;
    uint32_t mBoundProgram = 0;
    // Not a blend function anything uses: the next batch sets up blending in full.
    static constexpr BlendFunc kUnknownBlend{BlendFactor::Zero, BlendFactor::Zero};
    BlendFunc mBoundBlend = kUnknownBlend;

    TargetState mTarget;
    std::vector<TargetState> mTargetStack;
    float mAlphaThreshold = 1.f;
    bool mWritingStencil = false;
    int mIgnoredStencilLevels = 0;
    float mTime = 0.f;

    // Stencil clipping on a screen made without a stencil buffer (a colour-only screen keeps a
    // software rasteriser on its fast paths): from the first clip on, the frame is drawn into this
    // target (colour + stencil) and copied to the screen at its end, for as long as clipping is used
    // and kSceneTargetFrames frames after.
    static constexpr int kSceneTargetFrames = 120;
    bool mScreenHasStencil = true;
    RefPtr<RenderTarget> mSceneTarget;
    bool mRedirected = false;
    int mSceneTargetFramesLeft = 0;

    // $ZW_RENDER_TRACE=N: the batches of the Nth frame go to stderr (what a frame costs to rasterise).
    long mTraceFrame = 0, mFrameNumber = 0;
    bool mTracing = false;
    size_t mQuadsSinceHandOff = 0;  // triangle pairs drawn since the driver was last given its work

    bool mCaptureRequested = false;
    std::vector<uint8_t> mCapture;
    int mCaptureW = 0, mCaptureH = 0;
};

// Straight alpha from premultiplied, in place (RGBA bytes).
void unpremultiplyRGBA(uint8_t* rgba, size_t pixels);

}  // namespace eng
