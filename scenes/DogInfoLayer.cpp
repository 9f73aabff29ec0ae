/*
 * Fills a dialog with one dog's data and hands its button taps to callbacks set by the owner. init
 * looks up the widgets and binds the buttons, so it has to succeed before setDog copies the dog's
 * suit, masteries and price into them. The buy, select and in-use buttons follow DogManager's
 * state for the stored dog id, which setupBtnVisibility reads afresh at each call. Buying and
 * selecting happen outside the layer: the owner changes the state, then calls setupBtnVisibility
 * or hides and shows the layer to bring it up to date.
 */
#include "scenes/DogInfoLayer.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/nodes/Sprite.h"
#include "engine/scenefile/SceneLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "progression/DogData.h"
#include "progression/DogManager.h"
#include "progression/GameManager.h"
#include "progression/MasteryData.h"
#include "progression/MasteryManager.h"
#include "progression/SuitData.h"
#include "progression/SuitManager.h"
#include "progression/UserGameData.h"
#include "services/Analytics.h"

namespace {

// A text that is absent from the panel is skipped, so a scene file may leave out a field.
void setChildText(eng::Node* panel, const char* name, const std::string& text) {
    if (auto* widget = eng::ui::findWidget<eng::ui::Text>(panel, name)) widget->setString(text);
}

}  // namespace

DogInfoLayer* DogInfoLayer::create() {
    return eng::createNode<DogInfoLayer>();
}

bool DogInfoLayer::init() {
    if (!initWithSceneFile(kSceneFile)) return false;
    Analytics::instance()->logScreen(Analytics::Screen::DogInfo);
    mTotalCoinText = findWidget<eng::ui::Text>("totalCoinText");
    mActivePanel = findWidget<eng::Node>("activePanel");
    mPassivePanel = findWidget<eng::Node>("passivePanel");
    // All three state buttons are looked up inside the passive panel, not from the root, so they
    // have to stay under it in the scene file.
    mUnlockBtn = eng::ui::findWidget<eng::ui::Button>(mPassivePanel, "unlockBtn");
    mSelectBtn = eng::ui::findWidget<eng::ui::Button>(mPassivePanel, "selectBtn");
    mInUseBtn = eng::ui::findWidget<eng::ui::Button>(mPassivePanel, "InUseBtn");
    // The callback is read at the tap, not at binding, so the owner can set it after init. Until
    // then a tap does nothing.
    bindButton(mUnlockBtn, [this] {
        if (mPurchaseCallback) mPurchaseCallback();
    });
    bindButton(mSelectBtn, [this] {
        if (mSelectCallback) mSelectCallback();
    });
    mCancelBtn = bindButton("cancelBtn", [this] { onBackKey(); });
    return true;
}

void DogInfoLayer::onEnter() {
    ScreenLayer::onEnter();
    updateStar();
}

// Shared by the back key and the cancel button. With a cancel callback the layer does not close
// itself: the callback has to do it, as the one set in DogSelectItemView::onViewClicked does after
// bringing the list back.
void DogInfoLayer::onBackKey() {
    if (mCancelCallback) {
        mCancelCallback();
    } else {
        close();
    }
}

void DogInfoLayer::setDog(int dogID) {
    mDogID = dogID;
    DogData* dog = DogManager::instance()->getDogData(dogID);
    if (!dog) return;
    mSuitID = dog->getSuitID();
    mSuitLevel = dog->getSuitLevel();
    mMasteryMap = dog->getMasteryMap();
    setDogLook(dog->getName(), dog->getAnimeID());
    setActive(mSuitID, mSuitLevel);
    // std::map is ordered by key, so the mastery shown is the one with the lowest id. A dog
    // without masteries leaves the passive texts as they are.
    if (!mMasteryMap.empty()) setPassive(mMasteryMap.begin()->first, mMasteryMap.begin()->second);
    setPrice(dog->getPrice());
    setupBtnVisibility();
}

void DogInfoLayer::setDogLook(const std::string& name, int animeID) {
    if (auto* text = view().findOptional<eng::ui::Text>("dogNameText")) text->setString(name);
    char picture[48];
    std::snprintf(picture, sizeof picture, "dog/dselect_dog%d_unlock.png", animeID);
    eng::setNodePicture(view().findOptional<eng::Node>("dogSprite"), picture);
}

