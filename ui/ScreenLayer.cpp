/*
 * Gives a screen or dialog its life cycle: a scene file is loaded and fitted, onEnter attaches the
 * listeners, and close() ends it once. Button clicks pass through runClick, which applies the
 * state checks and the double-tap guard before the action. The dialog flag decides how the layer
 * closes, whether it blocks touches and how it treats the back key. Calls that may release the
 * layer hold a reference to it meanwhile.
 */
#include "ui/ScreenLayer.h"

#include "app/GameSound.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/nodes/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

ScreenLayer::~ScreenLayer() {
    // The listener captures this layer, so it must go with it; 0 means none was registered.
    if (mViewListener) eng::Director::instance().removeViewChangedListener(mViewListener);
}

eng::Scene* ScreenLayer::wrapInScene(ScreenLayer* layer) {
    if (!layer) return nullptr;
    eng::Scene* scene = eng::Scene::create();
    if (!scene) return nullptr;
    scene->addChild(layer);
    return scene;
}

bool ScreenLayer::initWithSceneFile(const std::string& file) {
    if (!eng::Layer::init()) return false;
    if (!mView.load(file)) return false;
    addChild(mView.root());
    fitToVisibleSize();
    return true;
}

void ScreenLayer::fitToVisibleSize() {
    const eng::Size size = eng::Director::instance().getVisibleSize();
    setContentSize(size);
    mView.fitTo(size);
    // onEnter compares this with the visible size to notice a resize it missed.
    mFittedSize = size;
}

void ScreenLayer::onViewSizeChanged() {
    fitToVisibleSize();
}

bool ScreenLayer::showAsDialog(eng::Node* parent, int zOrder) {
    if (!parent) {
        ENG_LOGW("ScreenLayer::showAsDialog: %s has no parent to open over", mView.file().c_str());
        return false;
    }
    // Set before addChild because onEnter reads it, and would not by itself take a layer placed
    // directly in a scene for a dialog.
    mDialog = true;
    parent->addChild(this, zOrder);
    return true;
}

void ScreenLayer::pushAsScreen() {
    if (eng::Scene* scene = wrapInScene(this)) eng::Director::instance().pushScene(scene);
}

void ScreenLayer::close() {
    if (mClosing) return;
    // Set before the callback runs, so a close() from inside it returns at once.
    mClosing = true;
    // The callback may drop the last other reference to this layer; keep it until done.
    eng::RefPtr<ScreenLayer> keep(this);
    if (mCloseCallback) {
        // Moved out first, so the running function stays intact if the callback sets a new one.
        std::function<void()> callback = std::move(mCloseCallback);
        mCloseCallback = nullptr;
        callback();
    }
    if (mDialog) {
        removeFromParent();
    } else if (getScene() && getScene() == eng::Director::instance().getRunningScene()) {
        eng::Director::instance().popScene();
    }
}

// The double-tap guard needs no reset here, as onEnter does that.
bool ScreenLayer::reopen() {
    if (getParent()) return false;
    mClosing = false;
    mInputEnabled = true;
    mCloseCallback = nullptr;
    return true;
}

void ScreenLayer::onEnter() {
    eng::Layer::onEnter();
    // A layer added inside another node (not as a scene's own layer) is a dialog over it.
    if (!mDialog && getParent() && !dynamic_cast<eng::Scene*>(getParent())) mDialog = true;
    eng::Director& director = eng::Director::instance();
    // A screen uncovered again takes its first click (the click that covered it is long done).
    mTapGuard.reset();
    // A window resized while this screen was covered by another one.
    if (mView.isLoaded() && director.getVisibleSize() != mFittedSize) onViewSizeChanged();
    // Registered once for the layer's lifetime. While the layer is off the scene the callback does
    // nothing, and the size check above catches up on the next entry.
    if (!mViewListener) {
        mViewListener = director.addViewChangedListener([this] {
            if (isRunning()) onViewSizeChanged();
        });
    }
    eng::EventDispatcher* dispatcher = director.getEventDispatcher();
    if (!dispatcher) return;
    if (!mKeyListener) {
        mKeyListener = eng::EventListenerKeyboard::create();
        mKeyListener->onKeyReleased = [this](eng::KeyCode key, eng::Event* event) {
            if (key != eng::KeyCode::Back) return;
            // A screen with its back key off returns before stopPropagation, so the event travels
            // on.
            if (!mDialog && !mBackKeyEnabled) return;
            // A dialog keeps the back key from the screen beneath even when it ignores it.
            event->stopPropagation();
            if (mClosing || !mInputEnabled || !mBackKeyEnabled) return;
            eng::RefPtr<ScreenLayer> keep(this);
            onBackKey();
        };
        dispatcher->addEventListenerWithSceneGraphPriority(mKeyListener, this);
    }
    // Comes after the dialog flag is settled above. Claiming each touch with true, together with
    // swallowing, keeps it from listeners beneath.
    if (mDialog && !mModalListener) {
        mModalListener = eng::EventListenerTouchOneByOne::create();
        mModalListener->setSwallowTouches(true);
        mModalListener->onTouchBegan = [](eng::Touch*, eng::Event*) { return true; };
        dispatcher->addEventListenerWithSceneGraphPriority(mModalListener, this);
    }
}

void ScreenLayer::onExit() {
    eng::Layer::onExit();
}

bool ScreenLayer::DoubleTapGuard::take() {
    const uint64_t frame = eng::Director::instance().getTotalFrames();
    // After a click taken at frame 100, one at 111 is refused and one at 112 is taken. A refused
    // click does not extend the wait, since the stored frame stays.
    if (mClicked && frame - mLastClickFrame < static_cast<uint64_t>(kDoubleTapFrames)) return false;
    mClicked = true;
    mLastClickFrame = frame;
    return true;
}

bool ScreenLayer::runClick(const std::function<void()>& action) {
    // Checked before the guard, so a click ignored here does not count as the first half of a
    // double tap.
    if (mClosing || !mInputEnabled || !isRunning()) return false;
    if (!mTapGuard.take()) return false;
    GameSound::playSound(GameSound::Sound::ButtonClick);
    if (action) {
        eng::RefPtr<ScreenLayer> keep(this);  // the action may close and release this layer
        action();
    }
    return true;
}

eng::ui::Button* ScreenLayer::bindButton(const std::string& name, std::function<void()> action) {
    eng::ui::Button* button = mView.find<eng::ui::Button>(name);
    // A missing button arrives as nullptr, which the overload ignores.
    bindButton(button, std::move(action));
    return button;
}

void ScreenLayer::bindButton(eng::ui::Widget* widget, std::function<void()> action) {
    if (!widget) return;
    // The handler captures this layer, so a widget from elsewhere must not be clicked after the
    // layer is gone.
    widget->addClickEventListener([this, action = std::move(action)](eng::Ref*) { runClick(action); });
}

eng::ui::Text* ScreenLayer::setText(const std::string& name, std::string_view text) {
    eng::ui::Text* widget = mView.find<eng::ui::Text>(name);
    if (widget) widget->setString(text);
    return widget;
}
