/*
 * Drives the director frame by frame without a window. install() puts the hooks and backends in
 * place, launch() starts an application on top of them, and step() is where frames advance. Input
 * is stored as closures in mQueue, one batch per frame; the director calls pumpInput() as its
 * event pump, which passes the front batch to the EventDispatcher. The gesture methods queue their
 * whole sequence first and then step until the queue is empty. The view factory and the event pump
 * capture this object, so the destructor takes them out again.
 */
#include "platform/headless/HeadlessPlatform.h"

#include "platform/headless/HeadlessServices.h"

#include <algorithm>
#include <memory>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudio.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/View.h"
#include "platform/headless/HeadlessTextures.h"
#include "platform/headless/TtfTextRasterizer.h"

namespace eng {

// A frame time of zero, below zero or NaN fails the comparison and becomes the default.
HeadlessPlatform::HeadlessPlatform(const Size& framePixels, float frameTime)
    : mFrameSize(framePixels), mFrameTime(frameTime > 0.f ? frameTime : kDefaultFrameTime) {}

HeadlessPlatform::~HeadlessPlatform() {
    // An object that was never installed must not clear hooks that another platform has set.
    if (!mInstalled) return;
    View::setFactory(nullptr);
    if (Director::hasInstance()) {
        Director& d = Director::instance();
        d.setEventPump(nullptr);
        // The renderer is a member and would dangle in the director; a different renderer set
        // since then is left alone.
        if (d.getRenderer() == &mRenderer) d.setRenderer(nullptr);
    }
}

void HeadlessPlatform::install() {
    // A second call changes nothing, so launch() after a direct install() keeps backends that a
    // test has replaced in between.
    if (mInstalled) return;
    mInstalled = true;
    View::setFactory([this](const std::string& title) { return new View(title, mFrameSize); });
    Director& d = Director::instance();
    d.setRenderer(&mRenderer);
    d.setEventPump([this] { pumpInput(); });
    // Sprites get the real sizes of their pictures, measured without GL.
    installHeadlessTextures();
    // No sound device: every play and stop is recorded for tests to read (RecordingAudio::current()).
    AudioEngine::instance().setBackend(std::make_unique<RecordingAudio>());
    // Labels measure (and rasterise) with SDL2_ttf, which needs no display.
    installTtfTextRasterizer();
    // Scriptable purchase, video, leaderboard, rating, bridge, HTTP and URL services in every slot
    // nobody filled (a test may install its own first).
    HeadlessServices::installMissing();
}

bool HeadlessPlatform::launch(Application& app) {
    install();
    // Not owned: the application must outlive later enterBackground() and enterForeground() calls.
    mApp = &app;
    if (!app.applicationDidFinishLaunching()) {
        ENG_LOGE("HeadlessPlatform: the application failed to launch");
        return false;
    }
    return true;
}

int HeadlessPlatform::step(int frames) {
    int drawn = 0;
    for (int i = 0; i < frames; ++i) {
        if (Director::instance().isEnding()) break;
        if (Application::stepFrame(mFrameTime)) ++drawn;
    }
    return drawn;
}

bool HeadlessPlatform::stepUntil(const std::function<bool()>& done, int maxFrames) {
    // The condition is asked before each turn, so one that already holds costs no frame. The last
    // call after the loop catches a condition met by the final turn; with maxFrames 0 it is the
    // only one.
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        if (Director::instance().isEnding()) break;
        step(1);
    }
    return done();
}

void HeadlessPlatform::enterBackground() {
    if (mApp)
        mApp->applicationDidEnterBackground();
    else
        Director::instance().stopAnimation();
}

void HeadlessPlatform::enterForeground() {
    if (mApp)
        mApp->applicationWillEnterForeground();
    else
        Director::instance().startAnimation();
}

void HeadlessPlatform::setFrameSize(const Size& pixels) {
    // Stored first because the view factory reads it: a view created later gets the new size as
    // well.
    mFrameSize = pixels;
    Director& d = Director::instance();
    if (View* v = d.getView())
        v->setFrameSize(pixels);  // tells the director
    else
        d.setFrameSize(pixels);
}

