#include "ui/KvPageView.h"

KvPageView* KvPageView::create() {
    return eng::createNode<KvPageView>();
}

void KvPageView::addEventListener(PageEventCallback callback) {
    // The page view raises the page-turning event itself when an automatic scroll ends.
    eng::ui::PageView::addEventListener(std::move(callback));
    addScrollViewEventListener([this](eng::Ref*, eng::ui::ScrollView::EventType type) {
        if (type == eng::ui::ScrollView::EventType::Scrolling) onViewScrolled();
    });
}

void KvPageView::onViewScrolled() {
    if (mScrollCallback) mScrollCallback(this, getInnerContainerPosition());
}
