// The web platform: the zigwalk page's entry point and frame loop. A canvas that fills the page
// (its drawing buffer sized by devicePixelRatio, following resizes and rotations) with a WebGL 1
// context and stencil, drawn by the desktop's GL renderer; emscripten's HTML5 events turned into
// engine input as the desktop turns SDL's:
//   - the mouse is one finger (touch id 0); every real finger is a touch of its own;
//   - Escape, and the browser's back button or gesture, are KeyCode::Back; typed text goes to text input;
//   - the page hidden is the background (the run freezes), shown again the foreground;
// and events are delivered at the start of the next frame, like the desktop's event pump.
//
// The assets are packaged at /assets (emscripten's file packager), the writable path is /data in
// memory (the key-value store lives in the browser's storage: WebKeyValueStore.cpp).
//
// The drawing buffer has at most two pixels per CSS pixel (a phone at 3x would fill 2.25 times as
// many pixels for little a player sees), and fewer when frames come late (DynamicResolution), never
// fewer than the design's points across; text is rasterised at the scale drawn (Label).
//
// The page's query string picks what runs: nothing for the game, "autoplay" for runs that play
// themselves (the browser test's frame-time measurement), "seed=N" for the autoplay's seed,
// "scale=S" a fixed drawing buffer scale (pixels per CSS pixel, up to devicePixelRatio) instead
// of the dynamic one.
// "open-screen=NAME" for the game with a screen or dialog opened over the main screen, as the
// desktop's --open-screen (scenes/MenuScreens.h; the browser test looks at the shop and the game's
// dialogs that way).
#include <emscripten.h>
#include <emscripten/html5.h>

#include <GLES2/gl2.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/AppDelegate.h"
#include "autoplay/Autoplay.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/DynamicResolution.h"
#include "engine/core/Log.h"
#include "engine/core/View.h"
#include "engine/events/EventDispatcher.h"
#include "engine/io/FileUtils.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Node.h"
#include "engine/ui/Text.h"
#include "platform/desktop/GLRenderer.h"
#include "platform/web/StbTextRasterizer.h"
#include "platform/web/WebAudio.h"
#include "platform/web/WebServices.h"
#include "progression/GameConfig.h"
#include "scenes/MenuScreens.h"

extern "C" {
void zw_web_install_page_hooks();
void zw_web_persist_files();
void zw_web_first_frame();
void zw_web_ended();
void zw_web_back_handled(int ending);
void zw_web_enter_fullscreen();
}

namespace eng {

namespace {

constexpr const char* kCanvas = "#canvas";
// The most drawing buffer pixels per CSS pixel.
constexpr double kMaxBufferScale = 2.0;

// The canvas as the engine's view: its frame size is the drawing buffer in pixels.
class WebView : public View {
public:
    explicit WebView(const std::string& title) : View(title, Size{1.f, 1.f}) {}

    // A fixed drawing buffer scale (0: the dynamic one).
    void pinScale(double scale) { mPinnedScale = scale > 0 ? scale : 0; }

    // One frame's interval: true when the dynamic scale changed (the frame size follows at the
    // next refreshFrameSize).
    bool judgeFrame(float seconds) { return mPinnedScale <= 0 && mDynamic.addFrame(seconds); }
    void forgetFrames() { mDynamic.reset(); }
    double bufferScale() const { return mBufferScale; }
    int scaleChanges() const { return mScaleChanges; }