void HeadlessPlatform::queue(int frameOffset, Input input) {
    // The offset counts from the front of the queue, and a negative one is taken as 0. Gaps become
    // empty batches that each use up a frame: offset 3 on an empty queue makes four batches, the
    // first three empty. Inputs in one batch run in the order they were queued.
    size_t at = static_cast<size_t>(std::max(0, frameOffset));
    if (mQueue.size() <= at) mQueue.resize(at + 1);
    mQueue[at].push_back(std::move(input));
}

void HeadlessPlatform::queueTouchBegan(int id, const Vec2& at, int frameOffset) {
    queue(frameOffset, [id, at](EventDispatcher& e) { e.handleTouchBegan(id, at); });
}

void HeadlessPlatform::queueTouchMoved(int id, const Vec2& at, int frameOffset) {
    queue(frameOffset, [id, at](EventDispatcher& e) { e.handleTouchMoved(id, at); });
}

void HeadlessPlatform::queueTouchEnded(int id, const Vec2& at, int frameOffset) {
    queue(frameOffset, [id, at](EventDispatcher& e) { e.handleTouchEnded(id, at); });
}

void HeadlessPlatform::queueTouchCancelled(int id, const Vec2& at, int frameOffset) {
    queue(frameOffset, [id, at](EventDispatcher& e) { e.handleTouchCancelled(id, at); });
}

void HeadlessPlatform::queueKey(KeyCode key, bool pressed, int frameOffset) {
    queue(frameOffset, [key, pressed](EventDispatcher& e) { e.handleKey(key, pressed); });
}

void HeadlessPlatform::queueText(const std::string& utf8, int frameOffset) {
    queue(frameOffset, [utf8](EventDispatcher& e) { e.handleTextInput(utf8); });
}

void HeadlessPlatform::pumpInput() {
    if (mQueue.empty()) return;
    // Callbacks may queue more input: take this frame's batch out first.
    std::vector<Input> batch = std::move(mQueue.front());
    // The remaining batches move one frame closer, so input that a callback queues with offset 0
    // arrives in the following frame.
    mQueue.pop_front();
    EventDispatcher& events = *Director::instance().getEventDispatcher();
    for (auto& input : batch) input(events);
}

// Drains the whole queue, including input queued earlier through the low-level methods. If the
// director ends or the loop stops on the way, the rest stays queued.
void HeadlessPlatform::stepUntilQueueEmpty() {
    if (!Director::instance().isAnimating()) {
        // A stopped loop pumps nothing; the input waits for the foreground.
        ENG_LOGW("HeadlessPlatform: input queued while the frame loop is stopped");
        return;
    }
    while (!mQueue.empty() && !Director::instance().isEnding() && Director::instance().isAnimating()) step(1);
}

void HeadlessPlatform::tap(const Vec2& at) {
    int id = nextTouchId();
    queueTouchBegan(id, at, 0);
    queueTouchEnded(id, at, 1);
    stepUntilQueueEmpty();
}

void HeadlessPlatform::drag(const Vec2& from, const Vec2& to, int moves) {
    moves = std::max(1, moves);
    int id = nextTouchId();
    queueTouchBegan(id, from, 0);
    for (int i = 1; i <= moves; ++i) {
        // t runs from 1 / moves to exactly 1, as the touch down has already reported the start.
        // From x = 0 to 100 with 4 moves, frames 1 to 4 get 25, 50, 75 and 100, and the touch ends
        // on frame 5.
        float t = static_cast<float>(i) / static_cast<float>(moves);
        queueTouchMoved(id, from + (to - from) * t, i);
    }
    queueTouchEnded(id, to, moves + 1);
    stepUntilQueueEmpty();
}

void HeadlessPlatform::hold(const Vec2& at, int frames) {
    frames = std::max(0, frames);
    int id = nextTouchId();
    queueTouchBegan(id, at, 0);
    // With frames = 3 the touch begins at offset 0, offsets 1 to 3 add nothing and it ends at
    // offset 4: five frames. With 0 it equals a tap.
    queueTouchEnded(id, at, frames + 1);
    stepUntilQueueEmpty();
}

void HeadlessPlatform::pressKey(KeyCode key) {
    queueKey(key, true, 0);
    // The release goes in a batch of its own, so the key stays down for a frame.
    queueKey(key, false, 1);
    stepUntilQueueEmpty();
}

void HeadlessPlatform::typeText(const std::string& utf8) {
    // The whole string arrives in a single handleTextInput() call, not one character per frame.
    queueText(utf8, 0);
    stepUntilQueueEmpty();
}

}  // namespace eng
