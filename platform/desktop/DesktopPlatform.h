// The desktop platform: an SDL2 window with an OpenGL ES 2 context (or EGL under SDL's offscreen
// driver, SDL_VIDEODRIVER=offscreen, for screenshots and render tests without a display), the GL
// renderer, SDL2_mixer audio, and the frame loop that turns SDL events into engine input:
//   - the mouse is one finger (touch id 0), real touch events are touches of their own;
//   - Escape (and Android's back key, AC Back) is KeyCode::Back; typed text goes to text input;
//   - focus loss or minimising stops the frame loop (applicationDidEnterBackground), focus return
//     restarts it with no time elapsed (applicationWillEnterForeground);
//   - every resize re-applies the design resolution policy through the view's frame size;
//   - closing the window ends the loop: the director is torn down and the key-value store closed.
#pragma once

#include <functional>
#include <string>

namespace eng {

class Application;
class Scene;

struct DesktopOptions {
    int windowWidth = 360;  // window size in screen points (pixels on a high-DPI screen scale up)
    int windowHeight = 640;
    std::string title = "Zigwalk";
    // Frames to run before exiting (< 0: until the window closes or the director ends).
    long frames = -1;
    // When set: run `frames` frames (at least 1) with a fixed frame time, save the last one here
    // as a PNG and exit (0 on success).
    std::string screenshotPath;
    bool vsync = true;
    // Fast-forward (autoplay, benchmarks): fixed steps of the animation interval with no sleeping
    // between frames, each frame finished by the GL driver before the next starts so nothing queues.
    // Otherwise the loop keeps to the animation interval (sleeping where the present does not wait
    // for vsync) and passes the real elapsed time.
    bool fastForward = false;
    // Called after each presented frame with the number of frames presented so far.
    std::function<void(long)> onFrame;
    // Print the draw calls and quads of the last frame at exit.
    bool printStats = false;
    // The game's online server (empty: the local leaderboard only).
    std::string serverURL;
    // The process ends as soon as runDesktop returns: the window, the GL context and SDL are left to
    // its exit (tearing down llvmpipe's context alone takes about 10 ms). Scenes, the renderer and
    // the save store are closed first either way.
    bool leaveWindowToProcessExit = false;
};

// "360x640" -> 360, 640; false when malformed or out of 1..16384.
bool parseWindowSize(const std::string& text, int& width, int& height);

// Opens the window, launches the application (its applicationDidFinishLaunching builds the first
// scene) and runs the loop. Returns the process exit code: 0 on a normal end, 1 when the window,
// the GL context or the launch failed, or the screenshot could not be written.
int runDesktop(Application& app, const DesktopOptions& options);

// Events as the window system would send them, queued for the running loop (thread-safe); for
// tests and tools that drive a real window. x, y: window coordinates in points, y down.
// Resize (x, y = the new size) really resizes the window and must come from the main thread.
enum class DesktopEvent {
    FocusLost,
    FocusGained,
    Minimized,
    Restored,
    Close,
    MouseDown,
    MouseMove,
    MouseUp,
    BackKey,
    Resize
};
void postDesktopEvent(DesktopEvent event, float x = 0.f, float y = 0.f);

// The renderer demo (sprites, a sprite-sheet frame, text, particles, pies clipped at 0/50/100 %,
// a colour layer), run like the game: `zigwalk --demo`, also with screenshotPath set.
int runDesktopDemo(const DesktopOptions& options);
// The demo's scene, for the benchmark and tests; needs the director's design size set.
Scene* createRenderDemoScene();

}  // namespace eng
