/*
 * Presents the result of a run, read from GameWorld and the player's records, with choices to go
 * on, leave, share, revive or take bonus stars for a video. init binds the widgets and saves the
 * loaded layout; fillForRun then writes the run's numbers and closes up the rows of choices that
 * are not offered. The dialog can be kept between runs: reopen clears the state and the listeners,
 * restores the saved layout and fills it again, so the owner sets its listeners after it. Video
 * rewards arrive later through callbacks that hold a reference to the dialog and check that it is
 * not closing.
 */
#include "scenes/GameOverDialog.h"

#include <cstdio>

#include "actors/GameModel.h"
#include "app/GameRes.h"
#include "engine/actions/Actions.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "progression/GameManager.h"
#include "progression/PlanetManager.h"
#include "progression/PlayerRecord.h"
#include "scenes/RewardedVideo.h"
#include "services/Analytics.h"
#include "services/GameCenterManager.h"
#include "ui/AnimationHelper.h"
#include "world/GameWorld.h"

namespace {

constexpr float kFadeInTime = 0.2f;
constexpr float kPlayerModelScale = 0.6f;
// Heights of the rows closed up when their choice is not offered (GameOverDialog.csb): the bonus
// button at the bottom of the upper panel, "One more life" below the play buttons.
constexpr float kBonusRowHeight = 70.f;
constexpr float kReviveRowHeight = 46.f;
// "1234 bonus stars" fits the bonus button only in a smaller font.
constexpr int kLongBonus = 1000;
constexpr float kLongBonusFontScale = 0.85f;

// A null text is accepted, so a label missing from the layout needs no check by the callers.
void setMetres(eng::ui::Text* text, int metres) {
    if (!text) return;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%d metres", metres);
    text->setString(buffer);
}

}  // namespace

GameOverDialog* GameOverDialog::create() {
    return eng::createNode<GameOverDialog>();
}

// Built ahead of time, without the numbers of a run; reopen fills them in when the dialog is
// needed.
GameOverDialog* GameOverDialog::createUnfilled() {
    return eng::createNode<GameOverDialog>(false);
}

bool GameOverDialog::init() {
    if (!initWithSceneFile("GameOverDialog.csb")) return false;
    setupUI();
    // Has to run before fillForRun, which moves and shrinks the panels; otherwise the altered
    // layout would be saved as the loaded one.
    keepLoadedLayout();
    // An unfilled dialog still makes its dog model, which the first reopen can take over if the
    // same dog is selected.
    if (mFillOnInit)
        fillForRun();
    else
        updatePlayerModel();
    return true;
}

bool GameOverDialog::reopen() {
    if (!ScreenLayer::reopen()) return false;
    // Back to zero because fillForRun sets it only when a bonus is offered; a leftover amount from
    // the last run would otherwise remain.
    mBonusStar = 0;
    mBonusTaken = false;
    mRevived = false;
    mOKListener = nullptr;
    mCancelListener = nullptr;
    mShareListener = nullptr;
    mReviveListener = nullptr;
    // Must come before fillForRun: closeUpRows subtracts from the current positions and sizes, so
    // a row closed on two shows would be cut twice.
    restoreLoadedLayout();
    fillForRun();
    return true;
}

void GameOverDialog::fillForRun() {
    // The video choices only where a video can play.
    const bool videos = RewardedVideo::isAvailable();
    const int bonusStar = GameWorld::instance()->getBonusStar();
    ENG_LOGD("debug: bonusStar: value=%d", bonusStar);
    // The bonus needs both a video to play and at least one star to give.
    const bool bonus = videos && bonusStar >= 1;
    if (mDoubleStarButton) mDoubleStarButton->setVisible(bonus);
    if (bonus) {
        setBonusStarListener(bonusStar);
        // With 1250 stars the label reads "1250 bonus stars" and a font size of 20 becomes 17. The
        // reduction works on the current size, so restoreLoadedLayout has to undo it before the
        // next fill.
        char text[48];
        std::snprintf(text, sizeof text, "%d bonus stars", bonusStar);
        if (eng::ui::Text* label = setText("starBtnText", text); label && bonusStar >= kLongBonus)
            label->setFontSize(label->getFontSize() * kLongBonusFontScale);
    }
    if (mReviveButton) mReviveButton->setVisible(videos);
    // A row is closed only if its button exists and has just been hidden; a layout without the
    // button keeps its height.
    closeUpRows(!bonus && mDoubleStarButton, !videos && mReviveButton);
    updateScore();
    updateCoinsGet(false);
    updatePlayerModel();
}

