/*
 * Lists the store's packs, sends a tapped pack to the store and turns the answer into an alert and
 * a fresh balance. Opening a shop registers its two store callbacks, then builds the rows at once
 * if the store is ready, or asks for the list and builds them when it arrives. From a tap to its
 * answer mPurchasing blocks further purchases, while update counts the seconds and gives up after
 * kStoreTimeout. Shops open at the same time share the one pair of callbacks through the openShops
 * list, whose last entry holds them.
 */
#include "scenes/CoinShopSceneLayer.h"

#include <algorithm>
#include <cstdio>

#include "app/GameSound.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/nodes/LayerColor.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "progression/GameManager.h"
#include "progression/UserGameData.h"
#include "scenes/CoinShopItemView.h"
#include "services/Analytics.h"
#include "services/GameProduct.h"
#include "ui/SpaceParallaxLayer.h"
#include "ui/ViewHelper.h"

namespace {

// The open shops, the last one on top: it holds the store's callbacks.
std::vector<CoinShopSceneLayer*>& openShops() {
    // These are plain pointers, so a shop must leave the list before it is destroyed; the
    // destructor sees to it through releaseCallbacks.
    static std::vector<CoinShopSceneLayer*> shops;
    return shops;
}

IAPManager* store() {
    return GameManager::instance()->getIAPManager();
}

constexpr float kRowGap = 8.f;

}  // namespace

eng::Scene* CoinShopSceneLayer::createScene() {
    CoinShopSceneLayer* layer = create();
    if (layer) layer->setIsDialogMode(false);
    return wrapInScene(layer);
}

CoinShopSceneLayer* CoinShopSceneLayer::create() {
    return eng::createNode<CoinShopSceneLayer>();
}

void CoinShopSceneLayer::pushForMissingStars(int missing) {
    CoinShopSceneLayer* shop = create();
    if (!shop) return;
    shop->setIsDialogMode(false);
    shop->pushAsScreen();
    shop->showMissingStars(missing);
}

void CoinShopSceneLayer::showMissingStars(int missing) {
    char text[64];
    std::snprintf(text, sizeof text, "You need %d more stars", missing);
    // On the header's second row, right of the balance: over the first row it would hide its price.
    const float top = eng::Director::instance().getVisibleSize().height;
    // The depth is measured down from the top edge: with a visible height of 480 the line is
    // centred at y 418.
    ViewHelper::showFadeAlert(this, text, eng::Vec2{kMissingStarsX, top - kMissingStarsDepth}, 13.f,
                              eng::Color3B{49, 216, 212}, kMissingStarsWidth);
}

CoinShopSceneLayer::~CoinShopSceneLayer() {
    // Covers a shop destroyed without close(). After close() the shop is no longer listed, so this
    // second call changes nothing.
    releaseCallbacks();
}

bool CoinShopSceneLayer::init() {
    mDialogMode = true;
    if (!initWithSceneFile(kSceneFile)) return false;
    SpaceParallaxLayer::addDrifting(this, kBackgroundSpeed);
    setupUI();
    // Runs the wait for the list even when the rows are already there; update then finds the store
    // ready at the timeout and shows no error.
    scheduleUpdate();
    mErrorShown = false;
    mListWaitOver = false;
    mWaitingTime = 0.f;
    return true;
}

void CoinShopSceneLayer::onEnter() {
    ScreenLayer::onEnter();
    Analytics::instance()->logScreen(Analytics::Screen::CoinShop);
}

void CoinShopSceneLayer::setupUI() {
    mTotalCoinText = findWidget<eng::ui::Text>("totalCoinText");
    updateCoins();
    bindButton("backBtn", [this] { closeView(); });
    mProgressLayer = findWidget<eng::Node>("ProgressLayer");
    mErrorText = findWidget<eng::ui::Text>("err_msg");
    mAlertLayer = findWidget<eng::Node>("AlertLayer");
    if (mAlertLayer) {
        mAlertLayer->setVisible(false);
        bindButton(eng::ui::findWidget<eng::ui::Button>(mAlertLayer, "confirmBtn"), [this] { closeAlert(); });
    }
    if (mErrorText) mErrorText->setVisible(false);
    // Registered before the list is requested, so that an answer given during updateProductInfo
    // already finds its handler.
    setupCallback();
    IAPManager* iap = store();
    // Without a store neither branch runs, and update reports the shop as unavailable once the
    // timeout has passed.
    if (iap && iap->isReady()) {
        hideProgress();
        addProductItemTable();
    } else if (iap) {
        iap->updateProductInfo();
    }
}

void CoinShopSceneLayer::setupCallback() {
    IAPManager* iap = store();
    if (!iap) return;
    auto& shops = openShops();
    // Taken out before it is added, so a shop that registers again, as the one beneath does when
    // the top one closes, is listed once and ends up last.
    shops.erase(std::remove(shops.begin(), shops.end(), this), shops.end());
    shops.push_back(this);
    iap->setUpdateProductCallback([this](IAPStatusCode status, const std::string& message) {
        handleProductListLoaded(status, message);
    });
    iap->setPurchaseCallback([this](GameProduct* product, IAPStatusCode status, const std::string& message) {
        handlePurchaseResult(product, status, message);
    });
}

