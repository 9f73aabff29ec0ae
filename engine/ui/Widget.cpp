/*
 * Turns raw touches into highlight changes, callbacks and clicks, and applies layout rules down a
 * node tree. A touch listener, present only while touches are enabled, feeds the onTouch handlers.
 * Those handlers pass each phase to the ancestor widgets first, so a container can take the touch
 * over through cancelCurrentTouch before the widget's own callback runs. Layout goes from parent
 * to child, because a child's size and position are computed from its parent's finished size.
 * Nodes that are not widgets have their rules stored in the nearest widget above them.
 */
#include "engine/ui/Widget.h"

#include <cstdio>

#include "engine/core/Director.h"
#include "engine/events/EventDispatcher.h"

namespace eng::ui {

Widget::Widget() = default;

Widget::~Widget() {
    // The listener's lambdas hold a raw pointer to this widget, so it must be removed before the
    // widget is gone. The hasInstance check keeps a late destruction from reaching for a Director
    // that no longer exists.
    if (mTouchListener && Director::hasInstance())
        Director::instance().getEventDispatcher()->removeEventListener(mTouchListener.get());
}

Widget* Widget::create() {
    return createNode<Widget>();
}

bool Widget::init() {
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

void Widget::setTouchEnabled(bool on) {
    if (on == mTouchEnabled) return;
    mTouchEnabled = on;
    EventDispatcher* dispatcher = Director::instance().getEventDispatcher();
    if (on) {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(mSwallowTouches);
        listener->onTouchBegan = [this](Touch* t, Event*) { return onTouchBegan(t); };
        listener->onTouchMoved = [this](Touch* t, Event*) { onTouchMoved(t); };
        listener->onTouchEnded = [this](Touch* t, Event*) { onTouchEnded(t); };
        listener->onTouchCancelled = [this](Touch* t, Event*) { onTouchCancelled(t); };
        mTouchListener = listener;
        dispatcher->addEventListenerWithSceneGraphPriority(listener, this);
    } else if (mTouchListener) {
        dispatcher->removeEventListener(mTouchListener.get());
        mTouchListener.reset();
        // No more touch phases arrive once the listener is gone, so the highlight has to be
        // cleared here.
        setHighlighted(false);
    }
}

void Widget::setSwallowTouches(bool on) {
    // The value is kept as well as passed on, because setTouchEnabled creates a new listener each
    // time touches are switched on.
    mSwallowTouches = on;
    if (mTouchListener) mTouchListener->setSwallowTouches(on);
}

void Widget::setEnabled(bool on) {
    if (mEnabled == on) return;
    mEnabled = on;
    // Written directly rather than through setHighlighted, so that onPressStateChanged runs once
    // with both states already updated.
    if (!on) mHighlighted = false;
    onPressStateChanged();
}

void Widget::setBright(bool on) {
    if (mBright == on) return;
    mBright = on;
    onPressStateChanged();
}

void Widget::setHighlighted(bool on) {
    if (mHighlighted == on) return;
    mHighlighted = on;
    onPressStateChanged();
}

bool Widget::hitTest(const Vec2& worldPoint) const {
    // Testing in node space lets the plain rectangle check hold for moved, scaled or rotated
    // widgets too.
    Vec2 p = convertToNodeSpace(worldPoint);
    return Rect{0.f, 0.f, mContentSize.width, mContentSize.height}.containsPoint(p);
}

bool Widget::isClippedByAncestors(const Vec2& worldPoint) const {
    for (Node* p = getParent(); p; p = p->getParent()) {
        auto* w = dynamic_cast<Widget*>(p);
        // The qualified call bypasses overrides of hitTest: clipping follows the ancestor's
        // rectangle even if its touch area has another shape.
        if (w && w->isClippingEnabled() && !w->Widget::hitTest(worldPoint)) return true;
    }
    return false;
}

bool Widget::isAncestorsVisible() const {
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

void Widget::cancelCurrentTouch() {
    // The flag silences the Moved callbacks and turns the release into Canceled. The ancestors
    // still receive the phases, so a container can go on following the finger.
    mTouchTaken = true;
    setHighlighted(false);
}

void Widget::sendTouchEvent(TouchEventType type) {
    if (mTouchCallback) mTouchCallback(this, type);
}

namespace {
// Hands the phase to the nearest widget above and stops there; that widget's interceptTouchEvent
// decides whether it climbs further. The sender stays the widget first touched.
void forwardToAncestor(Node* from, Widget::TouchEventType type, Widget* sender, Touch* touch) {
    for (Node* p = from->getParent(); p; p = p->getParent()) {
        if (auto* w = dynamic_cast<Widget*>(p)) {
            w->interceptTouchEvent(type, sender, touch);
            return;
        }
    }
}
}  // namespace

void Widget::propagateTouchEvent(TouchEventType type, Touch* touch) {
    if (mPropagateTouches) forwardToAncestor(this, type, this, touch);
}

void Widget::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    // Plain widgets pass it on, keeping the widget that was touched; scroll containers override.
    if (mPropagateTouches) forwardToAncestor(this, type, sender, touch);
}

bool Widget::onTouchBegan(Touch* touch) {
    // Reset before the checks so that a takeover from an earlier touch cannot leak into this one.
    mTouchTaken = false;
    Vec2 p = touch->getLocation();
    if (!isRunning() || !mEnabled || !isAncestorsVisible() || !hitTest(p) || isClippedByAncestors(p))
        return false;
    RefPtr<Widget> keep(this);  // a callback may remove us
    mTouchBegan = mTouchMoved = p;
    setHighlighted(true);
    propagateTouchEvent(TouchEventType::Began, touch);
    sendTouchEvent(TouchEventType::Began);
    return true;
}

void Widget::onTouchMoved(Touch* touch) {
    RefPtr<Widget> keep(this);
    mTouchMoved = touch->getLocation();
    propagateTouchEvent(TouchEventType::Moved, touch);
    // Checked after propagation, since an ancestor may have taken the touch over during that very
    // call.
    if (mTouchTaken) return;
    // The highlight follows the finger: it goes out when the finger leaves the widget and comes
    // back when it returns.
    setHighlighted(hitTest(mTouchMoved));
    sendTouchEvent(TouchEventType::Moved);
}

void Widget::onTouchEnded(Touch* touch) {
    RefPtr<Widget> keep(this);
    mTouchEnded = touch->getLocation();
    propagateTouchEvent(TouchEventType::Ended, touch);
    // Must be read before setHighlighted(false) wipes it. The highlight left by the last begin or
    // move decides whether the release counts as inside; the release point is not tested again.
    bool inside = mHighlighted && !mTouchTaken;
    setHighlighted(false);
    mTouchTaken = false;
    // mEnabled is tested as well because a move can light the highlight again on a widget that was
    // disabled during the touch.
    if (inside && mEnabled) {
        sendTouchEvent(TouchEventType::Ended);
        if (mClickCallback) mClickCallback(this);
    } else {
        sendTouchEvent(TouchEventType::Canceled);
    }
}

void Widget::onTouchCancelled(Touch* touch) {
    RefPtr<Widget> keep(this);
    mTouchEnded = touch->getLocation();
    propagateTouchEvent(TouchEventType::Canceled, touch);
    setHighlighted(false);
    mTouchTaken = false;
    sendTouchEvent(TouchEventType::Canceled);
}

void Widget::setDescendantLayoutParams(Node* node, const LayoutParams& p) {
    // Keeps one entry per node, so setting rules again replaces the old ones. The entry holds a
    // reference, which keeps the node alive as long as the entry exists.
    for (auto& e : mDescendantLayouts) {
        if (e.first.get() == node) {
            e.second = p;
            return;
        }
    }
    mDescendantLayouts.emplace_back(node, p);
}

// The pointer leads into the vector's storage, so adding rules for another node may invalidate it;
// use it at once.
const LayoutParams* Widget::getDescendantLayoutParams(const Node* node) const {
    for (const auto& e : mDescendantLayouts)
        if (e.first.get() == node) return &e.second;
    return nullptr;
}

void Widget::doLayout() {
    layoutTree(this);
}

std::string Widget::getDescription() const {
    char buf[160];
    // snprintf cuts a long name so that the text fits the buffer.
    std::snprintf(buf, sizeof buf, "<Widget name=\"%s\" size=%.1fx%.1f touch=%d>", mName.c_str(),
                  mContentSize.width, mContentSize.height, mTouchEnabled ? 1 : 0);
    return buf;
}

// --- layout rules

void applyLayout(Node* node, const LayoutParams& lp, const Size& parent) {
    if (!node) return;
    Size size = node->getContentSize();
    // A NaN margin means not set and counts as 0 here. With a parent width of 300, left 10 and
    // right 20 the width becomes 270. Stretching wins over a percentage, and margins wider than
    // the parent give 0.
    if (lp.stretchWidth) {
        float l = std::isnan(lp.left) ? 0.f : lp.left, r = std::isnan(lp.right) ? 0.f : lp.right;
        size.width = std::max(0.f, parent.width - l - r);
    } else if (lp.hasPercentWidth) {
        size.width = std::max(0.f, parent.width * lp.percentSize.x);
    }
    if (lp.stretchHeight) {
        float b = std::isnan(lp.bottom) ? 0.f : lp.bottom, t = std::isnan(lp.top) ? 0.f : lp.top;
        size.height = std::max(0.f, parent.height - b - t);
    } else if (lp.hasPercentHeight) {
        size.height = std::max(0.f, parent.height * lp.percentSize.y);
    }
    if (size != node->getContentSize()) node->setContentSize(size);

    const Vec2 anchor = node->getAnchorPoint();
    // Margins are measured to the edges as seen in the parent, so the scaled size counts; fabs
    // keeps a mirrored node's extent positive.
    const float w = size.width * std::fabs(node->getScaleX());
    const float h = size.height * std::fabs(node->getScaleY());
    Vec2 pos = node->getPosition();
    // Left wins over right, and both win over a percentage; with none of them the position stays.
    // Example: parent width 300, right 20, w 100 and anchor 0.5 give x = 300 - 20 - 50 = 230,
    // which puts the right edge at 280.
    if (!std::isnan(lp.left))
        pos.x = lp.left + anchor.x * w;
    else if (!std::isnan(lp.right))
        pos.x = parent.width - lp.right - (1.f - anchor.x) * w;
    else if (lp.hasPercentPosition)
        pos.x = parent.width * lp.percentPosition.x;
    if (!std::isnan(lp.bottom))
        pos.y = lp.bottom + anchor.y * h;
    else if (!std::isnan(lp.top))
        pos.y = parent.height - lp.top - (1.f - anchor.y) * h;
    else if (lp.hasPercentPosition)
        pos.y = parent.height * lp.percentPosition.y;
    if (pos != node->getPosition()) node->setPosition(pos);
}

namespace {
Widget* nearestWidgetAncestor(const Node* node) {
    for (Node* p = node ? node->getParent() : nullptr; p; p = p->getParent())
        if (auto* w = dynamic_cast<Widget*>(p)) return w;
    return nullptr;
}

void layoutChildren(Node* parent, Widget* nearest, int depth) {
    if (depth > 256) return;  // trees built by code could be deeper than files allow; stay bounded
    RefVector<Node*> children = parent->getChildren();  // layout hooks may add or remove nodes
    for (Node* child : children) {
        // A hook of an earlier sibling may have moved or removed this child since the list was
        // copied.
        if (child->getParent() != parent) continue;
        auto* w = dynamic_cast<Widget*>(child);
        const LayoutParams* lp =
            w ? w->getLayoutParams() : (nearest ? nearest->getDescendantLayoutParams(child) : nullptr);
        // The rules must be applied before the hook and the recursion, which rely on this child's
        // final size.
        if (lp) applyLayout(child, *lp, parent->getContentSize());
        if (w) w->onBeforeChildrenLayout();
        layoutChildren(child, w ? w : nearest, depth + 1);
        if (w) w->onAfterChildrenLayout();
    }
}
}  // namespace

void setLayoutParams(Node* node, const LayoutParams& params) {
    if (!node) return;
    if (auto* w = dynamic_cast<Widget*>(node)) {
        w->setLayoutParams(params);
        return;
    }
    // Rules given to a widget or stored in one wait for the next layout pass. Without a widget
    // above, they are applied once below and not kept, so getLayoutParams returns nullptr for such
    // a node.
    if (Widget* holder = nearestWidgetAncestor(node)) {
        holder->setDescendantLayoutParams(node, params);
        return;
    }
    if (node->getParent()) applyLayout(node, params, node->getParent()->getContentSize());
}

const LayoutParams* getLayoutParams(const Node* node) {
    if (!node) return nullptr;
    if (auto* w = dynamic_cast<const Widget*>(node)) return w->getLayoutParams();
    if (Widget* holder = nearestWidgetAncestor(node)) return holder->getDescendantLayoutParams(node);
    return nullptr;
}

void layoutTree(Node* root) {
    if (!root) return;
    RefPtr<Node> keep(root);
    auto* w = dynamic_cast<Widget*>(root);
    if (w) w->onBeforeChildrenLayout();
    // The root's own rules are not applied; its current size is the starting point. Under a root
    // that is no widget, the rules of plain children come from the nearest widget above it.
    layoutChildren(root, w ? w : nearestWidgetAncestor(root), 0);
    if (w) w->onAfterChildrenLayout();
}

}  // namespace eng::ui