void GameOverDialog::keepLoadedLayout() {
    eng::Node* panel = view().findOptional<eng::Node>("panelDialog");
    eng::Node* upper = view().findOptional<eng::Node>("upperPanel");
    eng::Node* lower = view().findOptional<eng::Node>("lowerPanel");
    // Without all three panels nothing is recorded, and the empty mLoadedPlaces makes
    // restoreLoadedLayout skip the panels.
    if (!panel || !upper || !lower) return;
    mLoadedPanelSize = panel->getContentSize();
    mLoadedUpperSize = upper->getContentSize();
    mLoadedLowerSize = lower->getContentSize();
    // Only the upper panel's own place is kept, since closeUpRows moves that panel; the lower one
    // stays put while its children move.
    mLoadedPlaces.push_back({upper, upper->getPositionY()});
    for (eng::Node* part : {upper, lower})
        for (eng::Node* child : part->getChildren()) mLoadedPlaces.push_back({child, child->getPositionY()});
    if (auto* label = view().findOptional<eng::ui::Text>("starBtnText"))
        mLoadedBonusFontSize = label->getFontSize();
}

void GameOverDialog::restoreLoadedLayout() {
    eng::Node* panel = view().findOptional<eng::Node>("panelDialog");
    eng::Node* upper = view().findOptional<eng::Node>("upperPanel");
    eng::Node* lower = view().findOptional<eng::Node>("lowerPanel");
    if (panel && upper && lower && !mLoadedPlaces.empty()) {
        panel->setContentSize(mLoadedPanelSize);
        upper->setContentSize(mLoadedUpperSize);
        lower->setContentSize(mLoadedLowerSize);
        for (const LoadedPlace& place : mLoadedPlaces) place.node->setPositionY(place.y);
    }
    // A size of zero means that no label was found when the layout was saved.
    if (auto* label = view().findOptional<eng::ui::Text>("starBtnText"); label && mLoadedBonusFontSize > 0.f)
        label->setFontSize(mLoadedBonusFontSize);
}

void GameOverDialog::setupUI() {
    mScoreText = findWidget<eng::ui::Text>("scoreText");
    mBestScoreText = findWidget<eng::ui::Text>("bestScoreText");
    mCollectedCoinsText = findWidget<eng::ui::Text>("collectedCoinsText");
    mPlayerModelNode = view().find<eng::Node>("playerModelNode");
    // The buttons look up their listener at the moment of the press, so listeners may be set or
    // replaced after the buttons are bound.
    mOKButton = bindButton("retryButton", [this] {
        if (mOKListener) mOKListener(this);
    });
    mCancelButton = bindButton("exitButton", [this] {
        if (mCancelListener) mCancelListener(this);
    });
    mShareButton = bindButton("shareButton", [this] {
        if (mShareListener) mShareListener(this);
    });
    mReviveButton = bindButton("onemoreButton", [this] { handleRevive(); });
    mDoubleStarButton = bindButton("starBtn", [this] { playBonusVideo(); });
}

