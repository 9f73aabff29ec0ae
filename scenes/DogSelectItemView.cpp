/*
 * Shows one dog as a list row and carries out what its buttons ask for. setDog copies the dog's
 * skills and lock state into members, and the update methods draw from those members, so the state
 * has to be refreshed before the drawing. Taps work once setOwner or setDogSelectionScene has
 * bound them; they lead to the select callback, to a purchase, or to a DogInfoLayer. That layer's
 * buy button comes back into handlePurchaseDog, so both ways of buying share the same checks and
 * the same announcement.
 */
#include "scenes/DogSelectItemView.h"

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
#include "scenes/BuyNewDogLayer.h"
#include "scenes/CoinShopSceneLayer.h"
#include "scenes/DogInfoLayer.h"
#include "scenes/DogSelectionSceneLayer.h"
#include "ui/AnimationHelper.h"
#include "ui/CircularMaskNode.h"
#include "ui/RichTextLabel.h"

namespace {

// The pattern must take exactly one int. Results beyond 95 characters are cut off by snprintf.
std::string format(const char* pattern, int value) {
    char text[96];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// Tolerates a null node, so callers need not check each widget the scene file may lack.
void show(eng::Node* node, bool visible) {
    if (node) node->setVisible(visible);
}

}  // namespace

DogSelectItemView* DogSelectItemView::create() {
    return eng::createNode<DogSelectItemView>();
}

bool DogSelectItemView::init() {
    if (!eng::ui::Layout::init()) return false;
    if (!mView.load(kSceneFile)) return false;
    addChild(mView.root());
    // The row takes the size of the loaded scene, so a container that arranges rows by content
    // size gets the real one.
    setContentSize(mView.root()->getContentSize());
    setTouchEnabled(false);
    mBasePanel = widget("basePanel");
    mUnlockedBg = widget("unlockedBg");
    mNormalBg = widget("normalBg");
    mDogSprite = widget("dogSprite");
    mDogIconPanel = widget("dogIconPanel");
    mDogIconSprite = widget("dogIconSprite");
    mDogNameText = mView.find<eng::ui::Text>("dogNameText");
    mLockedInfoPanel = widget("lockedInfoPanel");
    mDogInfoText = mView.find<eng::ui::Text>("dogInfoText");
    mUnlockedInfoPanel = widget("unlockedInfoPanel");
    mSuitPanel = widget("suitPanel");
    mMasteryPanel = widget("masteryPanel");
    mSelectBtn = mView.find<eng::ui::Button>("selectBtn");
    mInUseBtn = mView.find<eng::ui::Button>("InUseBtn");
    mUnlockBtn = mView.find<eng::ui::Button>("unlockBtn");
    mInfoButton = mView.find<eng::ui::Button>("infoButton");
    mNewLabel = widget("newLabel");
    AnimationHelper::setMoveUpEffect(mNewLabel, 0.3f, 5.f, false, 0);

    if (mDogIconPanel) {
        // The unlock progress as a number where the scene file has its placeholder text.
        eng::Node* placeholder = mView.find<eng::Node>("progressText");
        mProgressText = RichTextLabel::create();
        if (mProgressText) {
            mProgressText->setFont("Caviar_Dreams_Bold.ttf", 20.f);
            // Size 20 drawn at half scale gives an effective size of 10.
            mProgressText->setScale(0.5f);
            mProgressText->setAnchorPoint({0.5f, 0.5f});
            if (placeholder) {
                mProgressText->setPosition(placeholder->getPosition());
                placeholder->setVisible(false);
            }
            // The number is at z-order 2 and the ring at 1, so the text stays on top although the
            // ring is added later.
            mDogIconPanel->addChild(mProgressText, 2);
        }
        // The progress ring around the locked icon, over the file's dim ring (its place and size).
        mProgressMask = CircularMaskNode::create();
        eng::Sprite* ring = eng::Sprite::create("guiImage/dselect_countup.png");
        eng::Node* track = mView.find<eng::Node>("progressBg");
        if (mProgressMask && ring) {
            mProgressMask->addChild(ring);
            // The place comes from the dim ring, else from the icon, else from a fixed point. The
            // ring picture is a child of the mask, so moving, scaling or cutting the mask applies
            // to it.
            mProgressMask->setPosition(track            ? track->getPosition()
                                       : mDogIconSprite ? mDogIconSprite->getPosition()
                                                        : eng::Vec2{32.f, 32.f});
            mProgressMask->setScale(track ? track->getScaleX() : 0.6f);
            mProgressMask->updateAngleByPercent(0.f);
            mDogIconPanel->addChild(mProgressMask, 1);
        }
    }
    // A fresh row stays hidden until setDog has found data to fill it with.
    setVisible(false);
    return true;
}

void DogSelectItemView::setOwner(ScreenLayer* owner) {
    // The first owner stays: a second call or a null owner returns here, so the buttons are bound
    // once.
    if (mOwner || !owner) return;
    mOwner = owner;
    owner->bindButton(mBasePanel ? dynamic_cast<eng::ui::Widget*>(mBasePanel) : nullptr,
                      [this] { onViewClicked(); });
    owner->bindButton(mInfoButton, [this] { onViewClicked(); });
    owner->bindButton(mSelectBtn, [this] {
        if (mSelectCallback) mSelectCallback(mDogID);
    });
    // Buying from the row asks for the list to return after the announcement, and there is no info
    // layer to restore.
    owner->bindButton(mUnlockBtn, [this] { handlePurchaseDog(true, nullptr); });
}

void DogSelectItemView::setDogSelectionScene(DogSelectionSceneLayer* scene) {
    // Purchase announcements and the info layer need this pointer; with setOwner alone the row can
    // still be selected, but a tap on it opens nothing.
    mDogSelectionScene = scene;
    setOwner(scene);
}

void DogSelectItemView::setDog(int dogID) {
    mDogID = dogID;
    DogData* dog = DogManager::instance()->getDogData(dogID);
    if (!dog) return;
    mSuitID = dog->getSuitID();
    mSuitLevel = dog->getSuitLevel();
    mMasteryMap = dog->getMasteryMap();
    // The order matters: updateDogGUI reads the flags and progress that updateUnlockStatus stores.
    // An unknown id has already returned above, so it does not make the row visible.
    updateUnlockStatus();
    updateDogGUI();
    setupPurchaseBtn();
    setVisible(true);
}

void DogSelectItemView::setDogForSuggestion(int dogID) {
    // setDog comes first because it sets both flags from DogManager and would undo the overrides
    // below. The second updateDogGUI then redraws a dog that may still be locked with its owned
    // look. With these flags the price and in-use buttons are already hidden, so only select, info
    // and the new label are left to switch off.
    setDog(dogID);
    mIsSelected = false;
    mIsUnlocked = true;
    mSuggestionMode = true;
    updateDogGUI();
    show(mSelectBtn, false);
    show(mInfoButton, false);
    show(mNewLabel, false);
    setVisible(true);
}

// Takes a snapshot of DogManager's state. The row does not notice a later purchase or selection
// until this runs again, followed by updateDogGUI.
void DogSelectItemView::updateUnlockStatus() {
    DogManager* dogs = DogManager::instance();
    mIsSelected = mDogID == dogs->getSelectedDogID();
    mIsUnlocked = dogs->getUnlockStatus(mDogID) == DogManager::DogUnlocked;
    dogs->getUnlockProgress(mDogID, mUnlockValue, mUnlockTarget);
}

void DogSelectItemView::updateDogGUI() {
    DogData* dog = DogManager::instance()->getDogData(mDogID);
    if (!dog) {
        ENG_LOGW("updateDogGUI: dogData is null. id=%d", mDogID);
        return;
    }
    updateGUIVisibility();
    updateUnlockProgress();
    // The name has to be set before the info button is placed below, since the button's position
    // comes from the width of the new text.
    setDogName(dog->getName());
    char picture[64];
    std::snprintf(picture, sizeof picture, "dog/dselect_dog%d_unlock.png", dog->getAnimeID());
    eng::setNodePicture(mDogSprite, picture);
    std::snprintf(picture, sizeof picture, "dog/dselect_dog%d.png", dog->getAnimeID());
    eng::setNodePicture(mDogIconSprite, picture);
    if (mInfoButton && mDogNameText) {
        const float nameWidth = mDogNameText->getContentSize().width * mDogNameText->getScaleX();
        // The name is anchored at its left edge in the scene file; the button keeps a gap from it
        // and stays clear of the buttons at the row's right.
        const float left = mDogNameText->getPositionX() - mDogNameText->getAnchorPoint().x * nameWidth;
        const float radius = 0.5f * mInfoButton->getContentSize().width * mInfoButton->getScaleX();
        // With the name's left edge at 60, a width of 80 and a button radius of 10, the centre
        // goes to 60 + 80 + 6 + 10 = 156. A name 150 wide would give 226 and is held at 206.
        mInfoButton->setPositionX(std::min(left + nameWidth + kInfoButtonGap + radius, kInfoButtonMaxX));
    }
    setDogInfo(dog);
}

// Locked and unlocked widgets are two opposite sets, so each call switches both and a reused row
// keeps nothing from its former dog.
void DogSelectItemView::updateGUIVisibility() {
    const bool locked = !mIsUnlocked;
    show(mInUseBtn, mIsSelected && !locked);
    show(mSelectBtn, !mIsSelected && !locked);
    show(mUnlockBtn, locked);
    show(mUnlockedBg, !locked);
    show(mDogSprite, !locked);
    show(mUnlockedInfoPanel, !locked);
    show(mNormalBg, locked);
    show(mDogIconPanel, locked);
    show(mLockedInfoPanel, locked);
    show(mNewLabel, DogManager::instance()->isNewDog(mDogID));
    const float h = mUnlockedInfoPanel ? mUnlockedInfoPanel->getContentSize().height : 0.f;
    // Suit id 0 means the dog has no suit.
    const bool hasSuit = mSuitID != 0;
    const bool hasMastery = !mMasteryMap.empty();
    if (hasSuit) {
        show(mSuitPanel, true);
        if (mSuitPanel) mSuitPanel->setPosition({0.f, h});
        show(mMasteryPanel, hasMastery);
        // The suit line sits at the panel's full height and the mastery line at half: 40 and 20
        // for a panel 40 high. Without a suit the mastery moves up to the top place, so no gap
        // remains.
        if (mMasteryPanel) mMasteryPanel->setPosition({0.f, h / 2});
        show(mInfoButton, true);
    } else if (hasMastery) {
        show(mSuitPanel, false);
        show(mMasteryPanel, true);
        if (mMasteryPanel) mMasteryPanel->setPosition({0.f, h});
        show(mInfoButton, true);
    } else {
        show(mSuitPanel, false);
        show(mMasteryPanel, false);
        // No suit and no mastery means nothing to explain; onViewClicked refuses to open the info
        // layer under the same condition.
        show(mInfoButton, false);
    }
}

void DogSelectItemView::updateUnlockProgress() {
    if (mIsUnlocked) return;
    // Capped so that progress past the goal reads as complete: 12 of 10 shows "10/10" and a full
    // ring.
    const int value = std::min(mUnlockValue, mUnlockTarget);
    if (mProgressText) {
        // The label collects pieces, so the old ones are removed first; otherwise each update
        // would append another number.
        mProgressText->removeAllElements();
        mProgressText->add(format("%d", value), eng::Color4B{49, 216, 212, 255});
        mProgressText->add(format("/%d", mUnlockTarget));
    }
    // The float factor comes first, so the division is not an integer one: 3 of 8 gives 37.5. A
    // target below 1 gives an empty ring instead of a division by zero.
    if (mProgressMask)
        mProgressMask->updateAngleByPercent(mUnlockTarget < 1 ? 0.f : 100.f * value / mUnlockTarget);
}

// Two digits: level 3 gives "guiImage/ui_dog_abilitylevel03.png".
std::string DogSelectItemView::getLevelIcon(int level) {
    return format("guiImage/ui_dog_abilitylevel%02d.png", level);
}

void DogSelectItemView::setDogName(const std::string& text) {
    if (mDogNameText) mDogNameText->setString(text);
}

void DogSelectItemView::setDogInfo(DogData* dog) {
    if (!dog) return;
    auto setText = [this](const char* name, const std::string& text) {
        if (auto* widget = mView.find<eng::ui::Text>(name)) widget->setString(text);
    };
    auto setPicture = [this](const char* name, const std::string& picture) {
        eng::setNodePicture(mView.find<eng::Node>(name), picture);
    };
    // A locked dog shows only how to unlock it; the suit and mastery lines are in a hidden panel
    // and are left unfilled.
    if (!mIsUnlocked) {
        if (mDogInfoText) mDogInfoText->setString(DogManager::instance()->getUnlockMessage(dog));
        return;
    }
    GameManager* game = GameManager::instance();
    if (mSuitID != 0) {
        SuitData* suit = game->getSuitManager()->getSuitData(mSuitID);
        if (suit) {
            setText("suitName", suit->getName());
            setPicture("suitIcon", "guiImage/" + suit->getItemIcon());
            setPicture("suitLevelIcon", getLevelIcon(mSuitLevel));
        } else {
            ENG_LOGW("Suit is null for suitID=%d dog=%d", mSuitID, mDogID);
        }
    }
    if (!mMasteryMap.empty()) {
        // Only the entry with the lowest id is shown, the same one DogInfoLayer::setDog picks, so
        // row and details agree.
        const auto& [masteryID, level] = *mMasteryMap.begin();
        MasteryData* mastery = game->getMasteryManager()->getMasteryData(masteryID);
        if (mastery) {
            setText("masteryName", mastery->getName());
            setPicture("masteryIcon", "guiImage/" + mastery->getItemIcon());
            setPicture("masteryLevelIcon", getLevelIcon(level));
        } else {
            ENG_LOGW("Mastery is null for masteryID=%d dog=%d", masteryID, mDogID);
        }
    }
}

void DogSelectItemView::setupPurchaseBtn() {
    DogData* dog = DogManager::instance()->getDogData(mDogID);
    if (!dog || !mUnlockBtn) return;
    if (auto* cost = eng::ui::findWidget<eng::ui::Text>(mUnlockBtn, "cost"))
        cost->setString(format("%d", dog->getPrice()));
}

// Returns true only once the dog has been bought. The row itself is not redrawn here; the screen
// learns of the purchase through onDogBought.
bool DogSelectItemView::handlePurchaseDog(bool showListAfter, DogInfoLayer* infoLayer) {
    DogManager* dogs = DogManager::instance();
    DogData* dog = dogs->getDogData(mDogID);
    // A dog already owned is not bought again (a second tap that came through another button).
    if (!dog || !dogs->isLocked(mDogID)) return false;
    const int price = dog->getPrice();
    UserGameData* user = GameManager::instance()->getUserData();
    if (user->getTotalCoin() < price) {
        // The shop is told just the shortfall: a price of 500 with 420 stars passes 80.
        CoinShopSceneLayer::pushForMissingStars(price - user->getTotalCoin());
        return false;
    }
    // Nothing on screen has changed before this point, so a refused purchase leaves the list and
    // the info layer as they were.
    if (!dogs->buyWithStars(mDogID)) return false;
    if (DogSelectionSceneLayer* screen = mDogSelectionScene) {
        screen->hideView();
        BuyNewDogLayer* announcement = BuyNewDogLayer::create();
        if (announcement) {
            announcement->setDog(mDogID);
            // The announcement's callback runs later, so it holds a reference that keeps the info
            // layer alive until then. It is empty when the purchase came from the row, hence the
            // check inside the callback.
            eng::RefPtr<DogInfoLayer> info(infoLayer);
            announcement->setCallback([screen, showListAfter, info] {
                // From the row the list comes back; from the info layer only that layer does, and
                // the list stays hidden until its cancel callback shows it.
                if (showListAfter) screen->showView();
                if (info) info->setVisible(true);
            });
            announcement->showAsDialog(screen);
        }
        screen->onDogBought(mDogID);
    }
    return true;
}

void DogSelectItemView::onViewClicked() {
    if (mSuggestionMode) return;
    ENG_LOGD("onsViewClicked");
    DogSelectionSceneLayer* screen = mDogSelectionScene;
    if (!screen) {
        ENG_LOGW("No dog selection scene found!");
        return;
    }
    if (mSuitID == 0 && mMasteryMap.empty()) return;
    DogInfoLayer* info = DogInfoLayer::create();
    if (!info) return;
    screen->hideView();
    info->setDog(mDogID);
    eng::ui::Layout* self = this;
    // The info layer's callbacks use this row, so they hold a reference to it and it survives even
    // if the list drops it meanwhile. The info pointer is captured plain because the layer itself
    // stores these callbacks: a counted reference would make it keep itself alive.
    eng::RefPtr<eng::ui::Layout> keep(self);
    info->setCancelCallBack([screen, info] {
        screen->showView();
        info->close();
    });
    info->setPurchaseCallBack([this, keep, info] {
        // Hidden only after a successful purchase, to make way for the announcement, whose
        // callback shows it again. When the stars fall short it stays visible.
        if (handlePurchaseDog(false, info)) info->setVisible(false);
    });
    info->setSelectCallBack([this, keep, info] {
        if (mSelectCallback) mSelectCallback(mDogID);
        // Runs after the select callback, so a selection made there already shows as in-use while
        // the layer stays open.
        info->setupBtnVisibility();
    });
    info->showAsDialog(screen);
}
