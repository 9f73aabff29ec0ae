// The game's application object and its start-up: the rendering surface, the view, the
// 320-point-wide design resolution, the asset search paths and the first scene.
#pragma once

#include "engine/core/Application.h"

// Reads the view's frame size and sets the design resolution to width x height with the
// fixed-width policy: the width always fills the screen and the height becomes the screen
// height divided by the width scale, rounded up.
void setupResolutionPolicy(float width, float height);

// Appends the asset search paths, in this order, after the engine's defaults: "fonts", "res",
// "modelRes", "level", "sound", "spritesheet", "background", "animation" (relative to the assets root).
void setupSearchPath();

class AppDelegate : public eng::Application {
public:
    static constexpr const char* kWindowTitle = "Zigwalk";
    static constexpr double kFrameInterval = 1.0 / 60.0;
    static constexpr float kDesignWidth = 320.f;
    static constexpr float kDesignHeight = 480.f;

    AppDelegate();
    ~AppDelegate() override;

    eng::SurfaceAttributes surfaceAttributes() const override;
    bool applicationDidFinishLaunching() override;
    // Going away stops the frame loop (a run freezes); coming back restarts it, no time elapsed.
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};