void GameOverDialog::closeUpRows(bool bonusRow, bool reviveRow) {
    eng::Node* panel = view().findOptional<eng::Node>("panelDialog");
    eng::Node* upper = view().findOptional<eng::Node>("upperPanel");
    eng::Node* lower = view().findOptional<eng::Node>("lowerPanel");
    if (!panel || !upper || !lower) return;
    // A panel loses the row's height and everything in it moves down with its bottom edge; the
    // dialog, centred, shrinks by as much.
    auto cut = [](eng::Node* part, float height) {
        // Positions count from the panel's bottom edge. Cutting 70 from a panel 200 high leaves
        // 130, and a child at 120 goes to 50, so it keeps its distance of 80 from the top.
        for (eng::Node* child : part->getChildren()) child->setPositionY(child->getPositionY() - height);
        const eng::Size size = part->getContentSize();
        part->setContentSize(eng::Size(size.width, size.height - height));
    };
    // Adds up both cuts for the dialog itself: with both rows closed it is 70 + 46 = 116, and a
    // panel of 500 becomes 384.
    float removed = 0.f;
    if (bonusRow) {
        cut(upper, kBonusRowHeight);
        removed += kBonusRowHeight;
    }
    if (reviveRow) {
        cut(lower, kReviveRowHeight);
        removed += kReviveRowHeight;
    }
    if (removed <= 0.f) return;
    const eng::Size size = panel->getContentSize();
    panel->setContentSize(eng::Size(size.width, size.height - removed));
    // The upper panel hangs from the dialog's top edge, which came down by as much.
    upper->setPositionY(upper->getPositionY() - removed);
}

void GameOverDialog::onEnter() {
    ScreenLayer::onEnter();
    if (eng::Node* panel = view().findOptional<eng::Node>("panelDialog")) {
        // Starts fully transparent, so the panel does not flash up before the fade's first step.
        panel->setOpacity(0);
        // One fade kept for every show: a kept action run again starts afresh.
        if (!mFadeIn) mFadeIn = eng::FadeIn::create(kFadeInTime);
        // The same action object is used for every show, so a fade still running from the last one
        // is stopped before it is started again.
        panel->stopAction(mFadeIn.get());
        panel->runAction(mFadeIn.get());
    }
    Analytics* analytics = Analytics::instance();
    analytics->logScreen(Analytics::Screen::GameOver);
    analytics->logEvent(Analytics::Category::EndGame, Analytics::Action::OnEnter, "",
                        GameWorld::instance()->getPlayerDistance());
}

void GameOverDialog::setOKListener(Listener listener) {
    // A missing button is only logged; the listener is stored all the same.
    if (!mOKButton) ENG_LOGW("mOKButton is null");
    mOKListener = std::move(listener);
}

void GameOverDialog::setCancelListener(Listener listener) {
    // The listener is of use even without the button, since the back key calls it too.
    if (!mCancelButton) ENG_LOGW("mCancelButton is null");
    mCancelListener = std::move(listener);
}

void GameOverDialog::setShareListener(Listener listener) {
    if (!mShareButton) ENG_LOGW("mShareButton is null");
    mShareListener = std::move(listener);
}

void GameOverDialog::setBonusStarListener(int bonusStar) {
    // Without the button the bonus could not be claimed, so mBonusStar keeps its value and no
    // amount is put on offer.
    if (!mDoubleStarButton) {
        ENG_LOGW("mDoubleStarButton is null");
        return;
    }
    mBonusStar = bonusStar;
}

void GameOverDialog::updateScore() {
    const int distance = GameWorld::instance()->getPlayerDistance();
    setMetres(mScoreText, distance);
    // The leaderboard hears the distance each time the dialog is built.
    if (GameCenterManager* leaderboard = GameManager::instance()->getGameCenterManager()) {
        leaderboard->sendBestDistance(distance);
        leaderboard->sendFinishedRun();
    }
    PlayerRecord* record = GameManager::instance()->getPlayerRecord();
    // The best distance is that of the selected planet, not of the whole game, and reads as 0 when
    // there is no record.
    const int best = record ? record->getPlanetRecord(PlayerRecord::KeyBestDistance,
                                                      PlanetManager::instance()->getSelectedPlanet())
                            : 0;
    setMetres(mBestScoreText, best);
}

void GameOverDialog::updateCoinsGet(bool animate) {
    if (!mCollectedCoinsText) return;
    const int n = GameWorld::instance()->getPlayerCollectedCoins();
    if (animate) {
        // The effect gets half of the count, rounded down, and the full count: 91 stars pass 45
        // and 91.
        AnimationHelper::popTextEffect(mCollectedCoinsText, mCollectedCoinsText, n / 2, n);
    } else {
        char text[16];
        std::snprintf(text, sizeof text, "%d", n);
        mCollectedCoinsText->setString(text);
    }
}