    // Sizes the drawing buffer to the canvas's CSS size times the buffer scale: devicePixelRatio
    // up to kMaxBufferScale, lowered by the dynamic resolution, never under the design width.
    void refreshFrameSize() {
        double cssW = 0, cssH = 0;
        emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
        if (cssW < 1 || cssH < 1) return;
        mCssWidth = cssW;
        mCssHeight = cssH;
        const double dpr = emscripten_get_device_pixel_ratio();
        const double designWidth =
            Director::hasInstance() ? double(Director::instance().getDesignResolutionSize().width) : 320.0;
        double scale = 1.0;
        if (mPinnedScale > 0) {
            scale = std::clamp(mPinnedScale, std::min(dpr, designWidth / cssW), std::max(dpr, 0.1));
        } else {
            const double high = std::min(dpr, kMaxBufferScale);
            mDynamic.setRange(float(std::min(high, designWidth / cssW)), float(high));
            scale = double(mDynamic.scale());
        }
        if (scale != mBufferScale && mBufferScale > 0) ++mScaleChanges;
        mBufferScale = scale;
        const int w = std::max(1, int(std::lround(cssW * scale)));
        const int h = std::max(1, int(std::lround(cssH * scale)));
        int cw = 0, ch = 0;
        emscripten_get_canvas_element_size(kCanvas, &cw, &ch);
        if (cw != w || ch != h) emscripten_set_canvas_element_size(kCanvas, w, h);
        if (Size(float(w), float(h)) != getFrameSize()) setFrameSize(Size(float(w), float(h)));
    }

    // CSS pixels relative to the canvas (y down) to design points (y up).
    Vec2 cssToDesign(double x, double y) const {
        const Size& px = getFrameSize();
        float scale = Director::hasInstance() ? Director::instance().getScaleFactor() : 1.f;
        if (scale <= 0.f) scale = 1.f;
        const double nx = x / (mCssWidth > 0 ? mCssWidth : 1), ny = y / (mCssHeight > 0 ? mCssHeight : 1);
        return {float(nx * px.width / scale), float((1.0 - ny) * px.height / scale)};
    }
    // Design points to CSS pixels relative to the canvas.
    Vec2 designToCss(const Vec2& p) const {
        const Size& px = getFrameSize();
        float scale = Director::hasInstance() ? Director::instance().getScaleFactor() : 1.f;
        if (scale <= 0.f) scale = 1.f;
        return {float(p.x * scale / px.width * mCssWidth),
                float((1.0 - p.y * scale / px.height) * mCssHeight)};
    }

private:
    double mCssWidth = 0, mCssHeight = 0;
    double mPinnedScale = 0;
    double mBufferScale = 0;
    int mScaleChanges = 0;
    DynamicResolution mDynamic;
};

Node* findNamed(Node* root, const std::string& path);

// The main screen's play button is at this design point (the tap that starts a run).
bool onPlayButton(const Vec2& at) {
    if (!Director::hasInstance()) return false;
    Node* play = findNamed(Director::instance().getRunningScene(), "playButton");
    if (!play) return false;
    const Vec2 local = play->convertToNodeSpace(at);
    const Size& size = play->getContentSize();
    return local.x >= 0.f && local.y >= 0.f && local.x <= size.width && local.y <= size.height;
}

KeyCode mapKey(const EmscriptenKeyboardEvent& e) {
    const std::string key = e.key;
    if (key == "Escape" || key == "GoBack" || key == "BrowserBack") return KeyCode::Back;
    if (key == "Enter") return KeyCode::Enter;
    if (key == " ") return KeyCode::Space;
    if (key == "Backspace") return KeyCode::Backspace;
    if (key == "ArrowLeft") return KeyCode::Left;
    if (key == "ArrowRight") return KeyCode::Right;
    if (key == "ArrowUp") return KeyCode::Up;
    if (key == "ArrowDown") return KeyCode::Down;
    const std::string code = e.code;
    if (code.size() == 4 && code.compare(0, 3, "Key") == 0 && code[3] >= 'A' && code[3] <= 'Z')
        return static_cast<KeyCode>(int(KeyCode::A) + (code[3] - 'A'));
    if (code.size() == 6 && code.compare(0, 5, "Digit") == 0 && code[5] >= '0' && code[5] <= '9')
        return static_cast<KeyCode>(int(KeyCode::Num0) + (code[5] - '0'));
    if (code.size() >= 2 && code[0] == 'F') {
        int n = std::atoi(code.c_str() + 1);
        if (n >= 1 && n <= 12) return static_cast<KeyCode>(int(KeyCode::F1) + n - 1);
    }
    return KeyCode::None;
}

class WebLoop {
public:
    WebLoop(Application& app, WebView& view, GLRenderer& renderer)
        : mApp(app), mView(view), mRenderer(renderer) {
        // Reserved up front: a measured frame never grows (and moves) the samples.
        mFrameMs.reserve(kMaxFrameSamples);
        mFrameStarts.reserve(kMaxFrameSamples);
        mFrameTextMs.reserve(kMaxFrameSamples);
    }

