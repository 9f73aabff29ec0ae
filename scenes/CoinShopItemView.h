// One star pack of the shop: its icon, the star amount and title (or the special text of a pack
// without stars), a tag and the price button. The button reports the pack's name.
#pragma once

#include <functional>
#include <string>

#include "engine/ui/Layout.h"
#include "ui/SceneView.h"

class GameProduct;
class ScreenLayer;
namespace eng::ui {
class Button;
class Text;
}  // namespace eng::ui

class CoinShopItemView : public eng::ui::Layout {
public:
    static constexpr const char* kSceneFile = "CoinShopItemView.csb";
    using PurchaseCallback = std::function<void(CoinShopItemView* row, const std::string& key)>;

    static CoinShopItemView* create();
    bool init() override;

    // The screen showing the row: its button follows the screen's click rules.
    void setOwner(ScreenLayer* owner);
    void setProduct(GameProduct* product);
    void setItemViewIcon();
    void setDisplayTag(const std::string& tag);
    void setupPurchaseButton(const std::string& price);
    void setPurchaseBtnListener();
    const std::string& getItemKey() const { return mItemKey; }
    eng::ui::Button* getPurchaseButton() const { return mPurchaseBtn; }
    void setCallback(PurchaseCallback cb) { mCallback = std::move(cb); }
    SceneView& view() { return mView; }

    // The star amount and the title of a star pack's display name ("stars300  Handful of Stars":
    // 4 characters from index 5, then everything from index 10); empty parts when it is shorter.
    static std::string starAmount(const std::string& displayName);
    static std::string packTitle(const std::string& displayName);

private:
    SceneView mView;
    eng::Node* mIcon = nullptr;
    eng::ui::Button* mPurchaseBtn = nullptr;
    eng::ui::Text* mTagText = nullptr;
    eng::Node* mInfoSpecial = nullptr;
    eng::Node* mInfo = nullptr;
    eng::Node* mBlueActionInfo = nullptr;
    eng::Node* mTagImage = nullptr;
    std::string mItemKey;
    PurchaseCallback mCallback;
    ScreenLayer* mOwner = nullptr;  // the shop (it outlives its rows)
};
