// The application object: the one object the platform drives. The platform calls
// applicationDidFinishLaunching() once when its loop is ready, and the background/foreground hooks
// when the app loses or regains the foreground (a minimised window, a phone's home button).
// The game derives from it (AppDelegate); only one exists per process.
#pragma once

#include "engine/core/View.h"

namespace eng {

class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The application object of the process, or nullptr before it exists.
    static Application* getInstance();

    // Asked before the view is created: the bits of the rendering surface.
    virtual SurfaceAttributes surfaceAttributes() const { return SurfaceAttributes{}; }

    // Builds the first scene; false tells the platform to quit.
    virtual bool applicationDidFinishLaunching() { return true; }
    // Default: stop the director's frame loop, so nothing moves while away.
    virtual void applicationDidEnterBackground();
    // Default: restart the frame loop; its first frame passes dt = 0.
    virtual void applicationWillEnterForeground();

    // One turn of a platform loop, shared by every platform so that they behave alike: does
    // nothing and returns false while the loop is stopped; otherwise draws one frame with
    // `elapsed` seconds (0 on the first frame after a restart) and returns true. The simulation
    // advances in fixed steps (Director::advance).
    static bool stepFrame(float elapsed);

private:
    static Application* sInstance;
};

}  // namespace eng
