/*
 * Moves a container of content inside a clipped view, by finger or by a timed scroll. Touches
 * arrive directly or through interceptTouchEvent from child widgets, and both ways feed
 * handlePress, handleMove and handleRelease, with mTracking naming the touch being followed. A
 * release may start an auto scroll, which update then advances. Drags, jumps and auto scrolls pass
 * through moveInner, which applies the bounds and raises the events, while changes of size set the
 * position directly and raise none. init must succeed first, since methods such as addChild use
 * mInner unchecked.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/events/EventDispatcher.h"
#include "engine/ui/UiDraw.h"

namespace eng::ui {

namespace {
constexpr float kBounceBackSeconds = 0.3f;
constexpr float kInertiaSeconds = 0.6f;
constexpr float kMinFlickSpeed = 60.f;  // points per second
constexpr float kOvershootResistance = 0.5f;
}  // namespace

ScrollView* ScrollView::create() {
    return createNode<ScrollView>();
}

bool ScrollView::init() {
    if (!Layout::init()) return false;
    mClipping = true;
    mInner = Layout::create();
    // The base version is called because the override would send mInner into itself.
    Layout::addChild(mInner.get(), 0, -1);
    setTouchEnabled(true);
    return true;
}

void ScrollView::addChild(Node* child) {
    mInner->addChild(child);
}
void ScrollView::addChild(Node* child, int z) {
    mInner->addChild(child, z);
}
void ScrollView::addChild(Node* child, int z, int tag) {
    mInner->addChild(child, z, tag);
}
void ScrollView::addChild(Node* child, int z, const std::string& name) {
    mInner->addChild(child, z, name);
}

void ScrollView::removeChild(Node* child, bool cleanup) {
    if (child == mInner.get()) return;  // the container belongs to the view
    if (child && child->getParent() == mInner.get())
        mInner->removeChild(child, cleanup);
    else
        Layout::removeChild(child, cleanup);
}

void ScrollView::removeAllChildrenWithCleanup(bool cleanup) {
    // Emptying goes to the container, so the container itself stays in place for later addChild
    // calls.
    mInner->removeAllChildrenWithCleanup(cleanup);
}

void ScrollView::setInnerContainerSize(const Size& size) {
    Size s{std::max(size.width, mContentSize.width), std::max(size.height, mContentSize.height)};
    const Size old = mInner->getContentSize();
    // Positions are bottom-left corners, so growth must push y down by the same amount to hold the
    // top still. In a view 100 high, content of 300 at y = -200 that becomes 400 high moves to
    // -300, again its top position.
    Vec2 p = mInner->getPosition();
    // Keep the top of the content where it was.
    p.y -= s.height - old.height;
    mInner->setContentSize(s);
    mInner->setPosition(clampToBounds(p));
}

const Size& ScrollView::getInnerContainerSize() const {
    return mInner->getContentSize();
}

void ScrollView::setInnerContainerPosition(const Vec2& position) {
    moveInner(position);
}

const Vec2& ScrollView::getInnerContainerPosition() const {
    return mInner->getPosition();
}

float ScrollView::getMinX() const {
    // A view 100 wide with content 300 wide gives -200. The cap at 0 keeps the lower bound from
    // passing getMaxX when the content is smaller.
    return std::min(0.f, mContentSize.width - mInner->getContentSize().width);
}
float ScrollView::getMinY() const {
    return std::min(0.f, mContentSize.height - mInner->getContentSize().height);
}

Vec2 ScrollView::clampToBounds(const Vec2& p) const {
    return {clampf(p.x, getMinX(), getMaxX()), clampf(p.y, getMinY(), getMaxY())};
}

bool ScrollView::isOutOfBounds(const Vec2& p) const {
    return clampToBounds(p) != p;
}

void ScrollView::setContentSize(const Size& size) {
    const float oldHeight = mContentSize.height;
    Layout::setContentSize(size);
    if (!mInner) return;
    Size inner = mInner->getContentSize();
    Size grown{std::max(inner.width, size.width), std::max(inner.height, size.height)};
    Vec2 p = mInner->getPosition();
    p.y += size.height - oldHeight;  // the content stays attached to the top edge
    if (grown != inner) {
        p.y -= grown.height - inner.height;
        mInner->setContentSize(grown);
    }
    mInner->setPosition(clampToBounds(p));
}

void ScrollView::onBeforeChildrenLayout() {
    // Passing the current size back enforces the minimum size and pulls the position inside the
    // bounds before the children are laid out.
    setInnerContainerSize(mInner->getContentSize());
}

void ScrollView::onEnter() {
    Layout::onEnter();
    scheduleUpdate();
}

void ScrollView::onExit() {
    // A touch followed when the view left never ends here; its object may serve the next touch.
    mTracking = nullptr;
    mDragging = false;
    Layout::onExit();
}

void ScrollView::onScrollEvent(EventType type) {
    if (mScrollCallback) mScrollCallback(this, type);
}

void ScrollView::moveInner(const Vec2& position) {
    const Vec2 old = mInner->getPosition();
    Vec2 p = position;
    if (!mBounce) p = clampToBounds(p);
    if (p == old) return;
    mInner->setPosition(p);
    // A listener may drop the last reference to the view, and more events follow.
    RefPtr<ScrollView> keep(this);
    onScrollEvent(EventType::Scrolling);
    onScrollEvent(EventType::ContainerMoved);
    // Edges reached by this move.
    if (allowsY() || mDirection == Direction::None) {
        // An edge event needs the old position to be strictly inside that edge, so staying on it
        // or moving further out doesn't repeat the event.
        if (p.y <= getMinY() && old.y > getMinY()) onScrollEvent(EventType::ScrollToTop);
        if (p.y >= getMaxY() && old.y < getMaxY()) onScrollEvent(EventType::ScrollToBottom);
    }
    if (allowsX()) {
        if (p.x >= getMaxX() && old.x < getMaxX()) onScrollEvent(EventType::ScrollToLeft);
        if (p.x <= getMinX() && old.x > getMinX()) onScrollEvent(EventType::ScrollToRight);
    }
}

void ScrollView::startAutoScroll(const Vec2& target, float seconds, bool attenuated) {
    // Replaces a running auto scroll without AutoscrollEnded. Nothing moves until the next update,
    // and with zero or negative seconds that update goes straight to the target.
    mAutoScrolling = true;
    mAutoStart = mInner->getPosition();
    mAutoTarget = target;
    mAutoDuration = std::max(0.f, seconds);
    mAutoElapsed = 0.f;
    mAutoAttenuated = attenuated;
}

void ScrollView::stopAutoScroll() {
    mAutoScrolling = false;
}

void ScrollView::update(float dt) {
    mSinceLastMove += dt;
    if (!mAutoScrolling) return;
    mAutoElapsed += dt;
    float t = mAutoDuration <= 0.f ? 1.f : std::min(1.f, mAutoElapsed / mAutoDuration);
    // The small tolerance lets rounding in the summed frame times end the scroll now rather than
    // one update later.
    if (mAutoElapsed + 1e-6f >= mAutoDuration) t = 1.f;
    // Attenuated scrolls ease out with a cubic: at half the time, 1 - 0.5 * 0.5 * 0.5 = 0.875 of
    // the way is done.
    float k = mAutoAttenuated ? 1.f - (1.f - t) * (1.f - t) * (1.f - t) : t;
    Vec2 p = t >= 1.f ? mAutoTarget : mAutoStart + (mAutoTarget - mAutoStart) * k;
    RefPtr<ScrollView> keep(this);
    bool bounce = mBounce;
    mBounce = true;  // the path of an automatic scroll is exact, even when it starts outside
    moveInner(p);
    mBounce = bounce;
    // The listener may have called stopAutoScroll during moveInner, and then no end is reported.
    if (t >= 1.f && mAutoScrolling) {
        mAutoScrolling = false;
        onScrollEvent(EventType::AutoscrollEnded);
    }
}

void ScrollView::scrollToTop(float s, bool a) {
    startAutoScroll({mInner->getPositionX(), getMinY()}, s, a);
}
void ScrollView::scrollToBottom(float s, bool a) {
    startAutoScroll({mInner->getPositionX(), getMaxY()}, s, a);
}
void ScrollView::scrollToLeft(float s, bool a) {
    startAutoScroll({getMaxX(), mInner->getPositionY()}, s, a);
}
void ScrollView::scrollToRight(float s, bool a) {
    startAutoScroll({getMinX(), mInner->getPositionY()}, s, a);
}

void ScrollView::scrollToPercentVertical(float percent, float s, bool a) {
    float f = clampf(percent, 0.f, 100.f) / 100.f;
    startAutoScroll({mInner->getPositionX(), getMinY() + (getMaxY() - getMinY()) * f}, s, a);
}

void ScrollView::scrollToPercentHorizontal(float percent, float s, bool a) {
    float f = clampf(percent, 0.f, 100.f) / 100.f;
    // Runs the other way from the vertical case, since the left edge is at the maximum: with
    // getMinX at -600, 25 percent gives -150.
    startAutoScroll({getMaxX() + (getMinX() - getMaxX()) * f, mInner->getPositionY()}, s, a);
}

void ScrollView::jumpToTop() {
    // A scroll left running would overwrite the jump at its next update.
    stopAutoScroll();
    moveInner({mInner->getPositionX(), getMinY()});
}
void ScrollView::jumpToBottom() {
    stopAutoScroll();
    moveInner({mInner->getPositionX(), getMaxY()});
}
void ScrollView::jumpToLeft() {
    stopAutoScroll();
    moveInner({getMaxX(), mInner->getPositionY()});
}
void ScrollView::jumpToRight() {
    stopAutoScroll();
    moveInner({getMinX(), mInner->getPositionY()});
}
void ScrollView::jumpToPercentVertical(float percent) {
    stopAutoScroll();
    float f = clampf(percent, 0.f, 100.f) / 100.f;
    moveInner({mInner->getPositionX(), getMinY() + (getMaxY() - getMinY()) * f});
}
void ScrollView::jumpToPercentHorizontal(float percent) {
    stopAutoScroll();
    float f = clampf(percent, 0.f, 100.f) / 100.f;
    moveInner({getMaxX() + (getMinX() - getMaxX()) * f, mInner->getPositionY()});
}

// --- touches

void ScrollView::handlePress(Touch* touch) {
    mTracking = touch;
    stopAutoScroll();
    mPressPos = mLastPos = touch->getLocation();
    mDragging = false;
    mSampleCount = mSampleNext = 0;
    mSinceLastMove = 0.f;
}

void ScrollView::handleMove(Touch* touch) {
    Vec2 loc = touch->getLocation();
    Vec2 delta = loc - mLastPos;
    mLastPos = loc;
    if (!allowsX()) delta.x = 0.f;
    if (!allowsY()) delta.y = 0.f;
    // Pull against the edges with resistance.
    Vec2 p = mInner->getPosition();
    Vec2 next = p + delta;
    if (isOutOfBounds(next)) {
        Vec2 c = clampToBounds(next);
        // The whole overshoot is halved on each move, not just the new part: three moves of 10
        // beyond an edge leave it at 5, 7.5 and 8.75.
        next = c + (next - c) * kOvershootResistance;
    }
    // The finger's own delta is stored, before resistance. The time floor covers several moves
    // between two updates, when the clock still reads 0 and would give no time to divide by.
    mSamples[mSampleNext] = {delta, std::max(mSinceLastMove, 1.f / 240.f)};
    mSampleNext = (mSampleNext + 1) % 5;
    mSampleCount = std::min(mSampleCount + 1, 5);
    mSinceLastMove = 0.f;
    moveInner(next);
}

Vec2 ScrollView::flickVelocity() const {
    // Only recent movement counts: a finger that stopped before lifting has no speed.
    if (mSampleCount == 0 || mSinceLastMove > 0.1f) return {};
    Vec2 sum;
    float t = 0.f;
    // Slots fill from 0 after a press and order doesn't matter to a sum, so the ring is read
    // straight through. Five moves of 10 points at 1/60 s each give 50 / (5/60) = 600 points per
    // second.
    for (int i = 0; i < mSampleCount; ++i) {
        sum += mSamples[i].delta;
        t += mSamples[i].dt;
    }
    return t > 0.f ? sum / t : Vec2{};
}

void ScrollView::handleRelease(Touch* touch) {
    if (touch) mLastPos = touch->getLocation();
    mTracking = nullptr;
    RefPtr<ScrollView> keep(this);
    // mDragging is cleared only afterwards, because onRelease needs it to tell a drag from a tap.
    onRelease();
    mDragging = false;
}

void ScrollView::onRelease() {
    Vec2 p = mInner->getPosition();
    // Checked before the drag test, so a tap that stops a bounce halfway still sends the content
    // back.
    if (isOutOfBounds(p)) {
        Vec2 c = clampToBounds(p);
        if (c.y > p.y) onScrollEvent(EventType::BounceTop);
        if (c.y < p.y) onScrollEvent(EventType::BounceBottom);
        if (c.x < p.x) onScrollEvent(EventType::BounceLeft);
        if (c.x > p.x) onScrollEvent(EventType::BounceRight);
        startAutoScroll(c, kBounceBackSeconds, true);
        return;
    }
    if (!mInertia || !mDragging) return;
    Vec2 v = flickVelocity();
    if (v.length() < kMinFlickSpeed) return;
    // The cubic ease starts at three times its average speed, so dividing by 3 makes the scroll
    // begin at the finger's speed: 500 points per second travels 100 points in 0.6 s, starting at
    // 100 * 3 / 0.6 = 500.
    startAutoScroll(clampToBounds(p + v * (kInertiaSeconds / 3.f)), kInertiaSeconds, true);
}

bool ScrollView::onTouchBegan(Touch* touch) {
    if (mTracking == touch) return false;  // already followed through a child
    if (!Widget::onTouchBegan(touch)) return false;
    handlePress(touch);
    return true;
}

void ScrollView::onTouchMoved(Touch* touch) {
    Widget::onTouchMoved(touch);
    if (mTracking != touch) return;
    if (!mDragging && (touch->getLocation() - mPressPos).length() > 0.f) mDragging = true;
    handleMove(touch);
}

void ScrollView::onTouchEnded(Touch* touch) {
    Widget::onTouchEnded(touch);
    if (mTracking == touch) handleRelease(touch);
}

void ScrollView::onTouchCancelled(Touch* touch) {
    Widget::onTouchCancelled(touch);
    if (mTracking == touch) handleRelease(touch);
}

void ScrollView::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    if (!isRunning() || !mEnabled || !mTouchEnabled) return;
    switch (type) {
        case TouchEventType::Began:
            if (!mTracking) handlePress(touch);
            break;
        case TouchEventType::Moved:
            if (mTracking != touch) break;
            if (!mDragging) {
                Vec2 d = touch->getLocation() - mPressPos;
                // Only movement along the scroll axis counts: in a vertical view a move of (20, 5)
                // measures 5 and leaves the touch with the child.
                float along =
                    allowsX() && allowsY() ? d.length() : (allowsX() ? std::fabs(d.x) : std::fabs(d.y));
                if (mDirection != Direction::None && along > kTakeOverDistance) {
                    mDragging = true;
                    if (sender) sender->cancelCurrentTouch();
                }
            }
            // Runs below the take-over distance too, so the content follows the finger from the
            // first move.
            handleMove(touch);
            break;
        case TouchEventType::Ended:
        case TouchEventType::Canceled:
            if (mTracking == touch) handleRelease(touch);
            break;
    }
}

void ScrollView::drawForeground(Renderer& renderer, const AffineTransform& world, uint8_t opacity,
                                const Color3B& color) {
    if (!mScrollBar) return;
    const Size inner = mInner->getContentSize();
    const Vec2 p = mInner->getPosition();
    constexpr float kBar = 4.f, kGap = 2.f;
    if (allowsY() && inner.height > mContentSize.height) {
        // A view of 200 over content of 800 gives a bar 50 high with 150 of travel; at y = -600 it
        // sits at 150, the top, and at y = 0 it sits at 0.
        float h = std::max(12.f, mContentSize.height * mContentSize.height / inner.height);
        float range = mContentSize.height - h;
        float f = getMinY() < 0.f ? (p.y - getMinY()) / -getMinY() : 0.f;  // 0 at the top
        float y = mContentSize.height - h - clampf(f, 0.f, 1.f) * range;
        AffineTransform t = world.concat(AffineTransform::translation(mContentSize.width - kBar - kGap, y));
        draw::drawColorRect(renderer, t, {kBar, h}, Color3B{52, 65, 65},
                            static_cast<uint8_t>(opacity * 0.6f));
    }
    if (allowsX() && inner.width > mContentSize.width) {
        float w = std::max(12.f, mContentSize.width * mContentSize.width / inner.width);
        float range = mContentSize.width - w;
        float f = getMinX() < 0.f ? p.x / getMinX() : 0.f;  // 0 at the left
        // Clamping keeps the bar inside the view while the content is pulled past an edge.
        float x = clampf(f, 0.f, 1.f) * range;
        AffineTransform t = world.concat(AffineTransform::translation(x, kGap));
        draw::drawColorRect(renderer, t, {w, kBar}, Color3B{52, 65, 65},
                            static_cast<uint8_t>(opacity * 0.6f));
    }
}

}  // namespace eng::ui
