/*
 * Shows one planet's dogs in a fixed set of rows and lets the player step between planets and pick
 * a dog. mCurrentPlanetID decides what is on screen: the rows, the unlocked count and the planet
 * picture are filled from it, first in onEnter and again in onChangePlanet when an arrow moves it.
 * A planet picked by the caller has to be set after init, which clears mPlanetChosen, and before
 * onEnter, which reads it. A selection is stored in DogManager, while mCurrentDogID remembers the
 * last one so that only the rows of the old and the new dog are filled again.
 */
#include "scenes/DogSelectionSceneLayer.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/scenefile/SceneLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "progression/DogManager.h"
#include "progression/GameManager.h"
#include "progression/PlanetData.h"
#include "progression/PlanetManager.h"
#include "progression/UserGameData.h"
#include "scenes/DogSelectItemView.h"
#include "services/Analytics.h"
#include "ui/SpaceParallaxLayer.h"

eng::Scene* DogSelectionSceneLayer::createScene() {
    return wrapInScene(create());
}

DogSelectionSceneLayer* DogSelectionSceneLayer::create() {
    return eng::createNode<DogSelectionSceneLayer>();
}

eng::Scene* DogSelectionSceneLayer::createSceneAtPlanet(int planetID) {
    DogSelectionSceneLayer* layer = create();
    if (layer) layer->setEnterAtSpecificPlanet(planetID);
    return wrapInScene(layer);
}

void DogSelectionSceneLayer::pushAtPlanet(int planetID) {
    if (eng::Scene* scene = createSceneAtPlanet(planetID)) eng::Director::instance().pushScene(scene);
}

bool DogSelectionSceneLayer::init() {
    setupFirstLastPlanet();
    if (!initWithSceneFile(kSceneFile)) return false;
    SpaceParallaxLayer::addDrifting(this);
    mUpperPanel = findWidget<eng::Node>("upperPanel");
    bindButton("backBtn", [this] { close(); });
    mNextButton = bindButton("nextBtn", [this] {
        const int planet = getPlanetIDWithChange(1);
        // The range is known only by its two ends, so an id between them may have no planet data;
        // the press then changes nothing.
        if (PlanetManager::instance()->getPlanetData(planet)) onChangePlanet(planet);
    });
    mPreviousButton = bindButton("previousBtn", [this] {
        const int planet = getPlanetIDWithChange(-1);
        if (PlanetManager::instance()->getPlanetData(planet)) onChangePlanet(planet);
    });
    mUnlockText = findWidget<eng::ui::Text>("unlockText");
    // Looked up as optional: a layout without the balance text still works, as updateTotalCoin
    // returns early on null.
    mTotalCoinText = view().findOptional<eng::ui::Text>("totalCoinText");
    mPlanetSprite = findWidget<eng::Node>("planetSprite");
    mDogListView = findWidget<eng::ui::ListView>("dogListView");
    if (mDogListView) {
        mDogListView->setScrollBarEnabled(false);
        // The rows are fixed in number, so the list neither scrolls nor shows a bar.
        mDogListView->setDirection(eng::ui::ScrollView::Direction::None);
    }
    mPlanetChosen = false;
    Analytics::instance()->logScreen(Analytics::Screen::DogSelect);
    return true;
}

void DogSelectionSceneLayer::onEnter() {
    ScreenLayer::onEnter();
    // Has to come first: it settles mCurrentPlanetID, which the unlocked count and the planet
    // picture below read.
    setupDogListView();
    setupPlanetBtn();
    updateUnlockText();
    updatePlanetIcon();
    updateTotalCoin();
}

void DogSelectionSceneLayer::setEnterAtSpecificPlanet(int planetID) {
    // The flag keeps setupDogListView from replacing this planet with the one of the selected dog.
    mPlanetChosen = true;
    mCurrentPlanetID = planetID;
}

void DogSelectionSceneLayer::setupFirstLastPlanet() {
    std::vector<int> planets = PlanetManager::instance()->getPlanetList();
    // Sorted so that front and back are the lowest and the highest id: {3, 1, 2} gives first 1 and
    // last 3.
    std::sort(planets.begin(), planets.end());
    if (!planets.empty()) {
        // The arrows cycle through every team, the first one included.
        mFirstPlanetID = planets.front();
        mLastPlanetID = planets.back();
    } else {
        ENG_LOGW("DogSelectionSceneLayer: invalid planet data");
        // With both ends at 1, either arrow on planet 1 leads back to planet 1, so the wrapping
        // still gives a defined id.
        mFirstPlanetID = mLastPlanetID = 1;
    }
}

void DogSelectionSceneLayer::setupDogListView() {
    DogManager* dogs = DogManager::instance();
    mCurrentDogID = dogs->getSelectedDogID();
    // The selected dog's team the first time only: a screen shown again (the star shop closed over
    // it) stays on the team the player was looking at.
    if (!mPlanetChosen) mCurrentPlanetID = PlanetManager::instance()->getPlanetWithDog(mCurrentDogID);
    mPlanetChosen = true;
    // Emptied even when there is no list view, so the loops over mItems elsewhere simply find no
    // rows.
    mItems.clear();
    if (!mDogListView) return;
    mDogListView->removeAllItems();
    mDogListView->setItemsMargin(5.f);
    for (int i = 0; i < kItemCount; ++i) {
        DogSelectItemView* item = DogSelectItemView::create();
        // A row that could not be created is skipped, so mItems may hold fewer than kItemCount
        // entries; loops must go by its size.
        if (!item) continue;
        item->setDogSelectionScene(this);
        mDogListView->pushBackCustomItem(item);
        mItems.emplace_back(item);
    }
    PlanetData* planet = PlanetManager::instance()->getPlanetData(mCurrentPlanetID);
    if (!planet) return;
    const std::vector<int>& team = planet->getDogList();
    // Stops at the shorter of team and rows. With a team of 3, rows 3 and 4 get neither a dog nor
    // a callback here; onChangePlanet supplies both if a larger team comes up.
    for (size_t i = 0; i < team.size() && i < mItems.size(); ++i) {
        mItems[i]->setDog(team[i]);
        mItems[i]->setCallback([this](int id) { onSelectDog(id); });
    }
}

