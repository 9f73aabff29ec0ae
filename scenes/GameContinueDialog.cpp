#include "scenes/GameContinueDialog.h"

#include <cstdio>

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "progression/GameManager.h"
#include "progression/UserGameData.h"
#include "scenes/RewardedVideo.h"
#include "services/Analytics.h"
#include "ui/ViewHelper.h"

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
}

void GameContinueDialog::onEnter() {
    ScreenLayer::onEnter();
    runAnimation("startup");
}

void GameContinueDialog::runAnimation(const std::string& name) {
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
    mDecided = true;
    if (mCallback) mCallback(this, option);
}

void GameContinueDialog::onWatchAdClicked() {
    if (!playVideoAd()) RewardedVideo::showFailAlert(this);
}

bool GameContinueDialog::playVideoAd() {
    eng::RefPtr<GameContinueDialog> self(this);
    const bool started = RewardedVideo::showReviveVideo([self](bool rewarded) {
        self->setInputEnabled(true);
        if (rewarded) {
            self->doCallback(GameContinueOption::WatchAd);
        } else {
            ENG_LOGI("GameContinueDialog: the video ended without its reward; no revive");
        }
    });
    Analytics::instance()->logGameContinue("continue_with_star", kVideoReportValue);
    // No other choice while the video plays.
    if (started) setInputEnabled(false);
    return started;
}

void GameContinueDialog::onReviveWithCoin() {
    if (!haveEnoughCoin()) {
        showAddCoinDialog();
        return;
    }
    GameManager::instance()->getUserData()->addCoin(-mReviveCost);
    Analytics::instance()->logGameContinue("continue_with_star", mReviveCost);
    doCallback(GameContinueOption::UseStar);
}

void GameContinueDialog::onNotContinue() {
    Analytics::instance()->logGameContinue("continue_cancel", 0);
    doCallback(GameContinueOption::NotContinue);
}

void GameContinueDialog::showAddCoinDialog() {
    // The star shop opens here once it exists; until then the player hears why nothing happened.
    ENG_LOGI("GameContinueDialog: %d stars needed for the revive; no star shop to open", mReviveCost);
    eng::Director& director = eng::Director::instance();
    const float top = director.getVisibleOrigin().y + director.getVisibleSize().height;
    ViewHelper::showFadeAlert(this, "Not enough stars", top - 80.f, 15.f, eng::Color3B{49, 216, 212});
}

void GameContinueDialog::onBackKey() {
    // Back declines the offer, as the no button does.
    runClick([this] { onNotContinue(); });
}
