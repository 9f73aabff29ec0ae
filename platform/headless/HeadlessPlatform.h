// Runs the game without a window: a View that is only a frame size, the base renderer (draws
// nothing), a loop that steps frames with a fixed frame time and never sleeps, and scripted input
// (taps, drags, holds, keys, text) in design coordinates, delivered at the start of a frame like
// a real platform's event pump. Tests and `zigwalk --headless` use it; a run is deterministic.
//
// install() also puts in the backends without hardware: the size-only textures (HeadlessTextures:
// sprites get the real sizes of their pictures) and the recording null audio (RecordingAudio).
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/events/EventDispatcher.h"
#include "engine/render/Renderer.h"

namespace eng {

class Application;

class HeadlessPlatform {
public:
    // Frame size in pixels: 640 x 960 gives the 320 x 480 design exactly.
    static constexpr float kDefaultFrameWidth = 640.f;
    static constexpr float kDefaultFrameHeight = 960.f;
    static constexpr float kDefaultFrameTime = 1.f / 60.f;

    explicit HeadlessPlatform(const Size& framePixels = Size{kDefaultFrameWidth, kDefaultFrameHeight},
                              float frameTime = kDefaultFrameTime);
    // Unhooks everything it installed in the director (event pump, renderer, view factory).
    ~HeadlessPlatform();
    HeadlessPlatform(const HeadlessPlatform&) = delete;
    HeadlessPlatform& operator=(const HeadlessPlatform&) = delete;

    // Registers the headless view factory, the renderer and the event pump. Done by launch();
    // tests that build scenes by hand without an application call it directly.
    void install();
    // install(), then the application's launch; false when the launch failed.
    bool launch(Application& app);

    // Runs up to `frames` turns of the loop (a stopped loop turns without drawing) and returns how
    // many frames were drawn. Stops early when the director ends.
    int step(int frames = 1);
    // Steps until `done()` or `maxFrames` turns; true when done() became true.
    bool stepUntil(const std::function<bool()>& done, int maxFrames);

    // Background and foreground as the platform reports them to the application.
    void enterBackground();
    void enterForeground();

    // Changes the frame size (a rotated or resized window); the design height follows.
    void setFrameSize(const Size& pixels);
    const Size& getFrameSize() const { return mFrameSize; }
    float getFrameTime() const { return mFrameTime; }

    // --- scripted input, in design points. The queue holds one batch per coming frame; the event
    // pump delivers the front batch at step 1 of the next frame drawn.
    // Gestures that step: each queues its events and steps until they are all delivered.
    // tap: down on the next frame, up on the one after (2 frames).
    void tap(const Vec2& at);
    // drag: down at `from`, then `moves` moves evenly spaced ending at `to`, one per frame, then up
    // at `to` (moves + 2 frames). moves < 1 is taken as 1.
    void drag(const Vec2& from, const Vec2& to, int moves);
    // hold: down, `frames` frames with the finger still, then up (frames + 2 frames).
    void hold(const Vec2& at, int frames);
    // Key down on the next frame, up on the one after.
    void pressKey(KeyCode key);
    void typeText(const std::string& utf8);

    // Low-level: an event delivered `frameOffset` frames from now (0 = the next frame).
    void queueTouchBegan(int id, const Vec2& at, int frameOffset = 0);
    void queueTouchMoved(int id, const Vec2& at, int frameOffset = 0);
    void queueTouchEnded(int id, const Vec2& at, int frameOffset = 0);
    void queueTouchCancelled(int id, const Vec2& at, int frameOffset = 0);
    void queueKey(KeyCode key, bool pressed, int frameOffset = 0);
    void queueText(const std::string& utf8, int frameOffset = 0);
    size_t pendingInputFrames() const { return mQueue.size(); }
    // A fresh touch id for a scripted gesture.
    int nextTouchId() { return mNextTouchId++; }

private:
    using Input = std::function<void(EventDispatcher&)>;
    void queue(int frameOffset, Input input);
    void pumpInput();
    void stepUntilQueueEmpty();

    Size mFrameSize;
    float mFrameTime;
    Renderer mRenderer;  // the null renderer
    std::deque<std::vector<Input>> mQueue;
    int mNextTouchId = 1;
    bool mInstalled = false;
    Application* mApp = nullptr;
};

}  // namespace eng