void CoinShopSceneLayer::releaseCallbacks() {
    auto& shops = openShops();
    // Read before the erase, because afterwards the last entry is another shop. With A below B,
    // closing B makes A register its callbacks again; removing A first only shortens the list,
    // since the callbacks belong to B.
    const bool onTop = !shops.empty() && shops.back() == this;
    shops.erase(std::remove(shops.begin(), shops.end(), this), shops.end());
    if (!onTop) return;
    if (!shops.empty()) {
        shops.back()->setupCallback();
    } else if (IAPManager* iap = store()) {
        iap->setUpdateProductCallback(nullptr);
        iap->setPurchaseCallback(nullptr);
    }
}

void CoinShopSceneLayer::close() {
    if (isClosing()) return;
    unscheduleUpdate();
    // The callbacks go before the base class closes the screen, so a late answer no longer reaches
    // this shop.
    releaseCallbacks();
    ScreenLayer::close();
}

void CoinShopSceneLayer::onBackKey() {
    // The back key first takes the outcome alert away, then leaves the shop.
    if (isAlertShown()) {
        closeAlert();
        return;
    }
    closeView();
}

void CoinShopSceneLayer::update(float dt) {
    if (!mListWaitOver) {
        mWaitingTime += dt;
        // The sum has to exceed the limit: at 0.5 seconds a frame, 16 frames make exactly 8 and
        // the 17th ends the wait.
        if (mWaitingTime > kStoreTimeout) {
            IAPManager* iap = store();
            if (!iap || !iap->isReady()) {
                hideProgress();
                showErrorMessage(IAPManager::kUnavailableMessage);
            }
            mWaitingTime = 0.f;
            mListWaitOver = true;
        }
    }
    if (mPurchasing) {
        // A store that never answers a purchase must not keep the player waiting: the shop gives up
        // after as long as it waits for the list. A late answer is still shown (the store has
        // already added the stars by then).
        mPurchaseWaitingTime += dt;
        if (mPurchaseWaitingTime > kStoreTimeout) {
            // Clearing the flag also lets the player tap a pack again after the alert.
            mPurchasing = false;
            hideProgress();
            showAlert("Fail to purchase", IAPManager::kUnavailableMessage, false);
        }
    }
    // Updates stop only when neither wait is running, so a purchase begun during the list wait
    // keeps its own clock.
    if (mListWaitOver && !mPurchasing) unscheduleUpdate();
}

void CoinShopSceneLayer::updateCoins() {
    if (!mTotalCoinText) return;
    char text[24];
    std::snprintf(text, sizeof text, "%d", GameManager::instance()->getUserData()->getTotalCoin());
    mTotalCoinText->setString(text);
}

void CoinShopSceneLayer::showProgress(const std::string& text) {
    if (!mProgressLayer) return;
    mProgressLayer->setPositionX(0.f);
    mProgressLayer->setVisible(true);
    if (auto* message = eng::ui::findWidget<eng::ui::Text>(mProgressLayer, "message"))
        message->setString(text);
}

void CoinShopSceneLayer::hideProgress() {
    if (mProgressLayer) mProgressLayer->setVisible(false);
}

bool CoinShopSceneLayer::isProgressShown() const {
    return mProgressLayer && mProgressLayer->isVisible();
}

void CoinShopSceneLayer::showErrorMessage(const std::string& text) {
    if (!mErrorText) return;
    // Besides reporting the state, this flag keeps a list that arrives later from adding rows
    // under the message.
    mErrorShown = true;
    mErrorText->setString(text);
    mErrorText->setVisible(true);
    // On a dark backing as large as the text plus a margin, like the game's notices: bare on the
    // starfield, the drifting sparkles pass behind the letters.
    eng::Node* parent = mErrorText->getParent();
    if (!parent) return;
    if (!mErrorBacking) {
        mErrorBacking =
            eng::LayerColor::create(eng::Color4B(ViewHelper::kFadeBacking, ViewHelper::kFadeBackingOpacity));
        if (!mErrorBacking) return;
        mErrorBacking->setName(kErrorBackingName);
        // One step below the text in drawing order, so the backing is drawn behind the letters.
        parent->addChild(mErrorBacking, mErrorText->getLocalZOrder() - 1);
    }
    // Measured again for each message, as the text's size changes. A box of 200 by 20 at (60, 100)
    // gets a backing of 220 by 40 at (50, 90).
    const eng::Rect box = mErrorText->getBoundingBox();
    const float margin = kErrorBackingMargin;
    mErrorBacking->setPosition(box.origin.x - margin, box.origin.y - margin);
    mErrorBacking->setContentSize(eng::Size(box.size.width + 2.f * margin, box.size.height + 2.f * margin));
    mErrorBacking->setVisible(true);
}

