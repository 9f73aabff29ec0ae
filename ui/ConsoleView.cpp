// The developer's text console.
#include "ui/ConsoleView.h"

#include <algorithm>

#include "app/GameSound.h"
#include "engine/core/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/nodes/Label.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"

namespace {
constexpr float kMargin = 8.f;
// Height kept free above the scroll view for the close button.
constexpr float kTopBar = 44.f;
}  // namespace

ConsoleView* ConsoleView::create(const eng::Size& size) {
    return eng::createNode<ConsoleView>(size);
}

bool ConsoleView::init() {
    if (!initWithColor(eng::Color4B{6, 8, 20, 240}, mSize.width, mSize.height)) return false;
    setName("consoleView");
    // Touches stop here: the screen beneath does not react while the console is open.
    auto* modal = eng::EventListenerTouchOneByOne::create();
    modal->setSwallowTouches(true);
    modal->onTouchBegan = [](eng::Touch*, eng::Event*) { return true; };
    eng::Director::instance().getEventDispatcher()->addEventListenerWithSceneGraphPriority(modal, this);

    mScrollView = eng::ui::ScrollView::create();
    if (!mScrollView) return false;
    mScrollView->setDirection(eng::ui::ScrollView::Direction::Vertical);
    // Clamped so that a panel lower than the top bar gives an empty view, not a negative height. A
    // panel 600 high leaves 556.
    mScrollView->setContentSize(eng::Size(mSize.width, std::max(0.f, mSize.height - kTopBar)));
    mScrollView->setPosition(0.f, 0.f);
    addChild(mScrollView);
    // The width is fixed and the height left at 0, so long lines wrap and the label's height
    // follows its text; refresh() reads that height back.
    mLabel = eng::Label::createWithTTF("", kFont, kFontSize, eng::Size(mSize.width - 2 * kMargin, 0.f),
                                       eng::TextHAlignment::Left);
    if (mLabel) {
        // Anchored at its top left corner, so refresh() can place the text by its top edge.
        mLabel->setAnchorPoint(eng::Vec2(0.f, 1.f));
        mScrollView->addChild(mLabel);
    }
    mCloseButton = eng::ui::Button::create();
    if (mCloseButton) {
        mCloseButton->setName("consoleCloseButton");
        mCloseButton->setTitleText("Close");
        mCloseButton->setTitleFontSize(16.f);
        mCloseButton->setContentSize(eng::Size(80.f, kTopBar - 8.f));
        mCloseButton->setPosition(mSize.width - 50.f, mSize.height - kTopBar * 0.5f);
        mCloseButton->addClickEventListener([this](eng::Ref*) {
            GameSound::playSound(GameSound::Sound::ButtonClick);
            // Kept as the last step: leaving the parent can release the console, so nothing after
            // it may use `this`.
            removeFromParent();
        });
        addChild(mCloseButton);
    }
    refresh();
    return true;
}

void ConsoleView::clear() {
    mText.clear();
    refresh();
}

void ConsoleView::appendText(std::string_view text) {
    // The text is kept here in full and the label set anew from it, so many small appends cost
    // more than one long one.
    mText.append(text);
    refresh();
}

void ConsoleView::refresh() {
    // init() goes on without a label if none could be made; text is then still collected for
    // getText().
    if (!mLabel || !mScrollView) return;
    mLabel->setString(mText);
    const eng::Size viewSize = mScrollView->getContentSize();
    // At least as tall as the view, so short text starts at the top. In a view of 556, a label of
    // 200 keeps height 556 with its top at 548; a label of 1000 gives 1016 and 1008.
    const float height = std::max(viewSize.height, mLabel->getContentSize().height + 2 * kMargin);
    mScrollView->setInnerContainerSize(eng::Size(viewSize.width, height));
    mLabel->setPosition(kMargin, height - kMargin);
    // Comes after the new inner size, which decides where the top is.
    mScrollView->scrollToTop(0.f, false);
}