    void installEvents() {
        const char* target = kCanvas;
        emscripten_set_touchstart_callback(target, this, true, &WebLoop::onTouch);
        emscripten_set_touchmove_callback(target, this, true, &WebLoop::onTouch);
        emscripten_set_touchend_callback(target, this, true, &WebLoop::onTouch);
        emscripten_set_touchcancel_callback(target, this, true, &WebLoop::onTouch);
        emscripten_set_mousedown_callback(target, this, true, &WebLoop::onMouse);
        // Moves and the release are heard on the whole page: a drag may leave the canvas.
        emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, true, &WebLoop::onMouse);
        emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, true, &WebLoop::onMouse);
        emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &WebLoop::onKey);
        emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &WebLoop::onKey);
        emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, false, &WebLoop::onResize);
        emscripten_set_orientationchange_callback(this, false, &WebLoop::onOrientation);
        emscripten_set_visibilitychange_callback(this, false, &WebLoop::onVisibility);
        zw_web_install_page_hooks();
    }

    void queue(std::function<void(EventDispatcher&)> input) { mPending.push_back(std::move(input)); }
    // The browser's back: the back key, and the page hears whether it closed the game.
    void queueBrowserBack() {
        queue([](EventDispatcher& d) { d.handleKey(KeyCode::Back, true); });
        queue([](EventDispatcher& d) { d.handleKey(KeyCode::Back, false); });
        ++mBrowserBacks;
        queue([this](EventDispatcher&) {
            --mBrowserBacks;
            zw_web_back_handled(Director::instance().isEnding() ? 1 : 0);
        });
    }

    // One animation frame of the browser.
    void frame() {
        // The game asked to quit (the main screen's second back): a page cannot close itself, so
        // the loop stops and the page offers to start again.
        if (Director::instance().isEnding()) {
            emscripten_cancel_main_loop();
            zw_web_ended();
            return;
        }
        const double start = emscripten_get_now();
        if (mLast > 0) mView.judgeFrame(float((start - mLast) / 1000.0));
        mView.refreshFrameSize();  // cheap; catches CSS changes no resize event reports
        deliverInput();
        float elapsed = mLast > 0 ? float((start - mLast) / 1000.0) : 0.f;
        if (elapsed > 0.25f) elapsed = 0.25f;  // a stalled tab is not game time
        mLast = start;
        mRenderer.setTime(float((start - mStart) / 1000.0));
        if (!Application::stepFrame(elapsed)) return;
        mView.present();
        if (!mFirstFrameDone) {
            mFirstFrameDone = true;
            // The frame is only on the screen once the browser composites it; close enough.
            zw_web_first_frame();
        }
        if (mFrameMs.size() < kMaxFrameSamples) {
            mFrameMs.push_back(float(emscripten_get_now() - start));
            mFrameStarts.push_back(start);
            const double text = stbTextRasterMs();
            mFrameTextMs.push_back(float(text - mTextMsBefore));
            mTextMsBefore = text;
        }
    }

    WebView& view() { return mView; }
    std::vector<float>& frameTimes() { return mFrameMs; }
    // When each of those frames started (performance.now(), milliseconds).
    std::vector<double>& frameStarts() { return mFrameStarts; }
    // What of each frame's work went to rasterising texts, in milliseconds.
    std::vector<float>& frameTextTimes() { return mFrameTextMs; }

