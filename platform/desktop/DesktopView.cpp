#include "platform/desktop/DesktopView.h"

#include <SDL.h>

#include "engine/core/Director.h"
#include "engine/core/Log.h"

namespace eng {

DesktopView* DesktopView::create(const std::string& title, int width, int height, const SurfaceAttributes& a,
                                 bool vsync) {
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        ENG_LOGE("DesktopView: SDL video init failed: %s", SDL_GetError());
        return nullptr;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, a.red);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, a.green);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, a.blue);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, a.alpha);
    // Depth and stencil as asked. The renderer never tests depth; its clipping nodes need the
    // stencil: on a screen without one it draws the whole frame through a stencil target of its own
    // and copies that to the screen, which costs a software rasteriser (Mesa's llvmpipe) far more
    // than the stencil buffer's own cost (docs/rendering.md).
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, a.depth);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, a.stencil);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* w =
        SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                         SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w) {
        ENG_LOGE("DesktopView: cannot open a window: %s", SDL_GetError());
        return nullptr;
    }
    SDL_GLContext ctx = SDL_GL_CreateContext(w);
    if (!ctx) {
        ENG_LOGE("DesktopView: cannot create a GL ES 2 context: %s", SDL_GetError());
        SDL_DestroyWindow(w);
        return nullptr;
    }
    SDL_GL_MakeCurrent(w, ctx);
    if (SDL_GL_SetSwapInterval(vsync ? 1 : 0) != 0 && vsync)
        ENG_LOGW("DesktopView: no vsync: %s", SDL_GetError());
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(w, &dw, &dh);
    auto* view = new DesktopView(title, Size(float(dw), float(dh)));
    view->mWindow = w;
    view->mContext = ctx;
    return view;
}

// The window and context outlive the view: the director deletes its view while tearing down,
// and the scene's textures still need the context after that. destroyWindow() ends them.
DesktopView::~DesktopView() = default;

void DesktopView::destroyWindow(SDL_Window* window, void* context) {
    if (context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
    if (window) SDL_DestroyWindow(window);
}

void DesktopView::present() {
    if (mWindow) SDL_GL_SwapWindow(mWindow);
}

void DesktopView::setTitle(const std::string& title) {
    View::setTitle(title);
    if (mWindow) SDL_SetWindowTitle(mWindow, title.c_str());
}

void DesktopView::refreshFrameSize() {
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(mWindow, &dw, &dh);
    if (dw > 0 && dh > 0 && Size(float(dw), float(dh)) != getFrameSize())
        setFrameSize(Size(float(dw), float(dh)));
}

Vec2 DesktopView::windowToDesign(float x, float y) const {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(mWindow, &ww, &wh);
    // Mouse positions are whole window points; the point the pointer is over spans [x, x + 1), so
    // its centre is the fair reading (the left edge would put every click up to a point too far
    // left and down, which shortens rightward drags and lengthens leftward ones).
    return normalizedToDesign((x + 0.5f) / float(ww > 0 ? ww : 1), (y + 0.5f) / float(wh > 0 ? wh : 1));
}

Vec2 DesktopView::normalizedToDesign(float nx, float ny) const {
    const Size& px = getFrameSize();
    float scale = Director::hasInstance() ? Director::instance().getScaleFactor() : 1.f;
    if (scale <= 0.f) scale = 1.f;
    return {nx * px.width / scale, (1.f - ny) * px.height / scale};
}

}  // namespace eng
