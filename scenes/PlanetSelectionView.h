// The main screen's planet list: one PlanetItemView page per catalogue planet, paged sideways.
// It reports the page that settles (select-planet callback), the scrolling in between (scroll
// callback) and a click on an open planet (unlocked-planet-click callback); a click on a closed
// planet opens the dog selection at that planet's team.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/Layout.h"
#include "ui/ScreenLayer.h"

class KvPageView;
class PlanetItemView;

class PlanetSelectionView : public eng::ui::Layout {
public:
    using SelectPlanetCallback = std::function<void(PlanetSelectionView* sender, int planetID,
                                                    bool sameAsBefore, int page, int lastPage)>;
    using ScrollCallback = std::function<void(const eng::Vec2& offset)>;
    using UnlockedPlanetClickCallback = std::function<void()>;
    using LockedPlanetClickCallback = std::function<void(int planetID)>;

    static PlanetSelectionView* create();
    bool init() override;

    void setSelectPlanetCallback(SelectPlanetCallback cb) { mSelectPlanetCallback = std::move(cb); }
    void setOnScrollCallback(ScrollCallback cb) { mScrollCallback = std::move(cb); }
    void setOnUnlockedPlanetClickCallback(UnlockedPlanetClickCallback cb) {
        mUnlockedClickCallback = std::move(cb);
    }
    // A closed planet's page was clicked; without a callback its dog team is pushed at once.
    void setOnLockedPlanetClickCallback(LockedPlanetClickCallback cb) {
        mLockedClickCallback = std::move(cb);
    }

    void setSelectedPlanet(int planetID);
    int getSelectedPlanetID() const { return mSelectedPlanetID; }
    int getPageForPlanet(int planetID) const;
    PlanetItemView* getPlanetItemViewAtPage(int page) const;
    int getCurrentPage() const;
    int getLastPage() const { return static_cast<int>(mItems.size()) - 1; }
    void scrollToPage(int page);
    void scrollToNextPage();
    void scrollToPreviousPage();
    void updatePlanetData();
    void onPageSelected(int page, bool notify);
    void onPlanetViewClick(int planetID);

    KvPageView* getPageView() const { return mPageView; }
    void setContentSize(const eng::Size& size) override;

private:
    void setupPageView();
    void setupPlanets();

    KvPageView* mPageView = nullptr;
    std::vector<eng::RefPtr<PlanetItemView>> mItems;
    int mSelectedPlanetID = 1;
    ScreenLayer::DoubleTapGuard mTapGuard;
    SelectPlanetCallback mSelectPlanetCallback;
    ScrollCallback mScrollCallback;
    UnlockedPlanetClickCallback mUnlockedClickCallback;
    LockedPlanetClickCallback mLockedClickCallback;
};