private:
    static constexpr size_t kMaxFrameSamples = 60 * 60 * 10;

    void deliverInput() {
        if (mPending.empty()) return;
        EventDispatcher* d = Director::instance().getEventDispatcher();
        mDelivering.swap(mPending);
        for (auto& input : mDelivering) input(*d);
        mDelivering.clear();
    }

    static EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void* self) {
        auto* loop = static_cast<WebLoop*>(self);
        for (int i = 0; i < e->numTouches; ++i) {
            const EmscriptenTouchPoint& t = e->touches[i];
            if (!t.isChanged) continue;
            const Vec2 at = loop->mView.cssToDesign(double(t.targetX), double(t.targetY));
            const long finger = t.identifier;
            if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
                const int id = loop->mNextFinger++;
                loop->mFingers[finger] = id;
                loop->queue([id, at](EventDispatcher& d) { d.handleTouchBegan(id, at); });
                continue;
            }
            auto it = loop->mFingers.find(finger);
            if (it == loop->mFingers.end()) continue;
            const int id = it->second;
            if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
                loop->queue([id, at](EventDispatcher& d) { d.handleTouchMoved(id, at); });
            } else {
                loop->mFingers.erase(it);
                // A phone's "play" goes fullscreen: only a touch's own handler may ask for it.
                if (type == EMSCRIPTEN_EVENT_TOUCHEND && onPlayButton(at)) zw_web_enter_fullscreen();
                if (type == EMSCRIPTEN_EVENT_TOUCHEND)
                    loop->queue([id, at](EventDispatcher& d) { d.handleTouchEnded(id, at); });
                else
                    loop->queue([id, at](EventDispatcher& d) { d.handleTouchCancelled(id, at); });
            }
        }
        return EM_TRUE;  // no scrolling, zooming or synthesised mouse events
    }

    static EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* self) {
        auto* loop = static_cast<WebLoop*>(self);
        if (e->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
        // Canvas coordinates: the press is heard on the canvas, and where the canvas sits on the page
        // then turns the page coordinates of the moves and the release heard on the document.
        if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
            loop->mCanvasLeft = double(e->clientX - e->targetX);
            loop->mCanvasTop = double(e->clientY - e->targetY);
        }
        const Vec2 at = loop->mView.cssToDesign(double(e->clientX) - loop->mCanvasLeft,
                                                double(e->clientY) - loop->mCanvasTop);
        switch (type) {
            case EMSCRIPTEN_EVENT_MOUSEDOWN:
                if (loop->mMouseDown) return EM_TRUE;
                loop->mMouseDown = true;
                loop->queue([at](EventDispatcher& d) { d.handleTouchBegan(0, at); });
                return EM_TRUE;
            case EMSCRIPTEN_EVENT_MOUSEMOVE:
                if (!loop->mMouseDown) return EM_FALSE;
                loop->queue([at](EventDispatcher& d) { d.handleTouchMoved(0, at); });
                return EM_TRUE;
            case EMSCRIPTEN_EVENT_MOUSEUP:
                if (!loop->mMouseDown) return EM_FALSE;
                loop->mMouseDown = false;
                loop->queue([at](EventDispatcher& d) { d.handleTouchEnded(0, at); });
                return EM_TRUE;
            default:
                return EM_FALSE;
        }
    }

    static EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void* self) {
        auto* loop = static_cast<WebLoop*>(self);
        if (e->ctrlKey || e->metaKey || e->altKey) return EM_FALSE;  // the browser's shortcuts
        const bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
        const KeyCode k = mapKey(*e);
        bool handled = false;
        if (k != KeyCode::None && !(down && e->repeat)) {
            loop->queue([k, down](EventDispatcher& d) { d.handleKey(k, down); });
            handled = true;
        }
        // A key that types one character (its name is that character) is text as well.
        const size_t len = std::strlen(e->key);
        const unsigned char first = static_cast<unsigned char>(e->key[0]);
        const bool oneChar = len == 1 || (len > 1 && len <= 4 && first >= 0xC0 &&
                                          len == size_t(first >= 0xF0   ? 4
                                                        : first >= 0xE0 ? 3
                                                                        : 2));
        if (down && oneChar) {
            std::string text = e->key;
            loop->queue([text](EventDispatcher& d) { d.handleTextInput(text); });
            handled = true;
        }
        return handled ? EM_TRUE : EM_FALSE;
    }

    static EM_BOOL onResize(int, const EmscriptenUiEvent*, void* self) {
        static_cast<WebLoop*>(self)->mView.refreshFrameSize();
        return EM_FALSE;
    }
    static EM_BOOL onOrientation(int, const EmscriptenOrientationChangeEvent*, void* self) {
        static_cast<WebLoop*>(self)->mView.refreshFrameSize();
        return EM_FALSE;
    }

    static EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* self) {
        auto* loop = static_cast<WebLoop*>(self);
        if (e->hidden)
            loop->enterBackground();
        else
            loop->enterForeground();
        return EM_FALSE;
    }

    void enterBackground() {
        if (mBackground) return;
        mBackground = true;
        // Fingers down while the page went away never come up; neither does the mouse. A browser
        // back not delivered yet is dropped with the rest: the page puts its entry back.
        mPending.clear();
        if (mBrowserBacks > 0) {
            mBrowserBacks = 0;
            zw_web_back_handled(0);
        }
        EventDispatcher* d = Director::instance().getEventDispatcher();
        if (mMouseDown) d->handleTouchCancelled(0, Vec2::ZERO);
        for (auto& f : mFingers) d->handleTouchCancelled(f.second, Vec2::ZERO);
        mMouseDown = false;
        mFingers.clear();
        mApp.applicationDidEnterBackground();
    }
    void enterForeground() {
        if (!mBackground) return;
        mBackground = false;
        mLast = 0;
        mView.forgetFrames();
        mApp.applicationWillEnterForeground();
    }

    Application& mApp;
    WebView& mView;
    GLRenderer& mRenderer;
    std::vector<std::function<void(EventDispatcher&)>> mPending, mDelivering;
    std::unordered_map<long, int> mFingers;
    int mNextFinger = 1;
    bool mMouseDown = false;
    double mCanvasLeft = 0, mCanvasTop = 0;  // the canvas on the page at the last press
    bool mBackground = false;
    int mBrowserBacks = 0;  // browser backs queued and not delivered yet
    bool mFirstFrameDone = false;
    double mStart = emscripten_get_now();
    double mLast = 0;
    std::vector<float> mFrameMs;
    std::vector<double> mFrameStarts;
    std::vector<float> mFrameTextMs;
    double mTextMsBefore = 0;
};