void DogSelectionSceneLayer::setupPlanetBtn() {
    refreshPlanetBtnVisibleState();
}

void DogSelectionSceneLayer::refreshPlanetBtnVisibleState() {
    // Neither arrow is hidden at the ends of the range, because getPlanetIDWithChange wraps
    // around.
    if (mNextButton) mNextButton->setVisible(true);
    if (mPreviousButton) mPreviousButton->setVisible(true);
}

void DogSelectionSceneLayer::updateUnlockText() {
    if (!mUnlockText) return;
    char text[16];
    std::snprintf(text, sizeof text, "%d", PlanetManager::instance()->getUnlockedDogs(mCurrentPlanetID));
    mUnlockText->setString(text);
}

void DogSelectionSceneLayer::updateTotalCoin() {
    if (!mTotalCoinText) return;
    char text[24];
    std::snprintf(text, sizeof text, "%d", GameManager::instance()->getUserData()->getTotalCoin());
    mTotalCoinText->setString(text);
}

void DogSelectionSceneLayer::onDogBought(int dogID) {
    refreshItemView(dogID);
    updateUnlockText();
    updateTotalCoin();
}

void DogSelectionSceneLayer::updatePlanetIcon() {
    char picture[48];
    // The id is padded to three digits: planet 7 gives "guiImage/ui_team_planet_007.png".
    std::snprintf(picture, sizeof picture, "guiImage/ui_team_planet_%03d.png", mCurrentPlanetID);
    eng::setNodePicture(mPlanetSprite, picture);
}

int DogSelectionSceneLayer::getPlanetIDWithChange(int delta) const {
    int planet = mCurrentPlanetID + delta;
    // Wraps at both ends. With planets 1 to 6, a step forward from 6 gives 7 and so 1, and a step
    // back from 1 gives 0 and so 6. A larger step past an end lands on the opposite end too; the
    // excess is not carried over.
    if (planet < mFirstPlanetID) planet = mLastPlanetID;
    if (planet > mLastPlanetID) planet = mFirstPlanetID;
    return planet;
}

void DogSelectionSceneLayer::onChangePlanet(int planetID) {
    PlanetData* planet = PlanetManager::instance()->getPlanetData(planetID);
    // An unknown planet is refused before anything is changed, so the screen stays on the current
    // team.
    if (!planet) return;
    mCurrentPlanetID = planetID;
    refreshPlanetBtnVisibleState();
    updateUnlockText();
    const std::vector<int>& team = planet->getDogList();
    for (size_t i = 0; i < mItems.size(); ++i) {
        DogSelectItemView* item = mItems[i].get();
        if (i < team.size()) {
            item->setDog(team[i]);
            // Only rows that were spare when the list was built lack a callback. The others keep
            // theirs, since it receives the dog's id as an argument and does not capture one.
            if (!item->hasCallback()) item->setCallback([this](int id) { onSelectDog(id); });
        } else {
            item->setVisible(false);
        }
    }
    if (mDogListView) mDogListView->refreshView();
    updatePlanetIcon();
}

void DogSelectionSceneLayer::onSelectDog(int dogID) {
    DogManager* dogs = DogManager::instance();
    // A click on a dog that is not unlocked, or on the one already selected, has no effect here.
    if (dogs->getUnlockStatus(dogID) != DogManager::DogUnlocked || dogID == mCurrentDogID) return;
    dogs->selectDog(dogID, true);
    dogs->removeNewDog(dogID);
    // The new choice is already in DogManager when the rows are filled again below. The old id is
    // kept so that its row is refreshed as well as the new one.
    const int previous = mCurrentDogID;
    for (auto& item : mItems) {
        // onChangePlanet hides the rows from the team's size onwards, so the first hidden row ends
        // the search.
        if (!item->isVisible()) break;
        if (item->getDogID() == dogID || item->getDogID() == previous) item->setDog(item->getDogID());
    }
    mCurrentDogID = dogID;
}

void DogSelectionSceneLayer::refreshItemView(int dogID) {
    for (auto& item : mItems) {
        if (item->isVisible() && item->getDogID() == dogID) item->setDog(dogID);
    }
}

DogSelectItemView* DogSelectionSceneLayer::getItem(int index) const {
    // An index outside the rows gives null, so callers have to check the result.
    if (index < 0 || index >= static_cast<int>(mItems.size())) return nullptr;
    return mItems[static_cast<size_t>(index)].get();
}

void DogSelectionSceneLayer::hideView() {
    if (mUpperPanel) mUpperPanel->setVisible(false);
    if (mDogListView) mDogListView->setVisible(false);
}

void DogSelectionSceneLayer::showView() {
    if (mUpperPanel) mUpperPanel->setVisible(true);
    if (mDogListView) mDogListView->setVisible(true);
}
