/*
 * Turns a touch into gesture callbacks. The touch-begin step records position and time, and the
 * release compares its own against them to pick a swipe, a long tap or a tap, in that order. With
 * a double-tap interval set, taps are only counted at release, and a one-shot timer later decides
 * between single and double. The raw began, moved and ended handlers run as well; at release they
 * follow any gesture handler.
 */
#include "world/XTLayer.h"

#include <cmath>

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/events/EventDispatcher.h"

namespace {

// One clock shared by every layer. As a function-local static it is built on first use, so it can
// be set during static initialisation too.
std::function<int64_t()>& clockOverride() {
    static std::function<int64_t()> clock;
    return clock;
}

const char* kTapCheckKey = "XTLayer::tapHandler";

}  // namespace

XTLayer* XTLayer::create() {
    return eng::createNode<XTLayer>();
}

int64_t XTLayer::currentTimeMillis() {
    if (clockOverride()) return clockOverride()();
    // The game clock: a touch's timing is part of the run, which must play the same again.
    return static_cast<int64_t>(std::llround(eng::Director::instance().getGameTime() * 1000.0));
}

void XTLayer::setClock(std::function<int64_t()> clock) {
    clockOverride() = std::move(clock);
}

bool XTLayer::init() {
    if (!eng::Layer::init()) return false;
    auto* listener = eng::EventListenerTouchOneByOne::create();
    // The lambdas go through the virtual methods, so a subclass override receives the event.
    listener->onTouchBegan = [this](eng::Touch* t, eng::Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](eng::Touch* t, eng::Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](eng::Touch* t, eng::Event* e) { onTouchEnded(t, e); };
    listener->onTouchCancelled = [this](eng::Touch* t, eng::Event* e) { onTouchCancelled(t, e); };
    eng::Director::instance().getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    mTouchListener = listener;
    return true;
}

bool XTLayer::onTouchBegan(eng::Touch* touch, eng::Event* event) {
    const eng::Vec2 point = touch->getLocation();
    mTouchMoved = false;
    mTouchStartTime = currentTimeMillis();
    mTouchStartPos = point;
    xtTouchesBegan(point);
    xtTouchesBegan(oneTouch(touch), event);
    return true;
}

void XTLayer::onTouchMoved(eng::Touch* touch, eng::Event* event) {
    const eng::Vec2 point = touch->getLocation();
    mTouchMoved = true;
    mTouchMovePos = point;
    xtTouchesMoved(point);
    xtTouchesMoved(oneTouch(touch), event);
}

void XTLayer::onTouchCancelled(eng::Touch* touch, eng::Event* event) {}

void XTLayer::onTouchEnded(eng::Touch* touch, eng::Event* event) {
    const eng::Vec2 end = touch->getLocation();
    mTouchEndPos = end;
    const long elapsed = static_cast<long>(currentTimeMillis() - mTouchStartTime);
    const float dx = mTouchStartPos.x - end.x;
    const float dy = mTouchStartPos.y - end.y;
    const eng::Size win = eng::Director::instance().getWinSize();
    // A touch that ends within the same millisecond still has a finite speed.
    const float elapsedForSpeed = elapsed > 0 ? float(elapsed) : 1.f;

    // Differences are start minus end, so a negative dx means the finger went right. With a
    // 1000-wide window and the default limits, 100 to 450 in 200 ms gives 35 percent: a Right
    // swipe, distance 350, speed 1.75 per ms. Equal dx and dy match neither axis and fall through
    // to the tap tests.
    if (std::fabs(dx) > std::fabs(dy) && win.width > 0.f &&
        std::fabs(dx) / win.width * 100.f > mSwipeMinPercent && float(elapsed) < mSwipeMaxTime) {
        mSwipeDirection = dx < 0 ? XTTouchDirection::Right : XTTouchDirection::Left;
        xtSwipeGesture(mSwipeDirection, std::fabs(dx), std::fabs(dx) / elapsedForSpeed);
        ENG_LOGD("swipeX: delta=%ld", elapsed);
    } else if (std::fabs(dx) < std::fabs(dy) && win.height > 0.f &&
               std::fabs(dy) / win.height * 100.f > mSwipeMinPercent && float(elapsed) < mSwipeMaxTime) {
        mSwipeDirection = dy < 0 ? XTTouchDirection::Up : XTTouchDirection::Down;
        xtSwipeGesture(mSwipeDirection, std::fabs(dy), std::fabs(dy) / elapsedForSpeed);
        ENG_LOGD("swipeY: delta=%ld", elapsed);
    } else if (mLongTapTime > 0.f && float(elapsed) >= mLongTapTime) {
        xtLongTapGesture(end);
        ENG_LOGD("longTap: delta=%ld", elapsed);
    } else if (mDoubleTapInterval <= 0.f) {
        xtTapGesture(end);
    } else {
        // The first tap starts the timer (250 ms becomes 0.25 s) and later ones only raise the
        // count, so a single tap is reported after that delay.
        if (mTapCount == 0) {
            mTouchStartTime = currentTimeMillis();
            scheduleOnce([this](float dt) { tapHandler(dt); }, mDoubleTapInterval / 1000.f, kTapCheckKey);
        }
        ++mTapCount;
    }

    xtTouchesEnded(end);
    xtTouchesEnded(oneTouch(touch), event);
}

const XTLayer::TouchList& XTLayer::oneTouch(eng::Touch* touch) {
    // Each call overwrites the same list, so a handler must copy what it wants to keep.
    mOneTouch.assign(1, touch);
    return mOneTouch;
}

void XTLayer::tapHandler(float dt) {
    unschedule(kTapCheckKey);
    // Three or more taps report nothing. Movement in the latest touch cancels a single tap but not
    // a double.
    if (mTapCount == 1) {
        if (!mTouchMoved) xtTapGesture(mTouchEndPos);
    } else if (mTapCount == 2) {
        xtDoubleTapGesture(mTouchEndPos);
    }
    mTapCount = 0;
    ENG_LOGD("tapHandler: delta=%f", double(dt));
}
