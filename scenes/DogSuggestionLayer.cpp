/*
 * Offers one dog for stars and turns a press on the unlock button into a purchase or a visit to
 * the star shop. setDog fixes the dog and its price, and unlockDog weighs that price against the
 * balance. A purchase replaces the offer's panel with the new-dog announcement, whose callback
 * leads to onUnlockDone. Both ways out, onUnlockDone and closeDialog, report through doCallback
 * before they close, and the owner hears one result at most.
 */
#include "scenes/DogSuggestionLayer.h"

#include <cstdio>

#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "progression/DogData.h"
#include "progression/DogManager.h"
#include "progression/GameManager.h"
#include "progression/UserGameData.h"
#include "scenes/BuyNewDogLayer.h"
#include "scenes/CoinShopSceneLayer.h"
#include "scenes/DogSelectItemView.h"
#include "ui/GameUI.h"

DogSuggestionLayer* DogSuggestionLayer::create() {
    return eng::createNode<DogSuggestionLayer>();
}

bool DogSuggestionLayer::init() {
    if (!initWithSceneFile(kSceneFile)) return false;
    mMainPanel = findWidget<eng::Node>("mainPanel");
    mStarValueNode = findWidget<eng::Node>("starValueNode");
    if (eng::Node* detail = findWidget<eng::Node>("dogDetailNode")) {
        // The scene's node serves as a placeholder: it is hidden, and an item made here takes over
        // its position, scale and parent.
        detail->setVisible(false);
        if (DogSelectItemView* item = DogSelectItemView::create()) {
            mItem = item;
            item->setPosition(detail->getPosition());
            item->setScale(detail->getScale());
            if (detail->getParent()) detail->getParent()->addChild(item);
            // This dog lasts only until setDog at the end of init fills the item again.
            item->setDogForSuggestion(3);
        }
    }
    mUnlockButton = bindButton("unlockButton", [this] { unlockDog(); });
    bindButton("closeButton", [this] { closeDialog(); });
    // Called last because it writes to both the item and the unlock button; the default dog stays
    // until the owner calls setDog.
    setDog(mDogID);
    return true;
}

void DogSuggestionLayer::onEnter() {
    ScreenLayer::onEnter();
    updateStarValue();
}

void DogSuggestionLayer::setDog(int dogID) {
    mDogID = dogID;
    if (mItem) mItem->setDogForSuggestion(dogID);
    DogData* dog = DogManager::instance()->getDogData(dogID);
    // A dog without data gets the fallback price, and unlockDogByStar refuses it whatever the
    // balance is.
    mPrice = dog ? dog->getPrice() : kMissingDogPrice;
    if (mUnlockButton) setPriceText(mPrice);
}

void DogSuggestionLayer::setPriceText(int price) {
    char title[48];
    std::snprintf(title, sizeof title, "%d to unlock", price);
    auto* cost = eng::ui::findWidget<eng::ui::Text>(mUnlockButton, "cost");
    eng::Node* star = eng::ui::findWidget<eng::Node>(mUnlockButton, "costStar");
    // Without a separate cost text the button's own title carries the price, and there is nothing
    // to centre.
    if (!cost) {
        mUnlockButton->setTitleText(title);
        return;
    }
    cost->setString(title);
    if (!star) return;
    // The star and the text centred on the button as one line, a small gap between them.
    const float starWidth = star->getContentSize().width * star->getScaleX();
    const float textWidth = cost->getContentSize().width * cost->getScaleX();
    const float gap = 0.3f * starWidth;
    // Half of the width left over goes on each side. On a button 200 wide with a star of 40 and a
    // text of 88, the gap is 12 and left is 30: the star is centred at 50 and the text runs from
    // 82 to 170.
    const float left = 0.5f * (mUnlockButton->getContentSize().width - starWidth - gap - textWidth);
    star->setPositionX(left + 0.5f * starWidth);
    // Anchored at its left edge, so the x set below is where the text begins.
    cost->setAnchorPoint({0.f, 0.5f});
    cost->setPositionX(left + starWidth + gap);
}

void DogSuggestionLayer::unlockDog() {
    // After a purchase the layer stays alive under the announcement; further presses must not
    // start another one.
    if (mBought) return;
    if (GameManager::instance()->getUserData()->getTotalCoin() < mPrice) {
        showCoinShop();
    } else {
        unlockDogByStar();
    }
}

void DogSuggestionLayer::showCoinShop() {
    ENG_LOGI("redirect to shop");
    CoinShopSceneLayer* shop = CoinShopSceneLayer::create();
    if (!shop) return;
    // Coming back from the shop only refreshes the balance; the dog is bought by another press on
    // unlock.
    shop->setCloseCallback([this] { updateStarValue(); });
    shop->showAsDialog(this);
    // Tells the shop the shortfall: a price of 500 with 320 stars gives 180.
    shop->showMissingStars(mPrice - GameManager::instance()->getUserData()->getTotalCoin());
}

void DogSuggestionLayer::unlockDogByStar() {
    DogManager* dogs = DogManager::instance();
    // Owned already (bought meanwhile elsewhere): nothing is paid twice.
    if (!dogs->getDogData(mDogID) || !dogs->isLocked(mDogID)) return;
    ENG_LOGI("unlockDog by star");
    if (!dogs->buyWithStars(mDogID)) return;
    // Set only once the purchase went through, so a refused one can be tried again.
    mBought = true;
    BuyNewDogLayer* announcement = BuyNewDogLayer::create();
    if (announcement) {
        announcement->setDog(mDogID);
        announcement->setCallback([this] { onUnlockDone(); });
        announcement->showAsDialog(this);
        mBuyLayer = announcement;
    }
    if (mMainPanel) mMainPanel->setVisible(false);
    if (mStarValueNode) mStarValueNode->setVisible(false);
    // Without an announcement nothing would call back later, so the offer is finished at once.
    if (!announcement) onUnlockDone();
}

void DogSuggestionLayer::updateStarValue() {
    GameUI::updateStarValue(mStarValueNode);
}

void DogSuggestionLayer::onUnlockDone() {
    mBuyLayer = nullptr;
    doCallback(true);
    close();
}

void DogSuggestionLayer::doCallback(bool bought) {
    if (!mResultCallback) return;
    // Moved out before the call, so a second doCallback finds nothing to report, and the function
    // being run stays valid even if it sets a new callback. A moved-from std::function has no
    // guaranteed state, hence the explicit null.
    std::function<void(bool)> callback = std::move(mResultCallback);
    mResultCallback = nullptr;
    callback(bought);
}

void DogSuggestionLayer::closeDialog() {
    doCallback(false);
    close();
}
