// The base of every UI widget: a node that can take touches (began, moved, ended, cancelled; a
// click on release inside), has enabled, bright and highlighted states, swallows the touches it
// takes unless told otherwise, and keeps its layout rules relative to its parent.
//
// Touches: a touch-enabled widget claims a touch that begins inside it while it and all its
// ancestors are visible and it is enabled, and the point is not clipped away by a clipping
// ancestor (a scroll view's rows outside the view do not take touches). Releasing inside sends
// Ended and then the click; releasing outside sends Canceled. Scroll containers among the
// ancestors see the touch too (propagation): when the finger drags far enough to scroll, the
// container takes the touch over and the widget gets Canceled instead of a click.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "engine/nodes/Node.h"
#include "engine/ui/LayoutParams.h"

namespace eng {
class Touch;
class EventListenerTouchOneByOne;
}  // namespace eng

namespace eng::ui {

class Widget : public Node {
public:
    enum class TouchEventType { Began, Moved, Ended, Canceled };
    using TouchCallback = std::function<void(Ref* sender, TouchEventType type)>;
    using ClickCallback = std::function<void(Ref* sender)>;

    static Widget* create();
    bool init() override;

    // --- touches
    virtual void setTouchEnabled(bool on);
    bool isTouchEnabled() const { return mTouchEnabled; }
    void setSwallowTouches(bool on);
    bool isSwallowTouches() const { return mSwallowTouches; }
    // Whether ancestor scroll containers see this widget's touches (default true).
    void setPropagateTouchEvents(bool on) { mPropagateTouches = on; }
    bool isPropagateTouchEvents() const { return mPropagateTouches; }
    void addTouchEventListener(TouchCallback cb) { mTouchCallback = std::move(cb); }
    void addClickEventListener(ClickCallback cb) { mClickCallback = std::move(cb); }

    virtual void setEnabled(bool on);
    bool isEnabled() const { return mEnabled; }
    virtual void setBright(bool on);
    bool isBright() const { return mBright; }
    bool isHighlighted() const { return mHighlighted; }

    // Whether the world point is inside the widget's rectangle.
    virtual bool hitTest(const Vec2& worldPoint) const;
    // Whether a clipping ancestor hides the point.
    bool isClippedByAncestors(const Vec2& worldPoint) const;
    bool isAncestorsVisible() const;
    // Whether this widget clips its children (panels with clipping, scroll views).
    virtual bool isClippingEnabled() const { return false; }

    const Vec2& getTouchBeganPosition() const { return mTouchBegan; }
    const Vec2& getTouchMovePosition() const { return mTouchMoved; }
    const Vec2& getTouchEndPosition() const { return mTouchEnded; }

    // A scroll container took the touch over: no click for it; Canceled at its end.
    void cancelCurrentTouch();

    // --- layout
    void setLayoutParams(const LayoutParams& p) {
        mLayoutParams = p;
        mHasLayoutParams = true;
    }
    const LayoutParams* getLayoutParams() const { return mHasLayoutParams ? &mLayoutParams : nullptr; }
    // Rules of non-widget descendants (see ui::setLayoutParams).
    void setDescendantLayoutParams(Node* node, const LayoutParams& p);
    const LayoutParams* getDescendantLayoutParams(const Node* node) const;
    // Lays out the subtree below this widget (ui::layoutTree(this)).
    void doLayout();
    // Hooks of ui::layoutTree: after this widget got its size, before and after its children.
    virtual void onBeforeChildrenLayout() {}
    virtual void onAfterChildrenLayout() {}

    // For scroll containers: a touch of a descendant widget (sender) passes by.
    virtual void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch);

    std::string getDescription() const override;

    Widget();  // use create()

protected:
    ~Widget() override;

    virtual bool onTouchBegan(Touch* touch);
    virtual void onTouchMoved(Touch* touch);
    virtual void onTouchEnded(Touch* touch);
    virtual void onTouchCancelled(Touch* touch);
    // Called when highlighted, enabled or bright change (buttons swap pictures here).
    virtual void onPressStateChanged() {}
    void setHighlighted(bool on);
    // Forwards a touch phase to the nearest ancestor widget (containers intercept there).
    void propagateTouchEvent(TouchEventType type, Touch* touch);
    void sendTouchEvent(TouchEventType type);

    bool mTouchEnabled = false;
    bool mSwallowTouches = true;
    bool mPropagateTouches = true;
    bool mEnabled = true;
    bool mBright = true;
    bool mHighlighted = false;
    bool mTouchTaken = false;  // a scroll container took the current touch
    Vec2 mTouchBegan, mTouchMoved, mTouchEnded;
    RefPtr<EventListenerTouchOneByOne> mTouchListener;
    TouchCallback mTouchCallback;
    ClickCallback mClickCallback;

    bool mHasLayoutParams = false;
    LayoutParams mLayoutParams;
    std::vector<std::pair<RefPtr<Node>, LayoutParams>> mDescendantLayouts;
};

// Depth-first search for a descendant with that name and type.
template <class T>
T* findWidget(Node* root, const std::string& name) {
    return root ? dynamic_cast<T*>(root->findDescendantByName(name)) : nullptr;
}

}  // namespace eng::ui
