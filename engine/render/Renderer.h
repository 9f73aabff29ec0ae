// What the scene graph draws through. The director calls beginFrame/endFrame around the visit of
// the running scene; drawing nodes hand the renderer geometry already transformed to world (design)
// coordinates. This base class draws nothing, which is what a run without a window needs; the
// desktop backend (platform/desktop/GLRenderer) batches it into OpenGL ES 2 draw calls.
//
// Batching: consecutive drawQuads/drawTriangles calls with the same DrawState (texture, blend
// function, program) become one draw call. State changes, stencil and scissor operations and render
// targets end a batch.
//
// Culling: isOutsideView() tells a drawing node that its geometry lies wholly outside the current
// target (the screen, or a render target's area); such geometry is skipped before it is batched.
//
// Clipping, both nestable:
//   - Stencil (ClippingNode): beginStencilMask(alphaThreshold); draw the mask shape;
//     beginStencilContent(inverted); draw the clipped content; endStencil(). Up to 8 levels.
//   - Scissor (scroll and list views): pushScissor(rect in world design points) ... popScissor().
//     A pushed rectangle is intersected with the one already active.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Texture.h"

namespace eng {

// An offscreen colour target (with its own stencil) that nodes can be drawn into. Made by the
// renderer; its texture can be drawn like any other.
class RenderTarget : public Ref {
public:
    int getPixelWidth() const { return mWidth; }
    int getPixelHeight() const { return mHeight; }
    Texture* getTexture() const { return mTexture.get(); }
    uint32_t getHandle() const { return mHandle; }

protected:
    RenderTarget(int w, int h) : mWidth(w), mHeight(h) {}
    int mWidth, mHeight;
    RefPtr<Texture> mTexture;
    uint32_t mHandle = 0;
};

class Renderer {
public:
    virtual ~Renderer() = default;

    // --- frame
    // framePixels: the drawable's size in pixels; design: the visible size in design points.
    virtual void beginFrame(const Size& framePixels, const Size& design) {}
    virtual void endFrame() {}
    virtual void setClearColor(const Color4F& color) { mClearColor = color; }
    const Color4F& getClearColor() const { return mClearColor; }

    // --- geometry (world design points)
    // quadCount quads of 4 vertices each, in the order bottom-left, bottom-right, top-left, top-right.
    virtual void drawQuads(const DrawState& state, const Vertex* vertices, size_t quadCount) {}
    // An indexed triangle list.
    virtual void drawTriangles(const DrawState& state, const Vertex* vertices, size_t vertexCount,
                               const uint16_t* indices, size_t indexCount) {}

    // --- stencil clipping
    // alphaThreshold < 1 makes mask fragments with alpha at or below it leave no mark (textured masks).
    virtual void beginStencilMask(float alphaThreshold) {}
    // inverted: the content shows outside the mask instead of inside.
    virtual void beginStencilContent(bool inverted) {}
    virtual void endStencil() {}

    // --- scissor clipping
    virtual void pushScissor(const Rect& worldRect) {}
    virtual void popScissor() {}

    // --- offscreen targets (render to texture); nullptr when the backend has none (headless)
    virtual RenderTarget* createRenderTarget(int pixelWidth, int pixelHeight) { return nullptr; }
    // Subsequent drawing goes to the target, whose area maps to designSize points; a null clear
    // colour keeps the target's previous content.
    virtual void pushRenderTarget(RenderTarget* target, const Size& designSize, const Color4F* clear) {}
    virtual void popRenderTarget() {}
    // RGBA bytes, top row first. False when nothing can be read.
    virtual bool readTargetPixels(RenderTarget* target, std::vector<uint8_t>& rgba) { return false; }

    // --- culling
    // True when a box (world design points) lies wholly outside the current target's area, so that
    // nothing of it could show. Always false for a renderer that draws nothing.
    bool isOutsideView(float minX, float minY, float maxX, float maxY) const {
        return maxX < mViewMinX || minX > mViewMaxX || maxY < mViewMinY || minY > mViewMaxY;
    }
    // The box of vertexCount vertices against the view.
    bool areVerticesOutsideView(const Vertex* v, size_t vertexCount) const {
        if (vertexCount == 0) return true;
        float minX = v[0].x, maxX = v[0].x, minY = v[0].y, maxY = v[0].y;
        for (size_t i = 1; i < vertexCount; ++i) {
            minX = v[i].x < minX ? v[i].x : minX;
            maxX = v[i].x > maxX ? v[i].x : maxX;
            minY = v[i].y < minY ? v[i].y : minY;
            maxY = v[i].y > maxY ? v[i].y : maxY;
        }
        return isOutsideView(minX, minY, maxX, maxY);
    }

    // --- statistics of the last finished frame
    unsigned getLastFrameDrawCalls() const { return mLastDrawCalls; }
    unsigned getLastFrameQuads() const { return mLastQuads; }

protected:
    Color4F mClearColor{0.f, 0.f, 0.f, 1.f};
    unsigned mDrawCalls = 0, mQuads = 0;
    unsigned mLastDrawCalls = 0, mLastQuads = 0;
    // The current target's area in world design points (a backend sets it per target).
    float mViewMinX = -kNoView, mViewMinY = -kNoView, mViewMaxX = kNoView, mViewMaxY = kNoView;
    static constexpr float kNoView = 3.0e38f;
};

}  // namespace eng
