// After a run, the offer of one dog for stars: the dog's row, its price on the unlock button and
// the star balance. Too few stars open the star shop over it; a purchase shows the new-dog
// announcement and then reports true; closing (or the back key) reports false.
//
//   auto* offer = DogSuggestionLayer::create();
//   offer->setDog(DogManager::instance()->getSuggestedDogID());
//   offer->setCallback([this](bool bought) { showGameOverDialog(); });
//   offer->showAsDialog(gameScreen);
#pragma once

#include <functional>

#include "engine/core/Ref.h"
#include "ui/ScreenLayer.h"

class BuyNewDogLayer;
class DogSelectItemView;

class DogSuggestionLayer : public ScreenLayer {
public:
    static constexpr const char* kSceneFile = "DogSuggestionLayer.csb";
    // The price of a suggested dog that the catalogue does not have.
    static constexpr int kMissingDogPrice = 99999;

    static DogSuggestionLayer* create();
    bool init() override;
    void onEnter() override;

    void setDog(int dogID);
    int getDogID() const { return mDogID; }
    int getPrice() const { return mPrice; }
    void setCallback(std::function<void(bool bought)> cb) { mResultCallback = std::move(cb); }

    void unlockDog();
    void unlockDogByStar();
    void showCoinShop();
    void updateStarValue();
    void onUnlockDone();
    void doCallback(bool bought);
    void closeDialog();

protected:
    void onBackKey() override { closeDialog(); }

private:
    // The unlock button's price: the star icon and "N to unlock" centred together.
    void setPriceText(int price);
    eng::Node* mMainPanel = nullptr;
    eng::RefPtr<DogSelectItemView> mItem;
    eng::ui::Button* mUnlockButton = nullptr;
    int mDogID = 1;
    int mPrice = 0;
    BuyNewDogLayer* mBuyLayer = nullptr;  // the open announcement (a child of this layer)
    eng::Node* mStarValueNode = nullptr;
    std::function<void(bool)> mResultCallback;
    bool mBought = false;
};