WebLoop* gLoop = nullptr;

void frameCallback() {
    gLoop->frame();
}

Node* findNamedNode(Node* node, const std::string& name) {
    if (!node) return nullptr;
    if (node->getName() == name && node->isVisible()) return node;
    for (Node* child : node->getChildren())
        if (Node* found = findNamedNode(child, name)) return found;
    return nullptr;
}

// The first visible node of that name; "a/b" is the first b inside the first a.
Node* findNamed(Node* root, const std::string& path) {
    Node* node = root;
    size_t at = 0;
    while (node && at <= path.size()) {
        size_t slash = path.find('/', at);
        if (slash == std::string::npos) slash = path.size();
        node = findNamedNode(node, path.substr(at, slash - at));
        at = slash + 1;
    }
    return node;
}

bool findTextStartingWith(Node* node, const std::string& prefix, std::string& out) {
    if (!node || !node->isVisible()) return false;
    const std::string* text = nullptr;
    if (auto* label = dynamic_cast<Label*>(node)) text = &label->getString();
    if (auto* widget = dynamic_cast<ui::Text*>(node)) text = &widget->getString();
    if (text && text->compare(0, prefix.size(), prefix) == 0) {
        out = *text;
        return true;
    }
    for (Node* child : node->getChildren())
        if (findTextStartingWith(child, prefix, out)) return true;
    return false;
}

// Everything that must outlive main(): the loop runs from the browser's animation frames.
struct WebGame {
    std::unique_ptr<Application> app;
    GLRenderer renderer;
    WebView* view = nullptr;
    std::unique_ptr<WebLoop> loop;
};

std::string queryValue(const std::string& query, const std::string& name) {
    size_t at = 0;
    while (at < query.size()) {
        size_t end = query.find('&', at);
        if (end == std::string::npos) end = query.size();
        const std::string part = query.substr(at, end - at);
        const size_t eq = part.find('=');
        if (part.substr(0, eq) == name) return eq == std::string::npos ? "1" : part.substr(eq + 1);
        at = end + 1;
    }
    return {};
}

