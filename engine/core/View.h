// The surface the game is shown on: a platform window or, headless, a frame that exists only as a
// size. It knows its frame size in pixels and its title; the director holds the installed view
// (Director::setView) and derives the design resolution from the frame size.
//
// Platforms register a factory so that start-up code can ask for "a view titled X" without
// knowing which platform it runs on: the desktop backend registers one that opens an SDL window,
// the headless platform one that makes a plain View of its configured size.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Math.h"

namespace eng {

// Bits per channel of the rendering surface; read by backends that create a GL context.
struct SurfaceAttributes {
    int red = 8;
    int green = 8;
    int blue = 8;
    int alpha = 8;
    int depth = 24;
    int stencil = 8;
};

class View {
public:
    using Factory = std::function<View*(const std::string& title)>;

    // The platform's way of making a view; an empty function removes it.
    static void setFactory(Factory factory);
    static bool hasFactory();
    // A new view from the registered factory (the caller owns it, usually handing it straight to
    // Director::setView). Without a factory this is a plain View of 320 x 480 pixels, so code that
    // needs a view never gets nullptr.
    static View* create(const std::string& title);

    // Read by backends before they create their surface.
    static void setSurfaceAttributes(const SurfaceAttributes& attributes);
    static const SurfaceAttributes& getSurfaceAttributes();

    explicit View(const std::string& title = "", const Size& framePixels = Size{320.f, 480.f});
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // The drawable's size in pixels. Setting it on the director's view updates the director's
    // frame size (and so the adapted design resolution). Backends call it when the window resizes.
    const Size& getFrameSize() const { return mFrameSize; }
    virtual void setFrameSize(const Size& pixels);

    const std::string& getTitle() const { return mTitle; }
    virtual void setTitle(const std::string& title) { mTitle = title; }

    // False once the user closed the window; the platform loop then ends.
    virtual bool isOpen() const { return true; }
    // Shows the frame just drawn (a window swaps its buffers; headless does nothing).
    virtual void present() {}

private:
    std::string mTitle;
    Size mFrameSize;
};

}  // namespace eng
