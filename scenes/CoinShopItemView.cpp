/*
 * Turns a store product into a shop row. setProduct drives the rest: it keeps the product's name
 * as the key, picks the icon by that key, shows the tag, chooses the star or the special panel by
 * the display name, and wires the price button, which hands the key to the callback. setOwner has
 * to come before setProduct, because the click is bound there and the owner decides how.
 */
#include "scenes/CoinShopItemView.h"

#include "engine/core/Log.h"
#include "engine/scenefile/SceneLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "services/GameProduct.h"
#include "ui/ScreenLayer.h"

CoinShopItemView* CoinShopItemView::create() {
    return eng::createNode<CoinShopItemView>();
}

bool CoinShopItemView::init() {
    if (!eng::ui::Layout::init()) return false;
    if (!mView.load(kSceneFile)) return false;
    addChild(mView.root());
    setContentSize(mView.root()->getContentSize());
    setTouchEnabled(false);
    mIcon = mView.find<eng::Node>("icon");
    mPurchaseBtn = mView.find<eng::ui::Button>("purchaseBtn");
    mTagImage = mView.find<eng::Node>("alertImage");
    mTagText = eng::ui::findWidget<eng::ui::Text>(mTagImage, "alertText");
    mInfoSpecial = mView.find<eng::Node>("infoSpecial");
    mInfo = mView.find<eng::Node>("info");
    mBlueActionInfo = mView.find<eng::Node>("blueActionInfo");
    return true;
}

void CoinShopItemView::setOwner(ScreenLayer* owner) {
    mOwner = owner;
}

std::string CoinShopItemView::starAmount(const std::string& displayName) {
    // For "stars300  Handful of Stars" this gives "300 ", with one of the two spaces. The size
    // check keeps substr from throwing on a shorter name.
    return displayName.size() > 5 ? displayName.substr(5, 4) : std::string();
}

std::string CoinShopItemView::packTitle(const std::string& displayName) {
    return displayName.size() > 10 ? displayName.substr(10) : std::string();
}

void CoinShopItemView::setProduct(GameProduct* product) {
    if (!product) {
        ENG_LOGW("CoinShopItemView:setProduct: product is nullptr!");
        return;
    }
    mItemKey = product->getName();
    setItemViewIcon();
    setDisplayTag(product->getDisplayTag());
    const std::string& name = product->getDisplayName();
    // The test is case-sensitive and matches anywhere in the display name; it decides which of the
    // two info panels is visible.
    const bool stars = name.find("star") != std::string::npos;
    if (mInfo) mInfo->setVisible(stars);
    if (mInfoSpecial) mInfoSpecial->setVisible(!stars);
    if (mBlueActionInfo) mBlueActionInfo->setVisible(false);
    if (stars && mInfo) {
        if (auto* content = eng::ui::findWidget<eng::ui::Text>(mInfo, "content"))
            content->setString(starAmount(name));
        if (auto* title = eng::ui::findWidget<eng::ui::Text>(mInfo, "title"))
            title->setString(packTitle(name));
    }
    setupPurchaseButton(product->getDisplayPrice());
}

void CoinShopItemView::setItemViewIcon() {
    struct Icon {
        const char* key;
        const char* picture;
    };
    static const Icon kIcons[] = {
        {"starpack1", "guiImage/ui_shop_item1.png"}, {"starpack2", "guiImage/ui_shop_item2.png"},
        {"starpack3", "guiImage/ui_shop_item3.png"}, {"starpack4", "guiImage/ui_shop_item4.png"},
        {"starpack5", "guiImage/ui_shop_item5.png"}, {"coinByFacebookLike", "ui_shop_fb.png"},
        {"coinByStoreRating", "ui_shop_rate.png"},
    };
    // A key without an entry here leaves the icon as it was.
    for (const Icon& icon : kIcons) {
        if (mItemKey == icon.key) {
            eng::setNodePicture(mIcon, icon.picture);
            return;
        }
    }
}

void CoinShopItemView::setDisplayTag(const std::string& tag) {
    // An empty tag hides the whole tag image, not just its text, so no bare badge stays on the
    // row.
    if (tag.empty()) {
        if (mTagImage) mTagImage->setVisible(false);
        return;
    }
    if (mTagImage) mTagImage->setVisible(true);
    if (mTagText) mTagText->setString(tag);
}

void CoinShopItemView::setupPurchaseButton(const std::string& price) {
    if (!mPurchaseBtn) return;
    mPurchaseBtn->setTitleText(price);
    setPurchaseBtnListener();
}

void CoinShopItemView::setPurchaseBtnListener() {
    if (!mPurchaseBtn) return;
    // The callback is looked up at the click, not now, so setCallback may also come after
    // setProduct.
    auto action = [this] {
        if (mCallback) mCallback(this, mItemKey);
    };
    if (mOwner) {
        mOwner->bindButton(mPurchaseBtn, action);
    } else {
        mPurchaseBtn->addClickEventListener([action](eng::Ref*) { action(); });
    }
}
