// Horizontal pages, one view wide each, side by side in a list. A drag that ends past a fifth of a
// page (or a flick) turns to the neighbouring page; any other release springs back. Every
// automatic scroll (after a release, or scrollToPage) ends with AutoscrollEnded and then the
// page-turning event, also when the page did not change: listeners compare the page themselves.
// setCurrentPageIndex jumps without scrolling (it raises Scrolling, not the page event).
//
// The inner container's x is 0 on the first page and -(page × view width) on later ones. The
// current page is the one the last scroll or jump went to.
#pragma once

#include <functional>

#include "engine/ui/ListView.h"

namespace eng::ui {

class PageView : public ListView {
public:
    enum class EventType { Turning };
    using PageCallback = std::function<void(Ref* sender, EventType type)>;

    static constexpr float kTurnFraction = 0.2f;  // of the page width
    static constexpr float kFlickSpeed = 400.f;   // points per second
    static constexpr float kScrollSeconds = 0.3f;

    static PageView* create();
    bool init() override;

    void addPage(Widget* page);
    void insertPage(Widget* page, size_t index);
    void removePage(Widget* page);
    void removePageAtIndex(size_t index);
    void removeAllPages();
    size_t getPageCount() const { return mItems.size(); }

    long getCurrentPageIndex() const { return mCurrentPage; }
    // Jumps without scrolling.
    void setCurrentPageIndex(long index);
    void scrollToPage(long index);
    void scrollToPage(long index, float seconds);

    // The page-turning listener (replaces the previous one).
    void addEventListener(PageCallback cb) { mPageCallback = std::move(cb); }
    // The scroll-view listener stays reachable for views that also follow the scrolling.
    void addScrollViewEventListener(ScrollCallback cb) { ScrollView::addEventListener(std::move(cb)); }

    void setDirection(Direction d) override;
    void onBeforeChildrenLayout() override;
    void setContentSize(const Size& size) override;

protected:
    void onScrollEvent(ScrollView::EventType type) override;
    void onRelease() override;
    void sizePages();
    long clampPage(long index) const;

    PageCallback mPageCallback;
    long mCurrentPage = 0;
};

}  // namespace eng::ui
