/*
 * Builds a modal card over the running scene and tells its owner at most once that the scene went
 * away. open() creates the node, sizes it and hands it to the scene, after which addText() and
 * addButton() fill the card. Entering the scene hooks up input and the resize callback; leaving it
 * drops the callback. mClosed is the latch they share: whichever of close() and onExit() sets it
 * first decides whether onGone runs.
 */
#include "platform/desktop/DesktopOverlay.h"

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/nodes/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"

namespace eng {

// Callers must check the result: it is nullptr without a running scene and also when the node
// cannot be created.
DesktopOverlay* DesktopOverlay::open(const std::string& name, const Size& cardSize, uint8_t shadeOpacity) {
    Scene* scene = Director::instance().getRunningScene();
    if (!scene) {
        ENG_LOGW("DesktopOverlay: no running scene for %s", name.c_str());
        return nullptr;
    }
    auto* overlay = createNode<DesktopOverlay>();
    if (!overlay) return nullptr;
    overlay->setName(name);
    overlay->mCardSize = cardSize;
    overlay->mShade->setOpacity(shadeOpacity);
    overlay->mCard->setContentSize(cardSize);
    overlay->layoutCard();
    // Added last, so the overlay enters the scene with its card already sized and centred.
    scene->addChild(overlay, kZOrder);
    return overlay;
}

bool DesktopOverlay::init() {
    if (!Layer::init()) return false;
    // Created opaque; open() then sets the opacity the caller asked for. The z of -1 keeps it
    // behind the card.
    mShade = LayerColor::create(Color4B(6, 8, 24, 255));
    addChild(mShade, -1);
    mCard = ui::Layout::create();
    // The game's dialog panel; a plain colour when the picture is missing.
    if (!mCard->setBackGroundImage(kCardPicture)) {
        mCard->setBackGroundColor(Color3B(58, 52, 128));
        mCard->setBackGroundColorOpacity(255);
        mCard->setBackGroundColorEnabled(true);
    }
    mCard->setAnchorPoint(Vec2(0.5f, 0.5f));
    addChild(mCard);
    return true;
}

// Runs from open() and again on each view change. The card is anchored in its middle, so a visible
// size of 720 x 1280 puts it at (360, 640); its own size stays as given.
void DesktopOverlay::layoutCard() {
    const Size visible = Director::instance().getVisibleSize();
    setContentSize(visible);
    mShade->setContentSize(visible);
    mCard->setPosition(visible.width / 2.f, visible.height / 2.f);
}

ui::Text* DesktopOverlay::addText(const std::string& name, const std::string& text, float fontSize,
                                  const Vec2& at, const Color3B& color, float width) {
    ui::Text* label = ui::Text::create(text, kFont, fontSize);
    label->setName(name);
    label->setTextColor(Color4B(color.r, color.g, color.b, 255));
    label->setTextHorizontalAlignment(ui::TextHAlignment::Center);
    if (width > 0.f) label->setTextAreaSize(Size(width, 0.f));
    label->setPosition(at);
    mCard->addChild(label);
    return label;
}

ui::Button* DesktopOverlay::addButton(const std::string& name, const std::string& title,
                                      const std::string& picture, const Vec2& at,
                                      std::function<void()> onClick, float scale, float fontSize) {
    ui::Button* button = ui::Button::create(picture);
    button->setName(name);
    if (!title.empty()) {
        button->setTitleText(title);
        button->setTitleFontName(kFont);
        button->setTitleFontSize(fontSize);
        // The candy-coloured button pictures are light: white titles on them are unreadable.
        const bool candy =
            picture.find("btn_small_") != std::string::npos || picture.find("btn_wide_") != std::string::npos;
        if (candy) button->setTitleColor(kButtonInk);
    }
    button->setScale(scale);
    button->setPosition(at);
    button->addClickEventListener([this, onClick](Ref*) {
        // A click that still arrives after close() is dropped.
        if (mClosed || !onClick) return;
        RefPtr<DesktopOverlay> keep(this);  // the action may close the overlay
        onClick();
    });
    mCard->addChild(button);
    return button;
}

void DesktopOverlay::onEnter() {
    Layer::onEnter();
    EventDispatcher* dispatcher = Director::instance().getEventDispatcher();
    // The pointer is not reset on exit, so entering a second time does not register the listeners
    // twice.
    if (dispatcher && !mTouchListener) {
        // Everything below the overlay is out of reach while it is open.
        mTouchListener = EventListenerTouchOneByOne::create();
        mTouchListener->setSwallowTouches(true);
        mTouchListener->onTouchBegan = [](Touch*, Event*) { return true; };
        dispatcher->addEventListenerWithSceneGraphPriority(mTouchListener, this);
        mKeyListener = EventListenerKeyboard::create();
        mKeyListener->onKeyReleased = [this](KeyCode key, Event* event) {
            if (key != KeyCode::Back) return;
            // Stopped before the checks below, so Back is kept from the game even when onBack is
            // unset.
            event->stopPropagation();
            if (mClosed || !onBack) return;
            RefPtr<DesktopOverlay> keep(this);
            onBack();
        };
        dispatcher->addEventListenerWithSceneGraphPriority(mKeyListener, this);
    }
    if (!mViewListener) mViewListener = Director::instance().addViewChangedListener([this] { layoutCard(); });
}

void DesktopOverlay::onExit() {
    // The callback captures this, so it has to go when the overlay leaves the scene. 0 means not
    // registered and lets a later onEnter() add it again.
    if (mViewListener) {
        Director::instance().removeViewChangedListener(mViewListener);
        mViewListener = 0;
    }
    Layer::onExit();
    // Still open here means the scene left without close(). The latch is set and the function
    // moved out first, so a callback that calls close() returns at once and does not touch the
    // function being run.
    if (!mClosed) {
        mClosed = true;
        std::function<void()> gone = std::move(onGone);
        onGone = nullptr;
        if (gone) gone();
    }
}

// The latch goes up before the removal, so the onExit() that follows does not run onGone. The
// retain() and autorelease() pair keeps the node alive past removeFromParent(), for callers that
// are still inside one of its callbacks. A second call does nothing.
void DesktopOverlay::close() {
    if (mClosed) return;
    mClosed = true;
    onGone = nullptr;
    onBack = nullptr;
    retain();
    autorelease();
    removeFromParent();
}

}  // namespace eng
