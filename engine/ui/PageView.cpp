/*
 * Turns a horizontal item list into pages by forcing each item to the view's size and keeping the
 * container at minus the page number times the view width. Releases and scrollToPage set the
 * current page and start an automatic scroll to its offset, whereas setCurrentPageIndex moves
 * there directly. The end of an automatic scroll is what triggers the page callback. Adding,
 * removing and resizing pages place the container again from the stored page number.
 */
#include "engine/ui/PageView.h"

#include <cmath>

namespace eng::ui {

PageView* PageView::create() {
    return createNode<PageView>();
}

bool PageView::init() {
    if (!ListView::init()) return false;
    ScrollView::setDirection(Direction::Horizontal);
    mScrollBar = false;
    // onRelease picks the resting place itself, so no inertia may carry the container elsewhere.
    mInertia = false;
    return true;
}

void PageView::setDirection(Direction d) {
    // Pages are horizontal only.
    ListView::setDirection(Direction::Horizontal);
}

// With three pages, 5 becomes 2 and -1 becomes 0; an empty view also yields 0, which keeps the
// offset at 0.
long PageView::clampPage(long index) const {
    if (mItems.empty()) return 0;
    if (index < 0) return 0;
    long last = static_cast<long>(mItems.size()) - 1;
    return index > last ? last : index;
}

void PageView::sizePages() {
    for (Widget* page : mItems) {
        page->setAnchorPoint({0.f, 0.f});
        if (page->getContentSize() != mContentSize) page->setContentSize(mContentSize);
    }
}

void PageView::addPage(Widget* page) {
    insertPage(page, mItems.size());
}

void PageView::insertPage(Widget* page, size_t index) {
    if (!page || page->getParent()) return;
    page->setAnchorPoint({0.f, 0.f});
    // Sized before insertion, because the refresh during insertion adds up item widths.
    page->setContentSize(mContentSize);
    insertCustomItem(page, index);
    mInner->setPositionX(-static_cast<float>(mCurrentPage) * mContentSize.width);
}

void PageView::removePage(Widget* page) {
    long i = mItems.indexOf(page);
    if (i >= 0) removePageAtIndex(static_cast<size_t>(i));
}

void PageView::removePageAtIndex(size_t index) {
    removeItem(index);
    // Clamped after the removal, when the count is already smaller: on page 2 of three, losing one
    // leaves page 1.
    mCurrentPage = clampPage(mCurrentPage);
    mInner->setPositionX(-static_cast<float>(mCurrentPage) * mContentSize.width);
}

void PageView::removeAllPages() {
    removeAllItems();
    mCurrentPage = 0;
    mInner->setPositionX(0.f);
}

void PageView::setCurrentPageIndex(long index) {
    // A scroll still running would otherwise go on moving the container after the jump.
    stopAutoScroll();
    mCurrentPage = clampPage(index);
    moveInner({-static_cast<float>(mCurrentPage) * mContentSize.width, 0.f});
}

void PageView::scrollToPage(long index) {
    scrollToPage(index, kScrollSeconds);
}

void PageView::scrollToPage(long index, float seconds) {
    // Stored before the scroll starts, so getCurrentPageIndex reports the destination during the
    // animation.
    mCurrentPage = clampPage(index);
    startAutoScroll({-static_cast<float>(mCurrentPage) * mContentSize.width, 0.f}, seconds, true);
}

void PageView::onBeforeChildrenLayout() {
    sizePages();
    ListView::onBeforeChildrenLayout();
}

void PageView::setContentSize(const Size& size) {
    ListView::setContentSize(size);
    sizePages();
    // The base call placed the pages at their old widths, so they are placed again after resizing.
    refreshView();
    if (mInner) mInner->setPosition(-static_cast<float>(mCurrentPage) * size.width, 0.f);
}

void PageView::onScrollEvent(ScrollView::EventType type) {
    ScrollView::onScrollEvent(type);
    if (type == ScrollView::EventType::AutoscrollEnded && mPageCallback)
        mPageCallback(this, EventType::Turning);
}

void PageView::onRelease() {
    const float w = mContentSize.width;
    long target = mCurrentPage;
    // With zero width the slightest drag would pass the distance test.
    if (w > 0.f && !mItems.empty()) {
        const float dragged = mLastPos.x - mPressPos.x;
        const Vec2 v = flickVelocity();
        // Dragging left is negative and leads to the next page: at width 300 a drag of -70 passes
        // the limit of -60. The target may fall outside the range here, since scrollToPage clamps
        // it.
        if (dragged < -w * kTurnFraction || (mDragging && v.x < -kFlickSpeed))
            target = mCurrentPage + 1;
        else if (dragged > w * kTurnFraction || (mDragging && v.x > kFlickSpeed))
            target = mCurrentPage - 1;
    }
    scrollToPage(target);
}

}  // namespace eng::ui
