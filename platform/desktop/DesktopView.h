// The SDL window with its GL ES 2 context, as the engine's View. Its frame size is the drawable's
// size in pixels (larger than the window on high-DPI screens).
#pragma once

#include <string>

#include "engine/core/View.h"

struct SDL_Window;

namespace eng {

class DesktopView : public View {
public:
    // Opens a resizable, high-DPI aware window with the surface attributes' colour sizes (no depth
    // or stencil buffer, see the .cpp) and makes its context current. nullptr (with a log line) when SDL
    // cannot give a GL ES 2 context.
    static DesktopView* create(const std::string& title, int width, int height,
                               const SurfaceAttributes& attrs, bool vsync);
    ~DesktopView() override;

    bool isOpen() const override { return mOpen; }
    void close() { mOpen = false; }
    void present() override;
    void setTitle(const std::string& title) override;

    // Re-reads the drawable size (after a resize) and passes it on as the frame size.
    void refreshFrameSize();
    // Window coordinates (points, y down) to design points (y up).
    Vec2 windowToDesign(float x, float y) const;
    // Normalised touch coordinates (0..1, y down) to design points.
    Vec2 normalizedToDesign(float x, float y) const;
    SDL_Window* getWindow() const { return mWindow; }
    void* getContext() const { return mContext; }
    // Deleting the view leaves window and context alone (see the .cpp); this closes them.
    static void destroyWindow(SDL_Window* window, void* context);

private:
    DesktopView(const std::string& title, const Size& pixels) : View(title, pixels) {}
    SDL_Window* mWindow = nullptr;
    void* mContext = nullptr;
    bool mOpen = true;
};

}  // namespace eng