// "%41" and "+" as a page address writes them (a server given as ?server=http%3A%2F%2F...).
std::string percentDecoded(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && std::isxdigit((unsigned char)text[i + 1]) &&
                   std::isxdigit((unsigned char)text[i + 2])) {
            out += char(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

int runWeb(const std::string& query) {
    // The console shows warnings and errors; ?verbose shows the game's debug lines too.
    if (queryValue(query, "verbose").empty()) setLogThreshold(LogLevel::Warning);
    auto* game = new WebGame;  // lives as long as the page
    // ?server=URL: the online server for this page (the leaderboard and the update check).
    const std::string server = percentDecoded(queryValue(query, "server"));
    if (!server.empty() && !GameConfig::instance()->setServerURL(server))
        ENG_LOGE("web: ?server= is not an http or https address; playing offline");
    const std::string screen = queryValue(query, "open-screen");
    if (!screen.empty()) {
        game->app = std::make_unique<OpenScreenApp>(screen);
    } else if (queryValue(query, "autoplay").empty()) {
        game->app = std::make_unique<AppDelegate>();
    } else {
        AutoplayOptions options = AutoplayOptions::endlessPlay();
        const std::string seed = queryValue(query, "seed");
        if (!seed.empty()) options.seed = std::strtoul(seed.c_str(), nullptr, 10);
        options.out = nullptr;
        game->app = std::make_unique<AutoplayApp>(options);
    }
    Application& app = *game->app;

    SurfaceAttributes attrs = app.surfaceAttributes();
    View::setSurfaceAttributes(attrs);
    EmscriptenWebGLContextAttributes gl;
    emscripten_webgl_init_context_attributes(&gl);
    gl.majorVersion = 1;
    gl.minorVersion = 0;
    gl.alpha = EM_FALSE;  // an opaque canvas: the page behind never shows through
    gl.depth = EM_FALSE;
    gl.stencil = attrs.stencil > 0 ? EM_TRUE : EM_FALSE;  // clipping
    gl.antialias = EM_FALSE;
    gl.premultipliedAlpha = EM_TRUE;
    gl.preserveDrawingBuffer = EM_FALSE;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(kCanvas, &gl);
    if (context <= 0) {
        ENG_LOGE("web: no WebGL context (%d)", int(context));
        return 1;
    }
    emscripten_webgl_make_context_current(context);

    game->view = new WebView(AppDelegate::kWindowTitle);
    const std::string pinned = queryValue(query, "scale");
    if (!pinned.empty()) game->view->pinScale(std::strtod(pinned.c_str(), nullptr));
    game->view->refreshFrameSize();
    Director& director = Director::instance();
    director.setView(game->view);

    installStbTextRasterizer();
    if (auto audio = createWebAudio())
        AudioEngine::instance().setBackend(std::move(audio));
    else
        ENG_LOGW("web: no Web Audio; sounds are recorded, not played");
    installWebServices();
    if (!game->renderer.init()) return 1;
    director.setRenderer(&game->renderer);

    game->loop = std::make_unique<WebLoop>(app, *game->view, game->renderer);
    gLoop = game->loop.get();
    if (!app.applicationDidFinishLaunching()) {
        ENG_LOGE("web: the application failed to launch");
        return 1;
    }
    gLoop->installEvents();
    // Driven by requestAnimationFrame: the browser's refresh rate, nothing while the tab is hidden.
    emscripten_set_main_loop(frameCallback, 0, 0);
    return 0;
}

}  // namespace eng

// --- what the page (and the browser test) calls ----------------------------------------------

extern "C" {

EMSCRIPTEN_KEEPALIVE void zw_web_back_pressed() {
    if (eng::gLoop)
        eng::gLoop->queueBrowserBack();
    else
        zw_web_back_handled(0);
}

// The named node's box (a name, or "parent/child" names) on the page in CSS pixels from the canvas's top
// left: x, y, width, height; a width of -1 when no visible node of that name is in the running scene.
EMSCRIPTEN_KEEPALIVE float* zw_web_node_rect(const char* name) {
    static float rect[4];
    rect[0] = rect[1] = rect[3] = 0.f;
    rect[2] = -1.f;
    if (!eng::gLoop || !eng::Director::hasInstance()) return rect;
    eng::Node* node = eng::findNamed(eng::Director::instance().getRunningScene(), name);
    if (!node) return rect;
    const eng::Size size = node->getContentSize();
    const eng::Vec2 a = eng::gLoop->view().designToCss(node->convertToWorldSpace(eng::Vec2(0.f, 0.f)));
    const eng::Vec2 b =
        eng::gLoop->view().designToCss(node->convertToWorldSpace(eng::Vec2(size.width, size.height)));
    rect[0] = std::min(a.x, b.x);
    rect[1] = std::min(a.y, b.y);
    rect[2] = std::fabs(b.x - a.x);
    rect[3] = std::fabs(b.y - a.y);
    return rect;
}

// The text of the named label or text widget ("" when there is none).
EMSCRIPTEN_KEEPALIVE const char* zw_web_node_text(const char* name) {
    static std::string text;
    text.clear();
    if (!eng::Director::hasInstance()) return text.c_str();
    eng::Node* node = eng::findNamed(eng::Director::instance().getRunningScene(), name);
    if (auto* label = dynamic_cast<eng::Label*>(node)) text = label->getString();
    if (auto* widget = dynamic_cast<eng::ui::Text*>(node)) text = widget->getString();
    return text.c_str();
}

// The text of the first visible label or text widget whose text starts with prefix ("" when none).
EMSCRIPTEN_KEEPALIVE const char* zw_web_find_text(const char* prefix) {
    static std::string text;
    text.clear();
    if (!eng::Director::hasInstance()) return text.c_str();
    eng::findTextStartingWith(eng::Director::instance().getRunningScene(), prefix, text);
    return text.c_str();
}

// The drawing buffer's pixels per CSS pixel now, and how often it changed since the page loaded.
EMSCRIPTEN_KEEPALIVE double zw_web_buffer_scale() {
    return eng::gLoop ? eng::gLoop->view().bufferScale() : 0.0;
}
EMSCRIPTEN_KEEPALIVE int zw_web_scale_changes() {
    return eng::gLoop ? eng::gLoop->view().scaleChanges() : 0;
}

// 1 while the frame loop runs (the page is shown), 0 while the game is in the background.
EMSCRIPTEN_KEEPALIVE int zw_web_is_running() {
    return eng::Director::hasInstance() && eng::Director::instance().isAnimating() ? 1 : 0;
}

// The frame work times in milliseconds (update + draw, from the start of each animation frame)
// since the last reset: count, then the samples.
EMSCRIPTEN_KEEPALIVE int zw_web_frame_count() {
    return eng::gLoop ? int(eng::gLoop->frameTimes().size()) : 0;
}
EMSCRIPTEN_KEEPALIVE const float* zw_web_frame_times() {
    return eng::gLoop ? eng::gLoop->frameTimes().data() : nullptr;
}
// When each of them started (performance.now(), milliseconds): the benchmark lines a late frame
// up with the game's frame before it.
EMSCRIPTEN_KEEPALIVE const double* zw_web_frame_starts() {
    return eng::gLoop ? eng::gLoop->frameStarts().data() : nullptr;
}
// And what of each went to rasterising texts.
EMSCRIPTEN_KEEPALIVE const float* zw_web_frame_text_times() {
    return eng::gLoop ? eng::gLoop->frameTextTimes().data() : nullptr;
}
EMSCRIPTEN_KEEPALIVE void zw_web_frame_reset() {
    if (!eng::gLoop) return;
    eng::gLoop->frameTimes().clear();
    eng::gLoop->frameStarts().clear();
    eng::gLoop->frameTextTimes().clear();
}

}  // extern "C"

int main() {
    eng::FileUtils& files = eng::FileUtils::instance();
    files.setAssetsRoot("/assets");
    files.setWritablePath("/data");
    // The replays folder is kept in IndexedDB (persist_pre.js): what is written there goes out.
    files.setFileWrittenListener([](const std::string& path) {
        if (path.rfind("/data/replays/", 0) == 0) zw_web_persist_files();
    });
    char* query =
        reinterpret_cast<char*>(EM_ASM_INT({ return allocateUTF8(window.location.search.substring(1)); }));
    std::string q = query ? query : "";
    std::free(query);
    return eng::runWeb(q);
}
