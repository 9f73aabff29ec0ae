// The star shop: the store's packs as rows; a purchase waits behind the progress panel and its
// outcome shows in the alert panel. A full screen pushed from the main screen (createScene, back
// pops it) or a dialog layer over another screen (create, back removes it and runs the close
// callback). The store's callbacks belong to the shop on top; a shop that closes hands them back
// to the one beneath, or clears them, so an answer that comes after the shop closed only changes
// the balance (the purchase service adds the stars before it reports).
#pragma once

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "services/IAPManager.h"
#include "ui/ScreenLayer.h"

class CoinShopItemView;
class GameProduct;
namespace eng {
class LayerColor;
class Scene;
namespace ui {
class Text;
}
}  // namespace eng

class CoinShopSceneLayer : public ScreenLayer {
public:
    static constexpr const char* kSceneFile = "CoinShopScene.csb";
    // Seconds the shop waits for the store's product list before it gives up.
    static constexpr float kStoreTimeout = 8.f;
    static constexpr float kBackgroundSpeed = 100.f;
    // Where "You need N more stars" is centred: x, and the depth below the top edge.
    static constexpr float kMissingStarsX = 206.f;
    static constexpr float kMissingStarsDepth = 62.f;
    static constexpr float kMissingStarsWidth = 196.f;
    // The dark backing under the "not available" message, and how far it reaches past the text.
    static constexpr const char* kErrorBackingName = "errBacking";
    static constexpr float kErrorBackingMargin = 10.f;

    static eng::Scene* createScene();
    static CoinShopSceneLayer* create();
    // Opens the full-screen shop because `missing` more stars are needed, and says so.
    static void pushForMissingStars(int missing);
    // The fading line that says how many stars a purchase lacked.
    void showMissingStars(int missing);
    bool init() override;
    void onEnter() override;
    void update(float dt) override;

    bool getIsDialogMode() const { return mDialogMode; }
    void setIsDialogMode(bool on) { mDialogMode = on; }
    void closeView() { close(); }
    void close() override;

    void updateCoins();
    void showProgress(const std::string& text);
    void hideProgress();
    void showErrorMessage(const std::string& text);
    void showAlert(const std::string& title, const std::string& text, bool starPanel);
    void closeAlert();
    CoinShopItemView* getCoinShopItemByName(const std::string& key) const;
    void addProductItemTable();
    void handleProductListLoaded(IAPStatusCode status, const std::string& message);
    void handlePurchaseResult(GameProduct* product, IAPStatusCode status, const std::string& message);
    void setupCallback();

    const std::vector<eng::RefPtr<CoinShopItemView>>& getItems() const { return mItems; }
    bool isProgressShown() const;
    bool isAlertShown() const;
    bool isErrorShown() const { return mErrorShown; }
    bool isPurchasing() const { return mPurchasing; }

protected:
    ~CoinShopSceneLayer() override;
    void onBackKey() override;

private:
    void setupUI();
    void purchase(const std::string& key);
    // Hands the store's callbacks to the shop now on top, or clears them.
    void releaseCallbacks();

    eng::ui::Text* mTotalCoinText = nullptr;
    eng::ui::Text* mErrorText = nullptr;
    eng::LayerColor* mErrorBacking = nullptr;  // made with the first message, a child of its parent
    eng::Node* mProgressLayer = nullptr;
    eng::Node* mAlertLayer = nullptr;
    std::vector<eng::RefPtr<CoinShopItemView>> mItems;
    bool mDialogMode = true;
    bool mErrorShown = false;
    bool mPurchasing = false;
    // The product list is waited for once, from the start; a purchase is waited for from its tap.
    bool mListWaitOver = false;
    float mWaitingTime = 0.f;
    float mPurchaseWaitingTime = 0.f;
};
