// A scroll view: a clipped panel whose content lives in an inner container that the finger
// drags (vertically, horizontally or both), with bounce at the edges, inertia after a flick,
// animated scrolls to the edges or to a percentage, and an optional scroll bar.
//
// Coordinates: the inner container's position is its bottom-left corner in the view. Vertically
// the content starts at its top (y = view height - inner height, which is <= 0) and y grows to 0
// at the bottom; horizontally x is 0 at the left edge and goes negative towards the right.
//
// Events (one listener, replaced by addEventListener): Scrolling and ContainerMoved whenever the
// inner container moves (drag, auto scroll, jump), ScrollToTop/Bottom/Left/Right when an edge is
// reached, Bounce* when a bounce back starts, AutoscrollEnded when an automatic scroll (bounce
// back, inertia, scrollTo*) has arrived.
#pragma once

#include <functional>

#include "engine/ui/Layout.h"

namespace eng::ui {

class ScrollView : public Layout {
public:
    enum class Direction { None, Vertical, Horizontal, Both };
    enum class EventType {
        ScrollToTop,
        ScrollToBottom,
        ScrollToLeft,
        ScrollToRight,
        Scrolling,
        BounceTop,
        BounceBottom,
        BounceLeft,
        BounceRight,
        ContainerMoved,
        AutoscrollEnded,
    };
    using ScrollCallback = std::function<void(Ref* sender, EventType type)>;

    // Distance (points) a finger must move on a child widget before the view takes the touch over.
    static constexpr float kTakeOverDistance = 8.f;

    static ScrollView* create();
    bool init() override;

    // Content goes into the inner container.
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    Layout* getInnerContainer() const { return mInner.get(); }
    // Never smaller than the view.
    void setInnerContainerSize(const Size& size);
    const Size& getInnerContainerSize() const;
    void setInnerContainerPosition(const Vec2& position);
    const Vec2& getInnerContainerPosition() const;

    virtual void setDirection(Direction d) { mDirection = d; }
    Direction getDirection() const { return mDirection; }
    void setBounceEnabled(bool on) { mBounce = on; }
    bool isBounceEnabled() const { return mBounce; }
    void setInertiaScrollEnabled(bool on) { mInertia = on; }
    bool isInertiaScrollEnabled() const { return mInertia; }
    void setScrollBarEnabled(bool on) { mScrollBar = on; }
    bool isScrollBarEnabled() const { return mScrollBar; }

    void scrollToTop(float seconds, bool attenuated);
    void scrollToBottom(float seconds, bool attenuated);
    void scrollToLeft(float seconds, bool attenuated);
    void scrollToRight(float seconds, bool attenuated);
    // 0: top (left), 100: bottom (right).
    void scrollToPercentVertical(float percent, float seconds, bool attenuated);
    void scrollToPercentHorizontal(float percent, float seconds, bool attenuated);
    void jumpToTop();
    void jumpToBottom();
    void jumpToLeft();
    void jumpToRight();
    void jumpToPercentVertical(float percent);
    void jumpToPercentHorizontal(float percent);
    // The automatic scroll running now is abandoned (no AutoscrollEnded).
    void stopAutoScroll();
    bool isAutoScrolling() const { return mAutoScrolling; }
    bool isDragging() const { return mDragging; }

    void addEventListener(ScrollCallback cb) { mScrollCallback = std::move(cb); }

    void setContentSize(const Size& size) override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) override;
    void onBeforeChildrenLayout() override;

    // Bounds of the inner container's position.
    float getMinX() const;
    float getMaxX() const { return 0.f; }
    float getMinY() const;
    float getMaxY() const { return 0.f; }

protected:
    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;
    void drawForeground(Renderer& renderer, const AffineTransform& world, uint8_t opacity,
                        const Color3B& color) override;

    // Raises an event; subclasses add their own reactions (page views turn pages).
    virtual void onScrollEvent(EventType type);
    // The finger left the screen after pressing this view or one of its children.
    virtual void onRelease();
    void handlePress(Touch* touch);
    void handleMove(Touch* touch);
    void handleRelease(Touch* touch);
    void startAutoScroll(const Vec2& target, float seconds, bool attenuated);
    // Moves the inner container, clamped unless bouncing allows overshoot; raises the events.
    void moveInner(const Vec2& position);
    Vec2 clampToBounds(const Vec2& p) const;
    bool isOutOfBounds(const Vec2& p) const;
    bool allowsX() const { return mDirection == Direction::Horizontal || mDirection == Direction::Both; }
    bool allowsY() const { return mDirection == Direction::Vertical || mDirection == Direction::Both; }
    Vec2 flickVelocity() const;

    RefPtr<Layout> mInner;
    Direction mDirection = Direction::Vertical;
    bool mBounce = true;
    bool mInertia = true;
    bool mScrollBar = true;
    ScrollCallback mScrollCallback;

    Touch* mTracking = nullptr;  // only compared, never dereferenced; cleared when the view leaves
    Vec2 mPressPos, mLastPos;
    bool mDragging = false;
    float mSinceLastMove = 0.f;
    struct Sample {
        Vec2 delta;
        float dt;
    };
    Sample mSamples[5];
    int mSampleCount = 0;
    int mSampleNext = 0;

    bool mAutoScrolling = false;
    Vec2 mAutoStart, mAutoTarget;
    float mAutoDuration = 0.f, mAutoElapsed = 0.f;
    bool mAutoAttenuated = true;
};

}  // namespace eng::ui