void GameOverDialog::updatePlayerModel() {
    if (!mPlayerModelNode) return;
    const std::string& csb = GameRes::getSelectedCharacterCsb();
    if (mPlayerModel) {
        // The dog of the last show, made again as loaded when it is the same dog; else it goes.
        eng::RefPtr<GameModel> kept(mPlayerModel);
        // Cleared before the old model is detached, so the member never points at a model that is
        // gone. The local reference keeps it alive meanwhile and lets it go at the end of the
        // block if it is not reused.
        mPlayerModel = nullptr;
        kept->removeFromParentAndCleanup(false);
        // Reuse needs both the same character file and a successful restore; if either fails, a
        // new model is made below.
        if (csb == mPlayerModelCsb && kept->restoreAsLoaded()) {
            kept->setAction(GameModel::Action::Die);
            kept->setScale(kPlayerModelScale);
            mPlayerModelNode->addChild(kept.get());
            mPlayerModel = kept.get();
            return;
        }
    }
    GameModel* model = GameModel::create();
    if (!model) return;
    // Its look stays on it when the dialog closes, so that the next show can restore it.
    model->setKeepLookOnCleanup(true);
    model->setup(csb, GameModel::Action::Idle);
    // The new model ends in the same action and scale as a reused one, so both kinds of show look
    // alike.
    model->setAction(GameModel::Action::Die);
    model->setScale(kPlayerModelScale);
    mPlayerModelNode->addChild(model);
    mPlayerModel = model;
    // Remembered so that the next show can tell whether the selected character has changed.
    mPlayerModelCsb = csb;
}

void GameOverDialog::handleRevive() {
    ENG_LOGD("handleRevive!!");
    // Captured by the callback, this keeps the dialog alive while the video plays, even if its
    // owner has let it go.
    eng::RefPtr<GameOverDialog> self(this);
    const bool started = RewardedVideo::showReviveVideo([self] {
        // Once, and never after the player chose something else.
        if (self->isClosing() || self->mRevived) return;
        // Set before the listener runs, so a repeated report stops at the check above.
        self->mRevived = true;
        if (self->mReviveListener) self->mReviveListener(self.get());
    });
    // Nothing has been marked as used at this point, so the player can press the button again
    // after the alert.
    if (!started) RewardedVideo::showFailAlert(this);
    Analytics::instance()->logScreen(Analytics::Screen::ReviveVideo);
}

void GameOverDialog::playBonusVideo() {
    // Ignores presses once the bonus is taken, or when fillForRun offered none and the amount is
    // still 0.
    if (mBonusTaken || mBonusStar < 1) return;
    eng::RefPtr<GameOverDialog> self(this);
    // The revive video serves for the bonus as well; what the player gets depends only on the
    // callback passed here.
    const bool started = RewardedVideo::showReviveVideo([self] {
        if (!self->isClosing()) self->onWatchVideoForBonusStarDone();
    });
    if (!started) RewardedVideo::showFailAlert(this);
}

void GameOverDialog::close() {
    // Comes before the base class closes, while isClosing can still tell the first close from a
    // repeated one.
    if (!isClosing()) RewardedVideo::forget();
    ScreenLayer::close();
}

void GameOverDialog::onWatchVideoForBonusStarDone() {
    // Once per dialog, whatever the video service reports afterwards.
    if (mBonusTaken) return;
    mBonusTaken = true;
    GameWorld* world = GameWorld::instance();
    // The stars go to the world first, because updateCoinsGet below shows the count that the world
    // holds.
    world->collectCoin(mBonusStar);
    // The run is already in the records: its bonus goes into the star totals and bests now, not
    // only if the player revives and the run ends again.
    world->updatePlayerRecord();
    world->updateCoins(false);
    updateCoinsGet(true);
    // The button goes away but its row is not closed up, so the dialog keeps its size while it is
    // open.
    if (mDoubleStarButton) mDoubleStarButton->setVisible(false);
}

void GameOverDialog::onBackKey() {
    // Back from the result goes home, as the home button does.
    runClick([this] {
        // Looked up when the key is handled; with no cancel listener set, the back key leaves the
        // dialog open.
        if (mCancelListener) mCancelListener(this);
    });
}
