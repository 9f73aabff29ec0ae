/*
 * Runs the title screen: it shows the selected dog, the coin total and the planet pages, and leads
 * from there to a run, the shop, the settings and the other screens. Set-up happens once in init,
 * while onEnter refreshes whatever another screen may have changed, such as coins, dog and opened
 * planets. The planet pages report scrolling and selection through callbacks, which dim or enable
 * the play button and keep the selected planet and its map cycle in step. New screens go through
 * pushScreen, whose pending flag lets one through until this screen is entered again. A second
 * flag, mRunStarted, marks that the player left for a run, so that the sound is stopped on the way
 * out and the title music started again on return.
 */
#include "scenes/MainSceneLayer.h"

#include <cmath>
#include <cstdio>

#include "actors/GameModel.h"
#include "app/GameRes.h"
#include "app/GameSound.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/nodes/Node.h"
#include "engine/render/SpriteFrame.h"
#include "engine/services/Services.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "mapgen/MapLevelDataCache.h"
#include "mapgen/MapLevelManager.h"
#include "progression/DogManager.h"
#include "progression/GameConfig.h"
#include "progression/GameManager.h"
#include "progression/PlanetManager.h"
#include "progression/UserGameData.h"
#include "scenes/CoinShopSceneLayer.h"
#include "scenes/DogSelectionSceneLayer.h"
#include "scenes/GameSceneLayer.h"
#include "scenes/GmSceneLayer.h"
#include "scenes/PlanetSelectionView.h"
#include "scenes/SettingSceneLayer.h"
#include "scenes/UnlockPlanetLayer.h"
#include "services/Analytics.h"
#include "services/GameCenterManager.h"
#include "services/UpdateChecker.h"
#include "ui/AnimationHelper.h"
#include "ui/GameUI.h"
#include "ui/SpaceParallaxLayer.h"
#include "ui/ViewHelper.h"

namespace {

UserGameData* userData() {
    return GameManager::instance()->getUserData();
}

}  // namespace

eng::Scene* MainSceneLayer::createScene() {
    return wrapInScene(create());
}

MainSceneLayer* MainSceneLayer::create() {
    return eng::createNode<MainSceneLayer>();
}

bool MainSceneLayer::init() {
    // Loaded before the scene file, so that the item frames are already in the cache when the
    // widgets are built.
    eng::SpriteFrameCache::instance().addSpriteFramesWithFile("item.plist");
    // Zero makes the first back press look very old, so it brings up the warning and does not
    // leave the game.
    mLastBackPress = 0;
    mRunStarted = false;
    GameSound::playMusic(GameSound::Music::Title);
    if (!initWithSceneFile(kSceneFile)) return false;
    SpaceParallaxLayer::addDrifting(this);
    // The course of the selected planet, and every map file parsed once for all runs (before the
    // planet pages, whose selection installs the planet's cycles).
    MapLevelManager* levels = MapLevelManager::instance();
    if (!levels->loadConfig()) ENG_LOGE("MainSceneLayer: no level configuration; runs have an empty course");
    levels->setMapCycleForPlanet(PlanetManager::instance()->getSelectedPlanet());
    MapLevelDataCache::instance()->loadAllMap();
    setupGUI();
    return true;
}

void MainSceneLayer::setupGUI() {
    eng::Node* root = view().root();
    mGmButton = bindButton("gmButton", [this] { gotoGmScene(); });
    // Hidden until onEnter has looked at the developer mode, which can change while this screen
    // stays alive underneath others.
    if (mGmButton) mGmButton->setVisible(false);
    mTotalCoinText = findWidget<eng::ui::Text>("totalCoinText");
    mPlayButton = bindButton("playButton", [this] {
        // Opacity doubles as a lock: scrolling and the arrows lower it, and onPlanetSelected sets
        // it back to 255 once a page is chosen. A tap while the pages move therefore starts
        // nothing.
        if (mPlayButton && mPlayButton->getOpacity() == 255) startGame();
    });
    AnimationHelper::setJellyEffect(mPlayButton, 1.f, 1.02f, 0);
    bindButton("dogButton", [this] { gotoDogSelection(); });
    bindButton("addStarButton", [this] { gotoShop(); });
    bindButton("optionButton", [this] { gotoOption(); });
    bindButton("leaderboardButton", [this] { gotoLeaderboard(); });
    bindButton("fbButton", [this] { gotoFacebookPage(); });
    mLeftButton = bindButton("leftButton", [this] {
        if (mPlanetSelection) mPlanetSelection->scrollToPreviousPage();
        if (mPlayButton) mPlayButton->setOpacity(kPlayBlockedOpacity);
    });
    mRightButton = bindButton("rightButton", [this] {
        if (mPlanetSelection) mPlanetSelection->scrollToNextPage();
        if (mPlayButton) mPlayButton->setOpacity(kPlayBlockedOpacity);
    });
    mNewLabel = findWidget<eng::Node>("newLabel");
    AnimationHelper::setMoveUpEffect(mNewLabel, 0.3f, 5.f, false, 0);
    if (auto* version = view().findOptional<eng::ui::Text>("versionText"))
        version->setString(GameManager::instance()->getVersionString());
    setupPlayerAnimation(root);
    // Comes last because the callbacks of the planet pages work on the play button and the arrows
    // bound above.
    setupPlanetSelection(findWidget<eng::Node>("basePanel"));
}

