// A layer that takes single touches and classifies each finished one as a swipe, a long tap, a
// tap or (optionally) a double tap, calling overridable handlers. Times are milliseconds of the
// game clock (the director's simulated time) unless a test installs its own clock.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/nodes/LayerColor.h"

namespace eng {
class Event;
class EventListenerTouchOneByOne;
class Touch;
}  // namespace eng

class XTLayer : public eng::Layer {
public:
    enum class XTTouchDirection : int { Right = 0, Left = 1, Down = 2, Up = 3 };
    using TouchList = std::vector<eng::Touch*>;

    static XTLayer* create();
    XTLayer() = default;  // use create(): reference counted
    bool init() override;

    // Milliseconds of the game clock (eng::Director::getGameTime) by default.
    static int64_t currentTimeMillis();
    // Replaces the clock (tests step time with the frames); an empty function restores it.
    static void setClock(std::function<int64_t()> clock);

    // --- handlers, all empty by default
    virtual void xtTouchesBegan(const TouchList& touches, eng::Event* event) {}
    virtual void xtTouchesMoved(const TouchList& touches, eng::Event* event) {}
    virtual void xtTouchesEnded(const TouchList& touches, eng::Event* event) {}
    virtual void xtTouchesBegan(const eng::Vec2& position) {}
    virtual void xtTouchesMoved(const eng::Vec2& position) {}
    virtual void xtTouchesEnded(const eng::Vec2& position) {}
    virtual void xtTapGesture(const eng::Vec2& position) {}
    virtual void xtDoubleTapGesture(const eng::Vec2& position) {}
    virtual void xtLongTapGesture(const eng::Vec2& position) {}
    virtual void xtSwipeGesture(XTTouchDirection direction, float distance, float speed) {}

    // --- tuning (percent of the window, milliseconds)
    float getSwipeMinPercent() const { return mSwipeMinPercent; }
    void setSwipeMinPercent(float percent) { mSwipeMinPercent = percent; }
    float getSwipeMaxTime() const { return mSwipeMaxTime; }
    void setSwipeMaxTime(float ms) { mSwipeMaxTime = ms; }
    float getLongTapTime() const { return mLongTapTime; }
    void setLongTapTime(float ms) { mLongTapTime = ms; }
    float getDoubleTapInterval() const { return mDoubleTapInterval; }
    void setDoubleTapInterval(float ms) { mDoubleTapInterval = ms; }
    XTTouchDirection getSwipeDirection() const { return mSwipeDirection; }

    // --- the touch listener's entry points
    virtual bool onTouchBegan(eng::Touch* touch, eng::Event* event);
    virtual void onTouchMoved(eng::Touch* touch, eng::Event* event);
    virtual void onTouchEnded(eng::Touch* touch, eng::Event* event);
    virtual void onTouchCancelled(eng::Touch* touch, eng::Event* event);

protected:
    ~XTLayer() override = default;
    void tapHandler(float dt);
    // The list handed to the list handlers: one touch, in a list kept from event to event.
    const TouchList& oneTouch(eng::Touch* touch);

    XTTouchDirection mSwipeDirection = XTTouchDirection::Right;
    float mSwipeMinPercent = 30.f;
    float mSwipeMaxTime = 500.f;
    // Tuning values kept for completeness; no gesture consults them.
    float mUnusedTuning1 = 10.f;
    float mUnusedTuning2 = 250.f;
    float mUnusedTuning3 = 10.f;
    float mLongTapTime = 2000.f;
    float mDoubleTapInterval = 250.f;
    eng::Vec2 mTouchStartPos;
    eng::Vec2 mTouchMovePos;
    eng::Vec2 mTouchEndPos;
    bool mTouchMoved = false;
    int64_t mTouchStartTime = 0;
    int mTapCount = 0;
    eng::EventListenerTouchOneByOne* mTouchListener = nullptr;  // retained by the dispatcher
    TouchList mOneTouch;
};
