/*
 * Keeps an ordered array of items in step with the children of the scroll view's inner container.
 * Insertions and removals change both and then call refreshView, which alone computes the
 * container's size and the item positions. Changes of margin, direction or view size end in the
 * same call, as does the hook that runs after a layout pass.
 */
#include "engine/ui/ListView.h"

#include <cmath>

namespace eng::ui {

ListView* ListView::create() {
    return createNode<ListView>();
}

bool ListView::init() {
    if (!ScrollView::init()) return false;
    return true;
}

void ListView::pushBackCustomItem(Widget* item) {
    insertCustomItem(item, mItems.size());
}

void ListView::insertCustomItem(Widget* item, size_t index) {
    // A widget that already has a parent is refused, so an item cannot be listed twice; an index
    // past the end appends.
    if (!item || item->getParent()) return;
    if (index > mItems.size()) index = mItems.size();
    mItems.insert(index, item);
    mInner->addChild(item);
    refreshView();
}

void ListView::removeItem(size_t index) {
    if (index >= mItems.size()) return;
    // Holds a reference across the erase, because the item is still needed to detach it from the
    // container.
    RefPtr<Widget> item = mItems[index];
    mItems.erase(index);
    if (item->getParent() == mInner.get()) mInner->removeChild(item.get(), true);
    refreshView();
}

void ListView::removeLastItem() {
    if (!mItems.empty()) removeItem(mItems.size() - 1);
}

void ListView::removeAllItems() {
    // The copy is what gets walked, since mItems is already empty while the children are detached.
    RefVector<Widget*> items = mItems;
    mItems.clear();
    for (Widget* w : items)
        if (w->getParent() == mInner.get()) mInner->removeChild(w, true);
    refreshView();
}

Widget* ListView::getItem(size_t index) const {
    return index < mItems.size() ? mItems[index] : nullptr;
}

void ListView::removeChild(Node* child, bool cleanup) {
    auto* w = dynamic_cast<Widget*>(child);
    // Items take the removeItem route so that the array and the container cannot drift apart.
    if (w && mItems.contains(w)) {
        removeItem(static_cast<size_t>(mItems.indexOf(w)));
        return;
    }
    ScrollView::removeChild(child, cleanup);
}

void ListView::removeAllChildrenWithCleanup(bool cleanup) {
    mItems.clear();
    ScrollView::removeAllChildrenWithCleanup(cleanup);
    refreshView();
}

void ListView::setItemsMargin(float margin) {
    mItemMargin = std::max(0.f, margin);
    refreshView();
}

void ListView::setDirection(Direction d) {
    ScrollView::setDirection(d);
    refreshView();
}

void ListView::setContentSize(const Size& size) {
    ScrollView::setContentSize(size);
    refreshView();
}

void ListView::onAfterChildrenLayout() {
    refreshView();
}

void ListView::refreshView() {
    // The flag turns away nested calls made while the container is being resized and the items
    // moved.
    if (!mInner || mRefreshing) return;
    mRefreshing = true;
    const bool horizontal = mDirection == Direction::Horizontal;
    float total = 0.f;
    for (size_t i = 0; i < mItems.size(); ++i) {
        Widget* w = mItems[i];
        Size s = w->getContentSize();
        total += horizontal ? s.width * std::fabs(w->getScaleX()) : s.height * std::fabs(w->getScaleY());
        // Margins go between items only: three items 40 high with a margin of 10 total 140.
        if (i + 1 < mItems.size()) total += mItemMargin;
    }
    Size inner = horizontal ? Size{total, mContentSize.height} : Size{mContentSize.width, total};
    // Read before the resize, so that a vertical list resting at getMinY() can be put back there
    // once that value has changed.
    const bool wasAtTop = std::fabs(mInner->getPositionY() - getMinY()) < 0.01f;
    setInnerContainerSize(inner);
    if (!horizontal && wasAtTop) mInner->setPositionY(getMinY());
    const Size in = mInner->getContentSize();
    float cursor = horizontal ? 0.f : in.height;
    for (Widget* w : mItems) {
        const Size s = w->getContentSize();
        const float sw = s.width * std::fabs(w->getScaleX()), sh = s.height * std::fabs(w->getScaleY());
        const Vec2 a = w->getAnchorPoint();
        if (horizontal) {
            w->setPosition(cursor + a.x * sw, (in.height - sh) * 0.5f + a.y * sh);
            cursor += sw + mItemMargin;
        } else {
            // The cursor is the top edge of the next item and runs downwards. With a container 140
            // high, items 40 high and margin 10, the bottoms land at 100, 50 and 0. Adding the
            // anchor's share of the scaled size makes the placement independent of the anchor.
            w->setPosition((in.width - sw) * 0.5f + a.x * sw, cursor - sh + a.y * sh);
            cursor -= sh + mItemMargin;
        }
    }
    mRefreshing = false;
}

}  // namespace eng::ui
