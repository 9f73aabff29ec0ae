// A list of item widgets, one under the other (vertical and direction None) or side by side
// (horizontal), with a margin between items, in a scroll view. Items keep their own sizes; the
// inner container grows to hold them all. Hidden items keep their place.
#pragma once

#include "engine/ui/ScrollView.h"

namespace eng::ui {

class ListView : public ScrollView {
public:
    static ListView* create();
    bool init() override;

    void pushBackCustomItem(Widget* item);
    void insertCustomItem(Widget* item, size_t index);
    void removeItem(size_t index);
    void removeLastItem();
    void removeAllItems();
    Widget* getItem(size_t index) const;
    const RefVector<Widget*>& getItems() const { return mItems; }
    long getIndex(Widget* item) const { return mItems.indexOf(item); }

    void setItemsMargin(float margin);
    float getItemsMargin() const { return mItemMargin; }

    // Places the items again (done by every change; call it after resizing items by hand).
    void refreshView();

    void setDirection(Direction d) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void setContentSize(const Size& size) override;
    void onAfterChildrenLayout() override;

protected:
    RefVector<Widget*> mItems;
    float mItemMargin = 0.f;
    bool mRefreshing = false;
};

}  // namespace eng::ui