void CoinShopSceneLayer::showAlert(const std::string& title, const std::string& text, bool starPanel) {
    if (!mAlertLayer) return;
    mAlertLayer->setPositionX(0.f);
    if (auto* titleText = eng::ui::findWidget<eng::ui::Text>(mAlertLayer, "title"))
        titleText->setString(title);
    eng::Node* stars = eng::ui::findWidget<eng::Node>(mAlertLayer, "buyStarPanel");
    auto* info = eng::ui::findWidget<eng::ui::Text>(mAlertLayer, "info");
    // Just one of the two is shown: the star panel takes the text as an amount, the info line
    // takes it as a sentence.
    if (stars) stars->setVisible(starPanel);
    if (info) info->setVisible(!starPanel);
    if (starPanel) {
        if (auto* amount = eng::ui::findWidget<eng::ui::Text>(stars, "amount")) amount->setString(text);
    } else if (info) {
        info->setString(text);
    }
    mAlertLayer->setVisible(true);
}

void CoinShopSceneLayer::closeAlert() {
    if (mAlertLayer) mAlertLayer->setVisible(false);
}

bool CoinShopSceneLayer::isAlertShown() const {
    return mAlertLayer && mAlertLayer->isVisible();
}

CoinShopItemView* CoinShopSceneLayer::getCoinShopItemByName(const std::string& key) const {
    for (const auto& item : mItems) {
        if (item->getItemKey() == key) return item.get();
    }
    return nullptr;
}

void CoinShopSceneLayer::handleProductListLoaded(IAPStatusCode status, const std::string& message) {
    hideProgress();
    if (status == IAPStatusUnavailable) {
        showErrorMessage(message);
    } else if (status != IAPStatusSuccess) {
        ENG_LOGW("unknown status: %d", static_cast<int>(status));
    } else if (!mErrorShown) {
        addProductItemTable();
    }
}

void CoinShopSceneLayer::addProductItemTable() {
    auto* list = findWidget<eng::ui::ScrollView>("subPanel");
    IAPManager* iap = store();
    // Rows are built once; a second successful answer must not add the packs again.
    if (!list || !iap || !mItems.empty()) return;
    const eng::RefVector<GameProduct*> products = iap->getProductArray();
    float rowsHeight = 0.f;
    std::vector<CoinShopItemView*> rows;
    for (GameProduct* product : products) {
        if (!product) continue;
        CoinShopItemView* row = CoinShopItemView::create();
        if (!row) continue;
        // The owner is set first because setProduct binds the button, and without an owner it
        // would get a plain listener instead of the screen's own binding.
        row->setOwner(this);
        row->setCallback([this](CoinShopItemView*, const std::string& key) { purchase(key); });
        row->setProduct(product);
        rows.push_back(row);
        mItems.emplace_back(row);
        rowsHeight += row->getContentSize().height + kRowGap;
    }
    // Rows from the top of the inner container down, which grows when they need more room.
    const eng::Size view = list->getContentSize();
    // Three rows of 60 need 3 * 68 = 204. In a view of 180 the container grows to 204 and the rows
    // stand at y 144, 76 and 8; the 8 left at the bottom is the last row's gap.
    list->setInnerContainerSize({view.width, std::max(view.height, rowsHeight)});
    float top = list->getInnerContainerSize().height;
    for (CoinShopItemView* row : rows) {
        const float h = row->getContentSize().height;
        row->setPosition({0.f, top - h});
        list->addChild(row);
        top -= h + kRowGap;
    }
    list->jumpToTop();
}

void CoinShopSceneLayer::purchase(const std::string& key) {
    IAPManager* iap = store();
    // One purchase at a time: a second tap while the store answers buys nothing more.
    if (!iap || mPurchasing) return;
    // The state is set before the store is called: an answer given inside purchase() would
    // otherwise be overwritten, leaving the shop waiting behind the progress panel.
    mPurchasing = true;
    mPurchaseWaitingTime = 0.f;
    // Needed again here because update unschedules itself once the list wait is over; without it
    // the purchase would have no timeout.
    scheduleUpdate();
    showProgress("Purchase\nin progress...");
    iap->purchase(key);
    Analytics::instance()->logScreen(Analytics::Screen::AppStore);
}

void CoinShopSceneLayer::handlePurchaseResult(GameProduct* product, IAPStatusCode status,
                                              const std::string& message) {
    // Every answer ends the wait, whatever its status, so the panel never outlasts it.
    mPurchasing = false;
    hideProgress();
    if (status == IAPStatusSuccess) {
        GameSound::playSound(GameSound::Sound::ScreenButton);
        updateCoins();
        // Only consumable products get a success alert; for others the sound and the refreshed
        // balance are the whole response.
        if (product && product->getIsConsumable()) {
            const std::string& name = product->getDisplayName();
            if (name.find("star") == std::string::npos) {
                showAlert("Purchase Success", name + " is added", false);
            } else {
                // The star panel gets only the number part of the name, such as "300 ".
                showAlert("Purchase Success", CoinShopItemView::starAmount(name), true);
            }
        }
        return;
    }
    // These two end quietly, with the progress panel gone and no alert; any other failure shows
    // the store's message.
    if (status == IAPStatusCancelled || status == IAPStatusFailed) return;
    showAlert("Fail to purchase", message, false);
}
