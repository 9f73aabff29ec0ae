/*
 * Runs an Application in an SDL window from start to shutdown. runDesktop() creates the window,
 * installs the renderer, backends and services, then loops: DesktopLoop turns queued SDL events
 * into touches, keys and background changes, a frame is drawn and presented, and FramePacer holds
 * the rate. Screenshot and fast-forward runs use the same loop with fixed steps and no pacing.
 * postDesktopEvent() feeds the same SDL queue, so its events pass through the same handlers as
 * real input. Teardown runs in a set order, with the scenes going before the GL context.
 */
#include "platform/desktop/DesktopPlatform.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <unordered_map>

#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/io/KeyValueStore.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture.h"
#include "platform/desktop/DesktopBackends.h"
#include "platform/desktop/DesktopServices.h"
#include "platform/desktop/DesktopView.h"
#include "platform/desktop/GLRenderer.h"
#include "platform/desktop/MixerAudio.h"

namespace eng {

// Wants a width, one x or X, a height and nothing after them. The fourth field catches trailing
// text: "720x1280" fills three fields and passes, "720x1280p" fills four and "720" only one, so
// both fail. Each side must be 1 to 16384. The outputs are written only on success.
bool parseWindowSize(const std::string& text, int& width, int& height) {
    unsigned long a = 0, b = 0;
    char sep = 0, rest = 0;
    if (std::sscanf(text.c_str(), "%lu%c%lu%c", &a, &sep, &b, &rest) != 3 || (sep != 'x' && sep != 'X'))
        return false;
    if (a < 1 || b < 1 || a > 16384 || b > 16384) return false;
    width = int(a);
    height = int(b);
    return true;
}

namespace {

// Letters, digits and function keys are mapped by their offset, so those runs of KeyCode must stay
// contiguous and in order: SDLK_c is 2 past SDLK_a and becomes KeyCode::A + 2. None marks a key
// the engine does not take, and handle() drops it.
KeyCode mapKey(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(int(KeyCode::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<KeyCode>(int(KeyCode::Num0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<KeyCode>(int(KeyCode::F1) + (k - SDLK_F1));
    switch (k) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return KeyCode::Back;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyCode::Enter;
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        case SDLK_LEFT:
            return KeyCode::Left;
        case SDLK_RIGHT:
            return KeyCode::Right;
        case SDLK_UP:
            return KeyCode::Up;
        case SDLK_DOWN:
            return KeyCode::Down;
        default:
            return KeyCode::None;
    }
}

// Holds the input state that lasts from frame to frame: the quit request, whether the app is in
// the background, and which touches are down. The mouse is touch 0 and fingers are numbered from
// 1, so the two do not collide.
class DesktopLoop {
public:
    DesktopLoop(Application& app, DesktopView& view) : mApp(app), mView(view) {}

    void pumpEvents() {
        SDL_Event e;
        while (SDL_PollEvent(&e)) handle(e);
    }
    // The view is asked too, so closing it by another path also ends the loop.
    bool quitRequested() const { return mQuit || !mView.isOpen(); }

private:
    EventDispatcher* dispatcher() { return Director::instance().getEventDispatcher(); }

    void handle(const SDL_Event& e) {
        switch (e.type) {
            case SDL_QUIT:
                mQuit = true;
                mView.close();
                break;
            case SDL_WINDOWEVENT:
                handleWindow(e.window);
                break;
            case SDL_MOUSEBUTTONDOWN:
                // Mouse events that SDL made from a finger are skipped, because the finger events
                // already report that touch. A press while one is held is ignored, so touch 0 does
                // not begin twice.
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || mMouseDown)
                    break;
                mMouseDown = true;
                dispatcher()->handleTouchBegan(0, mView.windowToDesign(float(e.button.x), float(e.button.y)));
                break;
            case SDL_MOUSEMOTION:
                // Moving without the left button held is no touch, so there is no hover.
                if (e.motion.which == SDL_TOUCH_MOUSEID || !mMouseDown) break;
                dispatcher()->handleTouchMoved(0, mView.windowToDesign(float(e.motion.x), float(e.motion.y)));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mMouseDown)
                    break;
                mMouseDown = false;
                dispatcher()->handleTouchEnded(0, mView.windowToDesign(float(e.button.x), float(e.button.y)));
                break;
            case SDL_FINGERDOWN: {
                // SDL's finger ids are 64-bit and the engine's touch ids are int, so each press
                // takes the next number: the first finger is 1, and the same finger put down again
                // is 2.
                int id = mNextFinger++;
                mFingers[e.tfinger.fingerId] = id;
                dispatcher()->handleTouchBegan(id, mView.normalizedToDesign(e.tfinger.x, e.tfinger.y));
                break;
            }
            case SDL_FINGERMOTION: {
                auto it = mFingers.find(e.tfinger.fingerId);
                if (it != mFingers.end())
                    dispatcher()->handleTouchMoved(it->second,
                                                   mView.normalizedToDesign(e.tfinger.x, e.tfinger.y));
                break;
            }
            case SDL_FINGERUP: {
                auto it = mFingers.find(e.tfinger.fingerId);
                // The finger is unknown when enterBackground() has already cancelled its touch;
                // ending it again would give the engine a second end for one touch.
                if (it == mFingers.end()) break;
                // Copied out first, because erase() invalidates the iterator.
                int id = it->second;
                mFingers.erase(it);
                dispatcher()->handleTouchEnded(id, mView.normalizedToDesign(e.tfinger.x, e.tfinger.y));
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                // Auto-repeat is dropped, so a held key arrives as one press and one release.
                if (e.key.repeat) break;
                KeyCode k = mapKey(e.key.keysym.sym);
                if (k != KeyCode::None) dispatcher()->handleKey(k, e.type == SDL_KEYDOWN);
                break;
            }
            case SDL_TEXTINPUT:
                dispatcher()->handleTextInput(e.text.text);
                break;
            default:
                break;
        }
    }

    void handleWindow(const SDL_WindowEvent& w) {
        switch (w.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESIZED:
                // A resize by the user can send both events and one made through SDL only the
                // first, so both lead here.
                mView.refreshFrameSize();
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_HIDDEN:
                enterBackground();
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SHOWN:
                // These events count as a return only if the window is not minimised at that
                // moment.
                if (!(SDL_GetWindowFlags(mView.getWindow()) & SDL_WINDOW_MINIMIZED)) enterForeground();
                break;
            case SDL_WINDOWEVENT_CLOSE:
                mQuit = true;
                mView.close();
                break;
            default:
                break;
        }
    }

    // Minimising a window often brings a focus loss as well. The flag lets the first of these
    // events through and ignores the rest, so the app is told once per change.
    void enterBackground() {
        if (mBackground) return;
        mBackground = true;
        // A finger held down while the window went away will never come up.
        if (mMouseDown) dispatcher()->handleTouchCancelled(0, Vec2::ZERO);
        for (auto& f : mFingers) dispatcher()->handleTouchCancelled(f.second, Vec2::ZERO);
        mMouseDown = false;
        mFingers.clear();
        // Told last, so the app goes to the background with no touch still held.
        mApp.applicationDidEnterBackground();
    }
    void enterForeground() {
        // The window's first shown and focus events find the flag unset, so starting up is not
        // reported as a return.
        if (!mBackground) return;
        mBackground = false;
        mApp.applicationWillEnterForeground();
    }

    Application& mApp;
    DesktopView& mView;
    bool mQuit = false;
    bool mBackground = false;
    bool mMouseDown = false;
    std::unordered_map<SDL_FingerID, int> mFingers;
    int mNextFinger = 1;
};

// Keeps the loop to its frame interval whatever the present does: the frame's end sleeps until
// its deadline. Deadlines follow one another at the interval; a loop that fell behind by more than
// a frame starts again from now instead of hurrying to catch up.
class FramePacer {
public:
    using Clock = std::chrono::steady_clock;
    explicit FramePacer(double interval) { restart(interval); }
    // Sets the next deadline one interval from now. Used after an idle wait, so that the pause is
    // not taken for lateness; without an argument the interval stays as it was.
    void restart(double interval = 0.0) {
        if (interval > 0.0) mInterval = toDuration(interval);
        mDeadline = Clock::now() + mInterval;
    }
    // Take an interval of 16 ms and a deadline at 100. Arriving at 95 sleeps until 100, and the
    // next deadline is 116. Arriving at 110 does not sleep, but the next is still 116, so the lost
    // time is made up. Arriving at 120 is more than a frame late, so the next is 136.
    void wait(double interval) {
        const Clock::duration step = toDuration(interval);
        // The deadline about to be waited for was set with the old interval; a new one counts from
        // the next deadline on.
        if (step != mInterval) mInterval = step;
        const Clock::time_point now = Clock::now();
        if (now < mDeadline) {
            std::this_thread::sleep_until(mDeadline);
            mDeadline += mInterval;
        } else if (now - mDeadline > mInterval) {
            mDeadline = now + mInterval;
        } else {
            mDeadline += mInterval;
        }
    }

private:
    static Clock::duration toDuration(double seconds) {
        // Written as a negation so that NaN, which fails every comparison, falls back to 1/60 s
        // along with zero and negative values.
        if (!(seconds > 0.0)) seconds = 1.0 / 60.0;
        return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    }
    Clock::duration mInterval{};
    Clock::time_point mDeadline;
};

// No pixels counts as a failed write, so the backend is not called with an empty buffer.
bool savePicture(const std::string& path, const std::vector<uint8_t>& rgba, int w, int h) {
    if (rgba.empty() || !TextureCache::instance().getBackend().savePng(path, rgba.data(), w, h)) {
        ENG_LOGE("screenshot: cannot write %s", path.c_str());
        return false;
    }
    ENG_LOGI("screenshot: %dx%d written to %s", w, h, path.c_str());
    return true;
}

}  // namespace

// x and y are window coordinates for the mouse events and the new size for Resize; the other
// events ignore them.
void postDesktopEvent(DesktopEvent event, float x, float y) {
    SDL_Event e;
    // The zeroes matter to handle(): a mouse event then does not look like one made from a touch,
    // and a key event does not look like a repeat.
    SDL_zero(e);
    SDL_Window* focus = SDL_GetKeyboardFocus();
    Uint32 windowId = 0;
    // Without keyboard focus, window 1 is used, since SDL numbers its windows from 1. If that is
    // missing too, the id stays 0.
    if (SDL_Window* w = focus ? focus : SDL_GetWindowFromID(1)) windowId = SDL_GetWindowID(w);
    auto window = [&](Uint8 what) {
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = windowId;
        e.window.event = what;
    };
    auto button = [&](Uint32 type) {
        e.type = type;
        e.button.windowID = windowId;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = int(x);
        e.button.y = int(y);
    };
    // The real window is resized instead of queueing a made-up event, so SDL reports the change
    // itself.
    if (event == DesktopEvent::Resize) {
        if (SDL_Window* w = SDL_GetWindowFromID(windowId)) SDL_SetWindowSize(w, int(x), int(y));
        return;
    }
    switch (event) {
        case DesktopEvent::Resize:
            return;
        case DesktopEvent::FocusLost:
            window(SDL_WINDOWEVENT_FOCUS_LOST);
            break;
        case DesktopEvent::FocusGained:
            window(SDL_WINDOWEVENT_FOCUS_GAINED);
            break;
        case DesktopEvent::Minimized:
            window(SDL_WINDOWEVENT_MINIMIZED);
            break;
        case DesktopEvent::Restored:
            window(SDL_WINDOWEVENT_RESTORED);
            break;
        case DesktopEvent::Close:
            window(SDL_WINDOWEVENT_CLOSE);
            break;
        case DesktopEvent::MouseDown:
            button(SDL_MOUSEBUTTONDOWN);
            break;
        case DesktopEvent::MouseUp:
            button(SDL_MOUSEBUTTONUP);
            break;
        case DesktopEvent::MouseMove:
            e.type = SDL_MOUSEMOTION;
            e.motion.windowID = windowId;
            e.motion.x = int(x);
            e.motion.y = int(y);
            break;
        case DesktopEvent::BackKey:
            e.type = SDL_KEYDOWN;
            e.key.keysym.sym = SDLK_ESCAPE;
            // SDL_PushEvent() copies the event, so the same struct serves as the press here and,
            // with its type changed, as the release pushed at the end.
            SDL_PushEvent(&e);
            e.type = SDL_KEYUP;
            break;
    }
    SDL_PushEvent(&e);
}

// Returns 0 after a normal run, and 1 when SDL, the window, the renderer or the launch fails, or
// when a requested screenshot cannot be saved.
int runDesktop(Application& app, const DesktopOptions& options) {
    // The mouse and touches are told apart by SDL; no synthesised duplicates either way.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        ENG_LOGE("runDesktop: SDL init failed: %s", SDL_GetError());
        return 1;
    }
    // Asked for before the window exists, because a window's pixel format is fixed when it is
    // created.
    SurfaceAttributes attrs = app.surfaceAttributes();
    View::setSurfaceAttributes(attrs);
    const bool screenshot = !options.screenshotPath.empty();
    // A screenshot run goes without vsync: waiting for the display would only slow its fixed
    // steps.
    DesktopView* view = DesktopView::create(options.title, options.windowWidth, options.windowHeight, attrs,
                                            options.vsync && !screenshot);
    if (!view) {
        SDL_Quit();
        return 1;
    }
    // Read out of the view now, because destroyWindow() needs both after the director has been
    // destroyed.
    SDL_Window* window = view->getWindow();
    void* context = view->getContext();
    Director& director = Director::instance();
    director.setView(view);

