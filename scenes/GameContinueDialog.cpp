/*
 * Puts the revive choice to the player and passes one answer to the owner's callback. The buttons
 * lead to doCallback, where mDecided drops whatever comes after the first answer, such as a video
 * reward arriving after a refusal. The star path pays before it answers, while the video path
 * answers only from the reward notification. reopen makes the same dialog ready for another offer,
 * but it also clears the callback, so the owner has to set it again afterwards.
 */
#include "scenes/GameContinueDialog.h"

#include <cstdio>

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "progression/GameManager.h"
#include "progression/UserGameData.h"
#include "scenes/CoinShopSceneLayer.h"
#include "scenes/RewardedVideo.h"
#include "services/Analytics.h"

namespace {

// Reported with the video choice (the label is the one the reports have always used).
constexpr int kVideoReportValue = 2200;

}  // namespace

GameContinueDialog* GameContinueDialog::create() {
    return eng::createNode<GameContinueDialog>();
}

bool GameContinueDialog::init() {
    if (!initWithSceneFile("GameContinueDialog.csb")) return false;
    setupGUI();
    setReviveCost(GameManager::instance()->getReviveCost());
    return true;
}

void GameContinueDialog::setupGUI() {
    mMainPanel = findWidget<eng::ui::Widget>("mainPanel");
    mUseAdButton = bindButton("useAdButton", [this] { onWatchAdClicked(); });
    mUseStarButton = bindButton("useStarButton", [this] { onReviveWithCoin(); });
    bindButton("noButton", [this] { onNotContinue(); });
    mCostText = findWidget<eng::ui::Text>("costText");
    // Read before hideWatchAd can move the button; reopen puts it back to this height.
    if (mUseStarButton) mStarButtonY = mUseStarButton->getPositionY();
}

bool GameContinueDialog::reopen() {
    // When the base class refuses, the answer, the callback and the layout are left untouched.
    if (!ScreenLayer::reopen()) return false;
    mDecided = false;
    mCallback = nullptr;
    if (mUseAdButton) mUseAdButton->setVisible(true);
    if (mUseStarButton) mUseStarButton->setPositionY(mStarButtonY);
    setReviveCost(GameManager::instance()->getReviveCost());
    return true;
}

void GameContinueDialog::onEnter() {
    ScreenLayer::onEnter();
    runAnimation("startup");
}

void GameContinueDialog::runAnimation(const std::string& name) {
    // A scene without a timeline is simply shown without the animation.
    if (view().timeline()) view().play(name, false);
}

void GameContinueDialog::setReviveCost(int cost) {
    mReviveCost = cost;
    if (!mCostText) return;
    char text[32];
    std::snprintf(text, sizeof text, "Use %d", cost);
    mCostText->setString(text);
}

bool GameContinueDialog::haveEnoughCoin() const {
    // A balance equal to the cost is enough: 300 stars pay for a revive of 300.
    return GameManager::instance()->getUserData()->getTotalCoin() >= mReviveCost;
}

void GameContinueDialog::hideWatchAd() {
    if (mUseAdButton) mUseAdButton->setVisible(false);
    if (mUseStarButton && mMainPanel)
        mUseStarButton->setPositionY(mMainPanel->getContentSize().height * 0.5f);
}

void GameContinueDialog::doCallback(GameContinueOption option) {
    // One answer per offer, however the clicks and the video's notifications come.
    if (mDecided) return;
    // Set before the callback runs, so an answer given from inside it is ignored as well.
    mDecided = true;
    if (mCallback) mCallback(this, option);
}

void GameContinueDialog::onWatchAdClicked() {
    // A video that could not start leaves the offer undecided, so the other choices still work.
    if (!playVideoAd()) RewardedVideo::showFailAlert(this);
}

bool GameContinueDialog::playVideoAd() {
    // The captured reference keeps the dialog alive until the notification is released, even if
    // the owner has removed it meanwhile; isClosing then tells that the answer is no longer
    // wanted.
    eng::RefPtr<GameContinueDialog> self(this);
    // The choices stay open while the video plays (one may never end); the first answer counts.
    const bool started = RewardedVideo::showReviveVideo([self] {
        if (!self->isClosing()) self->doCallback(GameContinueOption::WatchAd);
    });
    Analytics::instance()->logGameContinue("continue_with_star", kVideoReportValue);
    return started;
}

void GameContinueDialog::close() {
    // Asked before the base class closes, so the pending video is forgotten on the first close and
    // a repeated close does not do it again.
    if (!isClosing()) RewardedVideo::forget();
    ScreenLayer::close();
}

void GameContinueDialog::onReviveWithCoin() {
    // Too few stars lead to the shop without an answer, so mDecided stays false and the offer can
    // still be accepted.
    if (!haveEnoughCoin()) {
        showAddCoinDialog();
        return;
    }
    // The stars are taken before the owner is told, so the callback already sees the reduced
    // balance: 350 stars at a cost of 300 leave 50.
    GameManager::instance()->getUserData()->addCoin(-mReviveCost);
    Analytics::instance()->logGameContinue("continue_with_star", mReviveCost);
    doCallback(GameContinueOption::UseStar);
}

void GameContinueDialog::onNotContinue() {
    Analytics::instance()->logGameContinue("continue_cancel", 0);
    doCallback(GameContinueOption::NotContinue);
}

void GameContinueDialog::showAddCoinDialog() {
    // Over the offer, which stays open: stars bought there pay the revive on the next press.
    CoinShopSceneLayer* shop = CoinShopSceneLayer::create();
    if (!shop) return;
    shop->setIsDialogMode(true);
    // Added beside the dialog under the same parent, one step higher in z-order, so it is drawn on
    // top.
    shop->showAsDialog(getParent(), getLocalZOrder() + 1);
}

void GameContinueDialog::onBackKey() {
    // Back declines the offer, as the no button does.
    runClick([this] { onNotContinue(); });
}
