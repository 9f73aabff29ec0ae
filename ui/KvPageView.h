// A page view that also reports its scrolling: besides the page-turning event (raised at the end
// of every automatic scroll, also when the page did not change) a scroll callback receives the
// inner container's position whenever the pages move (x is 0 on the first page and negative
// toward later ones).
#pragma once

#include <functional>

#include "engine/core/Math.h"
#include "engine/ui/PageView.h"

class KvPageView : public eng::ui::PageView {
public:
    using PageEventCallback = std::function<void(eng::Ref* sender, eng::ui::PageView::EventType type)>;
    using ViewScrollCallback = std::function<void(eng::Ref* sender, const eng::Vec2& position)>;

    static KvPageView* create();
    KvPageView() = default;  // use create(): reference counted

    // The page-turning callback; also routes the view's scrolling to onViewScrolled.
    virtual void addEventListener(PageEventCallback callback);
    virtual void setScrollCallback(ViewScrollCallback callback) { mScrollCallback = std::move(callback); }

    void onViewScrolled();

protected:
    ~KvPageView() override = default;

    // Named apart from the scroll view's own event listener.
    ViewScrollCallback mScrollCallback;
};