// The model is added without a character; updateCharacter gives it one each time the screen is
// entered.
void MainSceneLayer::setupPlayerAnimation(eng::Node* root) {
    eng::Node* host = root ? root->findDescendantByName("playerNode") : nullptr;
    if (!host) return;
    GameModel* model = GameModel::create();
    if (!model) return;
    model->setScale(0.4f);
    host->addChild(model);
    mDogModel = model;
}

// Asks for the selected dog's scene file anew each time, as the dog may have been changed on
// another screen.
void MainSceneLayer::updateCharacter() {
    if (!mDogModel) return;
    mDogModel->setup(GameRes::getSelectedCharacterCsb(), GameModel::Action::Idle);
    mDogModel->setAction(GameModel::Action::Idle);
}

void MainSceneLayer::updateTotalCoin() {
    if (!mTotalCoinText) return;
    char text[24];
    std::snprintf(text, sizeof text, "%d", userData()->getTotalCoin());
    mTotalCoinText->setString(text);
}

void MainSceneLayer::updateGUIData() {
    ENG_LOGD("DEBUG: score=%d coin=%d", userData()->getBestScore(), userData()->getTotalCoin());
    updateTotalCoin();
}

void MainSceneLayer::showUI() {
    if (view().root()) view().root()->setVisible(true);
}

void MainSceneLayer::hideUI() {
    if (view().root()) view().root()->setVisible(false);
}

void MainSceneLayer::setupPlanetSelection(eng::Node* host) {
    if (!host) return;
    PlanetSelectionView* selection = PlanetSelectionView::create();
    if (!selection) return;
    mPlanetSelection = selection;
    host->addChild(selection);
    selection->setSelectPlanetCallback([this](PlanetSelectionView*, int id, bool same, int page, int last) {
        onPlanetSelected(id, same, page, last);
    });
    selection->setOnScrollCallback([this](const eng::Vec2& offset) { onPlanetScrolled(offset); });
    selection->setOnUnlockedPlanetClickCallback([this] { startGame(); });
    // Through pushScreen like every other way off this screen, so that one screen opens per tap.
    selection->setOnLockedPlanetClickCallback(
        [this](int planetID) { pushScreen(DogSelectionSceneLayer::createSceneAtPlanet(planetID)); });
    // The callbacks are in place before the first selection, so that nothing it reports is lost.
    selection->setSelectedPlanet(PlanetManager::instance()->getSelectedPlanet());
}

// A negative page means that no page shows this planet, and the view stays where it is.
void MainSceneLayer::scrollToPlanet(int planetID) {
    if (!mPlanetSelection) return;
    const int page = mPlanetSelection->getPageForPlanet(planetID);
    if (page >= 0) mPlanetSelection->scrollToPage(page);
}

// Ends the lock set while scrolling, also when the page settles on the same planet as before.
// Opacity and the enabled state are separate: a closed planet gets full opacity but a disabled
// button, and the planet selected before stays selected, so that a closed one never becomes the
// choice here.
void MainSceneLayer::onPlanetSelected(int planetID, bool sameAsBefore, int page, int lastPage) {
    if (mPlayButton) {
        mPlayButton->setOpacity(255);
        mPlayButton->setVisible(true);
    }
    if (!sameAsBefore) {
        PlanetManager* planets = PlanetManager::instance();
        if (planets->isPlanetUnLocked(planetID)) {
            setPlayButtonEnable(true);
            planets->selectPlanet(planetID);
            MapLevelManager::instance()->setMapCycleForPlanet(planetID);
        } else {
            setPlayButtonEnable(false);
        }
    }
    updateChangePlanetButton(page, lastPage);
}