    // Lives on this stack frame and is lent to the director by pointer, so the director has to be
    // destroyed before shutdown() is called on it.
    GLRenderer renderer;
    installDesktopBackends();
    installDesktopServices(options.serverURL);
    if (!renderer.init()) {
        Director::destroyInstance();
        DesktopView::destroyWindow(window, context);
        uninstallDesktopBackends();
        SDL_Quit();
        return 1;
    }
    director.setRenderer(&renderer);

    int rc = 0;
    // A failed launch skips the loop but still goes through the teardown at the end.
    if (!app.applicationDidFinishLaunching()) {
        ENG_LOGE("runDesktop: the application failed to launch");
        rc = 1;
    } else {
        SDL_StartTextInput();
        DesktopLoop loop(app, *view);
        const uint64_t freq = SDL_GetPerformanceFrequency();
        const uint64_t start = SDL_GetPerformanceCounter();
        uint64_t last = start;
        long drawn = 0;
        // A negative count means no limit and 0 draws nothing, except that a screenshot needs a
        // frame to save: there 0 or less becomes 1, while 30 stays 30.
        const long frames = screenshot ? (options.frames > 0 ? options.frames : 1) : options.frames;
        const bool fixedSteps = screenshot || options.fastForward;
        // A present that does not wait for the display (no vsync, or SDL's offscreen driver, which
        // accepts a swap interval but never waits) lets the driver queue frames without bound:
        // every such frame is finished before the next one starts.
        const char* driver = SDL_GetCurrentVideoDriver();
        const bool presentWaits =
            SDL_GL_GetSwapInterval() != 0 && !(driver && std::strcmp(driver, "offscreen") == 0);
        const bool finishFrames = options.fastForward || !presentWaits;
        FramePacer pacer(director.getAnimationInterval());
        while (!loop.quitRequested() && !director.isEnding() && (frames < 0 || drawn < frames)) {
            loop.pumpEvents();
            // Checked again, because the events just handled may have closed the view.
            if (loop.quitRequested()) break;
            const uint64_t now = SDL_GetPerformanceCounter();
            float elapsed = float(double(now - last) / double(freq));
            renderer.setTime(float(double(now - start) / double(freq)));
            if (fixedSteps) {
                // Fixed steps, as fast as the machine goes: a screenshot is the same on every
                // machine, and a fast-forwarded autoplay or benchmark plays its game time exactly.
                elapsed = float(director.getAnimationInterval());
                if (screenshot) {
                    // Every frame is kept (about half a millisecond at 720 x 1280): a game that ends
                    // before the frame asked for (an autoplay's run) still leaves its last picture.
                    renderer.captureNextFrame();
                    // Drawn directly and not through stepFrame(), which can decline a frame, so
                    // each pass of a screenshot run counts one. The frame after a resume advances
                    // by 0.
                    director.drawFrame(director.consumeResumeFlag() ? 0.f : elapsed);
                } else if (!Application::stepFrame(elapsed)) {
                    // stepFrame() declined, so nothing is presented or counted. The wait ends at
                    // the next event or after 100 ms; the null pointer leaves that event queued
                    // for pumpEvents().
                    SDL_WaitEventTimeout(nullptr, 100);
                    last = SDL_GetPerformanceCounter();
                    continue;
                }
            } else {
                if (elapsed > 0.25f)
                    elapsed = 0.25f;  // a stall (debugger, drag of the window) is not game time
                if (!Application::stepFrame(elapsed)) {
                    SDL_WaitEventTimeout(nullptr, 100);
                    // The idle time must not be counted as game time in the next step, nor as
                    // lateness by the pacer.
                    last = SDL_GetPerformanceCounter();
                    pacer.restart();
                    continue;
                }
            }
            // Set to this frame's start and not its end, so the time spent drawing, presenting and
            // waiting is part of the next step.
            last = now;
            if (finishFrames) renderer.finish();
            // The frame's own callbacks may have closed the view, and then there is nothing to
            // present to.
            if (!loop.quitRequested()) view->present();
            // Counted before the callback, so onFrame gets 1 for the first frame.
            ++drawn;
            if (options.onFrame) options.onFrame(drawn);
            if (!fixedSteps) pacer.wait(director.getAnimationInterval());
        }
        SDL_StopTextInput();
        if (options.printStats)
            std::printf("frames=%ld drawCalls=%u quads=%u\n", drawn, renderer.getLastFrameDrawCalls(),
                        renderer.getLastFrameQuads());
        if (screenshot && drawn < frames) {
            if (renderer.hasCapture())
                std::fprintf(stderr,
                             "zigwalk: the game ended after %ld of %ld frames; saving its last frame\n",
                             drawn, frames);
            else
                std::fprintf(stderr, "zigwalk: the game ended before it drew a frame; no picture to save\n");
        }
        if (screenshot) {
            if (!renderer.hasCapture()) {
                ENG_LOGE("screenshot: the last frame could not be read back; nothing written to %s",
                         options.screenshotPath.c_str());
                rc = 1;
            } else if (!savePicture(options.screenshotPath, renderer.getCapture(), renderer.getCaptureWidth(),
                                    renderer.getCaptureHeight())) {
                rc = 1;
            }
        }
    }

    // Scenes (and their textures) go first, while the GL context is still there.
    Director::destroyInstance();
    // Removed after the scenes, because an overlay still open when its scene goes may run its
    // onGone, and that answers to a service.
    uninstallDesktopServices();
    // Sprite frames refer to textures, so the cache is emptied before the renderer shuts down.
    SpriteFrameCache::instance().removeSpriteFrames();
    // The process ends after this: closing the audio device would make the player wait for it to
    // drain (MixerAudio.h).
    leaveAudioDeviceToProcessExit();
    uninstallDesktopBackends();
    renderer.shutdown();
    KeyValueStore::instance().close();  // closing a store never opened does nothing
    // Returning here leaves the window, the GL context and SDL as they are until the process ends.
    if (options.leaveWindowToProcessExit) return rc;
    DesktopView::destroyWindow(window, context);
    // SDL_WasInit() gives the subsystems that are running, and the mask takes audio out of them.
    // SDL_Quit() would shut audio down too, which has been left to the process exit.
    SDL_QuitSubSystem(SDL_WasInit(SDL_INIT_EVERYTHING) & ~Uint32(SDL_INIT_AUDIO));
    return rc;
}

}  // namespace eng
