// What the scene graph draws through. The director calls beginFrame/endFrame around the visit of
// the running scene; drawing nodes call the primitives that backends implement. This base class
// draws nothing, which is what a run without a window needs.
#pragma once

#include "engine/core/Math.h"

namespace eng {

class Renderer {
public:
    virtual ~Renderer() = default;
    // framePixels: the drawable's size in pixels; design: the visible size in design points.
    virtual void beginFrame(const Size& framePixels, const Size& design) {}
    virtual void endFrame() {}
    virtual void setClearColor(const Color4F& color) { mClearColor = color; }
    const Color4F& getClearColor() const { return mClearColor; }

protected:
    Color4F mClearColor{0.f, 0.f, 0.f, 1.f};
};

}  // namespace eng