// Dims the play button as soon as the pages have moved about 5 units from their resting place. The
// content offset runs negative, so x is the distance scrolled, and w is where the current page
// rests at 320 units a page. Just beside page 1, x = 330 gives fmod(330, 320) = 10 and x = 310
// gives fmod(320, 310) = 10, both of which dim it; x = 323 gives 3 and does not. Full opacity
// comes back only through onPlanetSelected.
void MainSceneLayer::onPlanetScrolled(const eng::Vec2& offset) {
    if (!mPlanetSelection || !mPlayButton) return;
    const float w = static_cast<float>(mPlanetSelection->getCurrentPage()) * 320.f;
    const float x = -offset.x;
    const float m = w == 0.f ? x : std::fmod(std::max(x, w), std::min(x, w));
    ENG_LOGD("modScroll=%.2f", m);
    if (m >= 5.f) mPlayButton->setOpacity(kPlayBlockedOpacity);
}

// Both arrows are shown first, then the one that leads nowhere is hidden. With lastPage 4, page 0
// hides the left arrow, page 4 the right one, and pages 1 to 3 keep both.
void MainSceneLayer::updateChangePlanetButton(int page, int lastPage) {
    if (mLeftButton) mLeftButton->setVisible(true);
    if (mRightButton) mRightButton->setVisible(true);
    if (page <= 0) {
        if (mLeftButton) mLeftButton->setVisible(false);
    } else if (page >= lastPage) {
        if (mRightButton) mRightButton->setVisible(false);
    }
}

// The pages take in the current planet data before the button is set from whether the shown planet
// is open.
void MainSceneLayer::updatePlanetState() {
    if (!mPlanetSelection) return;
    mPlanetSelection->updatePlanetData();
    setPlayButtonEnable(selectShownPlanet());
}

// Returns whether the shown planet is open. A closed one leaves the selection alone; an open one
// is selected together with its map cycle, since the two must change as a pair or a run would use
// another planet's course.
bool MainSceneLayer::selectShownPlanet() {
    if (!mPlanetSelection) return false;
    // The page shown may have been closed when it was paged to and opened since (its team bought
    // meanwhile): Play plays the planet on the page, so it becomes the selected one.
    const int shown = mPlanetSelection->getSelectedPlanetID();
    PlanetManager* planets = PlanetManager::instance();
    if (!planets->isPlanetUnLocked(shown)) return false;
    if (planets->getSelectedPlanet() != shown) {
        planets->selectPlanet(shown);
        MapLevelManager::instance()->setMapCycleForPlanet(shown);
    }
    return true;
}

// Enabled decides whether taps count and bright decides the look, so both are set together.
void MainSceneLayer::setPlayButtonEnable(bool enable) {
    if (!mPlayButton) return;
    mPlayButton->setEnabled(enable);
    mPlayButton->setBright(enable);
    // A closed planet's button is the plain grey one and says why it does nothing.
    mPlayButton->setTitleText(enable ? kPlayTitle : kClosedPlayTitle);
}

void MainSceneLayer::onEnter() {
    ScreenLayer::onEnter();
    // Back on top, the screen may push again. Without this reset every button that opens a screen
    // would stay dead after the first one.
    mPushPending = false;
    // Only a run stops the title music (see onExit); after the other screens it is not started
    // again here.
    if (mRunStarted) {
        GameSound::playMusic(GameSound::Music::Title);
        mRunStarted = false;
    }
    updateGUIData();
    updateCharacter();
    if (mNewLabel) mNewLabel->setVisible(DogManager::instance()->hasNewDog());
    // The announcement hides the interface and covers the screen, but the page and the play button
    // are still brought up to date right after it, so they are correct when it closes.
    announceNewPlanets();
    updatePlanetState();
    Analytics* analytics = Analytics::instance();
    analytics->logScreen(Analytics::Screen::MainScreen);
    analytics->logEvent(Analytics::Category::Main, Analytics::Action::OnEnter, "",
                        userData()->getBestScore());
    if (mGmButton) mGmButton->setVisible(userData()->isGmMode());
    GameUI::showSaveNotice(this);
    checkNewVersion();
    if (GameCenterManager* leaderboard = GameManager::instance()->getGameCenterManager())
        leaderboard->setup();
}

// Leaving for the shop, the settings or another menu screen does not stop the sound; leaving for a
// run does.
void MainSceneLayer::onExit() {
    if (mRunStarted) GameSound::stop();
    ScreenLayer::onExit();
}