// An unknown suit id leaves the panel untouched. The icon's file name takes the id in two digits:
// suit 3 uses "guiImage/suit_skill_03.png".
void DogInfoLayer::setActive(int suitID, int level) {
    SuitData* suit = GameManager::instance()->getSuitManager()->getSuitData(suitID);
    if (!suit || !mActivePanel) return;
    setChildText(mActivePanel, "skillName", suit->getName());
    setChildText(mActivePanel, "skillInfo", suit->getDisplayInfo(level));
    char picture[48];
    std::snprintf(picture, sizeof picture, "guiImage/suit_skill_%02d.png", suitID);
    eng::setNodePicture(eng::ui::findWidget<eng::Node>(mActivePanel, "skillIcon"), picture);
    setLevelBar(mActivePanel, level);
}

void DogInfoLayer::setPassive(int masteryID, int level) {
    MasteryData* mastery = GameManager::instance()->getMasteryManager()->getMasteryData(masteryID);
    if (!mastery || !mPassivePanel) return;
    setChildText(mPassivePanel, "skillName", mastery->getName());
    setChildText(mPassivePanel, "skillInfo", mastery->getDisplayInfo(level));
    char picture[48];
    std::snprintf(picture, sizeof picture, "masteries_%02d.png", masteryID);
    eng::setNodePicture(eng::ui::findWidget<eng::Node>(mPassivePanel, "skillIcon"), picture);
    setLevelBar(mPassivePanel, level);
}

void DogInfoLayer::setLevelBar(eng::Node* panel, int level) {
    // A direct child is preferred; the wider lookup is the fallback when the bar is not directly
    // under the panel.
    eng::Node* levels = panel ? panel->getChildByName("levelPanel") : nullptr;
    if (!levels) levels = eng::ui::findWidget<eng::Node>(panel, "levelPanel");
    if (!levels) {
        ENG_LOGW("cannot get levelPanel!");
        return;
    }
    // From the second child on, each pair of sprites is one level step.
    const auto& children = levels->getChildren();
    int shown = 0;
    // Level 0 or below still lights one step.
    const int wanted = std::max(level, 1);
    // Child 0 is not part of a step. Level 3 lights the pairs (1,2), (3,4) and (5,6); with fewer
    // pairs than levels the loop ends at the last full pair, since i + 1 has to be a valid index.
    // A pair that is not two sprites is passed over without counting as a step.
    for (size_t i = 1; i + 1 < children.size() && shown < wanted; i += 2) {
        auto* first = dynamic_cast<eng::Sprite*>(children.at(i));
        auto* second = dynamic_cast<eng::Sprite*>(children.at(i + 1));
        if (!first || !second) continue;
        first->setVisible(true);
        second->setVisible(true);
        ++shown;
    }
}

void DogInfoLayer::setPrice(int price) {
    if (!mUnlockBtn) return;
    char text[16];
    std::snprintf(text, sizeof text, "%d", price);
    // The price is a text named "cost" inside the unlock button, so it shows and hides together
    // with that button.
    setChildText(mUnlockBtn, "cost", text);
}

void DogInfoLayer::setupBtnVisibility() {
    DogManager* dogs = DogManager::instance();
    const bool locked = dogs->isLocked(mDogID);
    // Testing the lock first makes the three states exclusive: a locked dog shows only the price,
    // an unlocked one shows either in-use or select, even if the manager reports a locked dog as
    // selected.
    const bool selected = !locked && dogs->getSelectedDogID() == mDogID;
    if (mUnlockBtn) mUnlockBtn->setVisible(locked);
    if (mSelectBtn) mSelectBtn->setVisible(!locked && !selected);
    if (mInUseBtn) mInUseBtn->setVisible(selected);
}

// The total is a snapshot taken on entering the scene and on being shown again; it does not follow
// later changes by itself.
void DogInfoLayer::updateStar() {
    if (!mTotalCoinText) return;
    char text[16];
    std::snprintf(text, sizeof text, "%d", GameManager::instance()->getUserData()->getTotalCoin());
    mTotalCoinText->setString(text);
}

void DogInfoLayer::setVisible(bool visible) {
    // Read before the base call, which changes it. Only the step from hidden to shown refreshes,
    // so a repeated setVisible(true) costs nothing more. After a purchase from this layer, this is
    // where the price button gives way to select and the new star total appears.
    const bool wasVisible = isVisible();
    ScreenLayer::setVisible(visible);
    if (visible && !wasVisible) {
        setupBtnVisibility();
        updateStar();
    }
}
