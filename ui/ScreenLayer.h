// The base of every screen and dialog: what they all do alike, so that each class holds only its
// own behaviour.
//   - loads its scene file and fits it to the visible size, again whenever the window is resized;
//   - looks widgets up by name (a missing or wrong widget is logged and left out, see SceneView);
//   - wires buttons: the click sound plays, then the action; clicks are ignored while the layer
//     is closing, while its input is switched off, and a second click within a few frames of the
//     last one (a double tap) does nothing;
//   - takes the back key (Escape): the topmost open dialog first, then the screen; by default the
//     back key closes;
//   - opens and closes as a full screen (pushed on the director's scene stack, closing pops it)
//     or as a modal dialog layer over another node (touches outside its widgets stop at it,
//     closing removes it).
//
//   class PauseDialog : public ScreenLayer {
//       bool init() override {
//           if (!initWithSceneFile("PauseDialog.csb")) return false;
//           bindButton("resumeButton", [this] { close(); });
//           return true;
//       }
//   };
//   auto* dialog = eng::createNode<PauseDialog>();
//   dialog->showAsDialog(gameScreen);
#pragma once

#include <functional>
#include <string>

#include "engine/nodes/LayerColor.h"
#include "ui/SceneView.h"

namespace eng {
class EventListenerKeyboard;
class EventListenerTouchOneByOne;
class Scene;
namespace ui {
class Button;
class Text;
class Widget;
}  // namespace ui
}  // namespace eng

class ScreenLayer : public eng::Layer {
public:
    // Dialogs go above the screen's own content.
    static constexpr int kDialogZOrder = 100;
    // Frames during which a second click on the same layer is taken as part of a double tap.
    static constexpr int kDoubleTapFrames = 12;

    // Takes a click unless it comes within kDoubleTapFrames frames of the last one it took.
    class DoubleTapGuard {
    public:
        bool take();
        // The next click is taken whenever it comes.
        void reset() { mClicked = false; }

    private:
        uint64_t mLastClickFrame = 0;
        bool mClicked = false;
    };

    // A new scene holding `layer` (for Director::pushScene or runWithScene); nullptr for nullptr.
    static eng::Scene* wrapInScene(ScreenLayer* layer);
    // createScene() of a screen class in one line: `return ScreenLayer::createSceneOf<MyScreen>();`
    template <class T>
    static eng::Scene* createSceneOf() {
        return wrapInScene(eng::createNode<T>());
    }

    // Opens this layer as a modal dialog over `parent`. False when `parent` is missing. A layer that
    // is added inside another node by hand becomes a dialog as well when it enters.
    bool showAsDialog(eng::Node* parent, int zOrder = kDialogZOrder);
    // Pushes a scene holding this layer on the director's stack (a full screen over the current one).
    void pushAsScreen();
    bool isDialog() const { return mDialog; }

    // Closes the layer once: a dialog calls its close callback and removes itself from its parent;
    // a screen pops the running scene. Later calls do nothing.
    virtual void close();
    bool isClosing() const { return mClosing; }
    // A dialog that closed (or was built ahead and not shown yet) made ready to be shown again,
    // its widgets, listeners and scene file kept, so that showing it builds nothing: it takes
    // clicks, its input is on, no close callback. False, and nothing changed, while it is shown
    // (it has a parent). A class with state of its own puts it back in its override.
    virtual bool reopen();
    // Called once when the layer closes (before a dialog is removed).
    void setCloseCallback(std::function<void()> callback) { mCloseCallback = std::move(callback); }

    // Clicks and the back key are ignored while off (a dialog waiting for an answer).
    void setInputEnabled(bool on) { mInputEnabled = on; }
    bool isInputEnabled() const { return mInputEnabled; }

    SceneView& view() { return mView; }
    const SceneView& view() const { return mView; }

    // Wires a button or another clickable widget found elsewhere (an item view of a list that this
    // layer shows) with the same click rules as bindButton(name, action).
    void bindButton(eng::ui::Widget* widget, std::function<void()> action);

    void onEnter() override;
    void onExit() override;

protected:
    ~ScreenLayer() override;

    // Loads the scene file as this layer's content, fitted to the visible size. False when the
    // file cannot be loaded (the screen then cannot be shown; callers treat it as a failed create).
    bool initWithSceneFile(const std::string& file);

    template <class T>
    T* findWidget(const std::string& name) const {
        return mView.find<T>(name);
    }
    // The named button wired to `action` (see the click rules above); nullptr (logged) when missing.
    eng::ui::Button* bindButton(const std::string& name, std::function<void()> action);
    // Writes `text` into the named text widget; a missing one is logged and ignored. Returns it.
    eng::ui::Text* setText(const std::string& name, std::string_view text);

    // The back key while this layer is the topmost one that takes it. The default closes.
    virtual void onBackKey() { close(); }
    // A screen may let the back key pass to what is below (dialogs never do).
    void setBackKeyEnabled(bool on) { mBackKeyEnabled = on; }

    // The visible size changed (a resized window): the default lays the scene file out again.
    virtual void onViewSizeChanged();

    // Runs `action` as a click would: the click sound, then the action, unless the layer is closing,
    // its input is off or the click is the second half of a double tap. True when it ran.
    bool runClick(const std::function<void()>& action);

private:
    void fitToVisibleSize();

    SceneView mView;
    bool mDialog = false;
    bool mClosing = false;
    bool mInputEnabled = true;
    bool mBackKeyEnabled = true;
    DoubleTapGuard mTapGuard;
    int mViewListener = 0;
    eng::Size mFittedSize;
    std::function<void()> mCloseCallback;
    eng::EventListenerKeyboard* mKeyListener = nullptr;  // owned by the dispatcher, bound to this
    eng::EventListenerTouchOneByOne* mModalListener = nullptr;
};