// The interface is hidden only once the layer exists, because the layer's close callback is what
// shows it again. That callback also ends the unlock music and scrolls to the planet it is given.
void MainSceneLayer::announceNewPlanets() {
    std::vector<int> opened = PlanetManager::instance()->getNewUnlockedPlanets();
    if (opened.empty()) return;
    UnlockPlanetLayer* layer = UnlockPlanetLayer::create();
    if (!layer) return;
    hideUI();
    GameSound::playSound(GameSound::Sound::MusicUnlock);
    layer->setCloseCallback([this](int planetID) {
        GameSound::stopSound(GameSound::Sound::MusicUnlock);
        showUI();
        scrollToPlanet(planetID);
    });
    layer->setPlanetList(opened);
    layer->setParentLayer(this);
    layer->showAsDialog(this);
}

void MainSceneLayer::onViewSizeChanged() {
    ScreenLayer::onViewSizeChanged();
    if (mPlanetSelection) mPlanetSelection->setContentSize(eng::Director::instance().getVisibleSize());
}

// Refuses a null scene, a second push before this screen is entered again, and a push while
// another scene is running. Of two buttons tapped in the same frame, the first sets the flag and
// the second gets false.
bool MainSceneLayer::pushScreen(eng::Scene* scene) {
    if (!scene) return false;
    if (mPushPending || !getScene() || getScene() != eng::Director::instance().getRunningScene())
        return false;
    mPushPending = true;
    eng::Director::instance().pushScene(scene);
    return true;
}

// Reached from the play button and from a tap on an open planet. The shown planet is selected
// before the game scene is created, and mRunStarted is set before the push because onExit reads
// it.
void MainSceneLayer::startGame() {
    if (mPushPending) return;
    selectShownPlanet();
    mRunStarted = true;
    gotoGameScene();
    Analytics::instance()->logEvent(Analytics::Category::Main, Analytics::Action::StartGame, "",
                                    userData()->getBestScore());
}

void MainSceneLayer::gotoGameScene() {
    pushScreen(GameSceneLayer::createScene());
}

void MainSceneLayer::gotoDogSelection() {
    pushScreen(DogSelectionSceneLayer::createScene());
}

void MainSceneLayer::gotoShop() {
    Analytics::instance()->logEvent(Analytics::Category::Main, Analytics::Action::ClickCoinShop, "",
                                    userData()->getBestScore());
    pushScreen(CoinShopSceneLayer::createScene());
}

void MainSceneLayer::gotoOption() {
    pushScreen(SettingSceneLayer::createScene());
}

void MainSceneLayer::gotoLeaderboard() {
    if (GameCenterManager* leaderboard = GameManager::instance()->getGameCenterManager())
        leaderboard->showBestDistanceLeaderBoard();
}

void MainSceneLayer::gotoGmScene() {
    // Only with developer mode on (the button is hidden otherwise).
    if (!userData()->isGmMode()) return;
    pushScreen(GmSceneLayer::createScene());
}

void MainSceneLayer::gotoFacebookPage() {
    ENG_LOGI("Go to facebook");
    const std::string url = GameConfig::instance()->getFacebookPage();
    // An empty address is caught first, so openURL is not called with one; a failure to open ends
    // in the same warning.
    if (url.empty() || !eng::Services::instance().openURL(url))
        ENG_LOGW("MainSceneLayer: no social page to open (%s of the game configuration)",
                 GameConfig::kFacebookPage);
}

void MainSceneLayer::checkNewVersion() {
    UpdateChecker* checker = UpdateChecker::instance();
    checker->setGUIFile("UpdateNoticeLayer.csb");
    checker->startChecking();
}

const char* MainSceneLayer::exitWarningText() {
    // A player on a touch screen taps; one with a mouse clicks.
    const eng::DeviceService* device = eng::Services::instance().device();
    // Without a device service the text falls back to the mouse wording.
    return device && device->isTouchScreen() ? "Tap back again to exit" : "Click back again to exit";
}

// The first press shows the warning and notes the time; a second one within kExitWindowSeconds,
// the limit included, ends the game. A later press counts as a first one again and restarts the
// window.
void MainSceneLayer::handleExit() {
    const std::time_t now = std::time(nullptr);
    const long diff = static_cast<long>(now - mLastBackPress);
    ENG_LOGD("time diff=%ld", diff);
    if (diff > kExitWindowSeconds) {
        mLastBackPress = now;
        const float top = eng::Director::instance().getVisibleSize().height;
        // On a backing, like the game's other notices: bare, the cyan letters are lost where the
        // drifting moon or a sparkle passes behind them.
        ViewHelper::showFadeAlertOnBacking(this, exitWarningText(), top - 80.f, 15.f,
                                           eng::Color3B{49, 216, 212});
        return;
    }
    eng::Director::instance().end();
}
