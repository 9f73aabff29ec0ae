/*
 * Shows the planets as pages to swipe through and reports the one selected. setupPlanets() puts
 * each PlanetItemView into the page view and into mItems in the same order, so an index in mItems
 * is also a page number; the lookups between planet and page rely on that. A page turn comes in as
 * an event, passes through onPageSelected() and leaves through the select callback, while scroll
 * offsets go straight to the scroll callback. Clicks on a page end in onPlanetViewClick(), which
 * asks PlanetManager anew whether the planet is open.
 */
#include "scenes/PlanetSelectionView.h"

#include <algorithm>

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "progression/PlanetManager.h"
#include "scenes/DogSelectionSceneLayer.h"
#include "scenes/PlanetItemView.h"
#include "ui/KvPageView.h"
#include "ui/ScreenLayer.h"

PlanetSelectionView* PlanetSelectionView::create() {
    return eng::createNode<PlanetSelectionView>();
}

bool PlanetSelectionView::init() {
    if (!eng::ui::Layout::init()) return false;
    // Set before setupPageView(), which copies this size to the page view.
    eng::ui::Layout::setContentSize(eng::Director::instance().getVisibleSize());
    setupPageView();
    setupPlanets();
    return true;
}

void PlanetSelectionView::setContentSize(const eng::Size& size) {
    eng::ui::Layout::setContentSize(size);
    if (!mPageView) return;
    // The page is read before the resize and set again after it, because its offset depends on the
    // width: page 2 starts at 1600 with pages 800 wide, but at 2000 with pages 1000 wide.
    const int page = getCurrentPage();
    mPageView->setContentSize(size);
    for (auto& item : mItems) item->setContentSize(size);
    if (page >= 0) mPageView->setCurrentPageIndex(page);
}

void PlanetSelectionView::setupPageView() {
    mPageView = KvPageView::create();
    mPageView->setContentSize(getContentSize());
    mPageView->setDirection(eng::ui::ScrollView::Direction::Horizontal);
    addChild(mPageView);
}

void PlanetSelectionView::setupPlanets() {
    PlanetManager* planets = PlanetManager::instance();
    for (int planetID : planets->getPlanetList()) {
        PlanetItemView* item = PlanetItemView::create();
        // A page that could not be created is left out of both the page view and mItems, so their
        // indices still agree.
        if (!item) continue;
        mPageView->addPage(item);
        item->setupPlanet(planetID, planets->getBestDistance(planetID), !planets->isPlanetUnLocked(planetID));
        item->setCallback([this](int id) { onPlanetViewClick(id); });
        mItems.emplace_back(item);
    }
    mPageView->addEventListener([this](eng::Ref*, eng::ui::PageView::EventType type) {
        ENG_LOGD("Page Event");
        if (type != eng::ui::PageView::EventType::Turning) return;
        ENG_LOGD("page turning");
        onPageSelected(getCurrentPage(), true);
    });
    mPageView->setScrollCallback([this](eng::Ref*, const eng::Vec2& offset) {
        if (mScrollCallback) mScrollCallback(offset);
    });
}

int PlanetSelectionView::getPageForPlanet(int planetID) const {
    for (size_t i = 0; i < mItems.size(); ++i) {
        if (mItems[i]->getPlanetID() == planetID) return static_cast<int>(i);
    }
    return -1;
}

PlanetItemView* PlanetSelectionView::getPlanetItemViewAtPage(int page) const {
    if (page < 0 || page >= static_cast<int>(mItems.size())) return nullptr;
    return mItems[static_cast<size_t>(page)].get();
}

int PlanetSelectionView::getCurrentPage() const {
    return mPageView ? static_cast<int>(mPageView->getCurrentPageIndex()) : -1;
}

void PlanetSelectionView::setSelectedPlanet(int planetID) {
    int page = getPageForPlanet(planetID);
    // A planet without a page falls back to the first one, and the id is then taken from that
    // page: with pages for 1, 2 and 3, asking for 9 selects 1.
    if (page < 0) page = 0;
    PlanetItemView* item = getPlanetItemViewAtPage(page);
    if (!item) return;
    mPageView->setCurrentPageIndex(page);
    mSelectedPlanetID = item->getPlanetID();
    // The false reports a new selection even when the planet is the same as before, unlike
    // onPageSelected(), which compares.
    if (mSelectPlanetCallback) mSelectPlanetCallback(this, mSelectedPlanetID, false, page, getLastPage());
}

void PlanetSelectionView::onPageSelected(int page, bool notify) {
    PlanetItemView* item = getPlanetItemViewAtPage(page);
    if (!item) return;
    // Kept before the overwrite; compared afterwards, every turn would look like a return to the
    // same planet.
    const int previous = mSelectedPlanetID;
    mSelectedPlanetID = item->getPlanetID();
    if (notify && mSelectPlanetCallback)
        mSelectPlanetCallback(this, mSelectedPlanetID, mSelectedPlanetID == previous, page, getLastPage());
}

void PlanetSelectionView::scrollToPage(int page) {
    // std::clamp() needs a lower bound that is not above the upper one, so an empty list leaves
    // before the last page is used. A page below 0 becomes 0.
    if (mItems.empty()) return;
    mPageView->scrollToPage(std::clamp(page, 0, getLastPage()));
}

void PlanetSelectionView::scrollToNextPage() {
    scrollToPage(std::min(getCurrentPage() + 1, getLastPage()));
}

void PlanetSelectionView::scrollToPreviousPage() {
    scrollToPage(std::max(getCurrentPage() - 1, 0));
}

// Runs the full setup on each page, which reloads its planet scene and restarts the animation.
// Pages, their order, the click callbacks and the selected planet stay.
void PlanetSelectionView::updatePlanetData() {
    PlanetManager* planets = PlanetManager::instance();
    for (auto& item : mItems) {
        const int id = item->getPlanetID();
        item->setupPlanet(id, planets->getBestDistance(id), !planets->isPlanetUnLocked(id));
    }
}

void PlanetSelectionView::onPlanetViewClick(int planetID) {
    // A double tap on a page opens one screen, and a page that is not on the running scene (the
    // screen is being covered) takes no clicks.
    eng::Director& director = eng::Director::instance();
    // Tested before the tap guard, so a click refused here does not use up the guard's turn.
    if (!getScene() || getScene() != director.getRunningScene()) return;
    if (!mTapGuard.take()) return;
    if (PlanetManager::instance()->isPlanetUnLocked(planetID)) {
        if (mUnlockedClickCallback) mUnlockedClickCallback();
        return;
    }
    // A locked callback replaces the default, which opens the dog selection at this planet's team.
    if (mLockedClickCallback) {
        mLockedClickCallback(planetID);
    } else {
        DogSelectionSceneLayer::pushAtPlanet(planetID);
    }
}
