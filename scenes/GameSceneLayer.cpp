#include "scenes/GameSceneLayer.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "app/GameRes.h"
#include "app/GameSound.h"
#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "progression/DogManager.h"
#include "progression/GameManager.h"
#include "progression/PlanetData.h"
#include "progression/PlanetManager.h"
#include "progression/UserGameData.h"
#include "scenes/DogSuggestionLayer.h"
#include "scenes/GameContinueDialog.h"
#include "scenes/GameOverDialog.h"
#include "scenes/PauseDialog.h"
#include "scenes/RewardedVideo.h"
#include "scenes/UnlockDogLayer.h"
#include "services/Analytics.h"
#include "services/RateAppHelper.h"
#include "ui/CircularMaskNode.h"
#include "ui/SpaceParallaxLayer.h"
#include "ui/ViewHelper.h"
#include "world/EffectLayer.h"
#include "world/GameWorld.h"
#include "world/Player.h"
#include "world/StateLogic.h"

namespace {

constexpr int kParallaxZOrder = -2;
constexpr int kWorldFallbackZOrder = -1;
constexpr int kAnimationZOrder = 50;
constexpr float kCoinPopScale = 1.7f;
constexpr float kCoinPopTime = 0.25f;
constexpr float kFontShrink = 0.8f;
constexpr float kFontGrow = 1.25f;
constexpr float kUnitGap = 3.f;
constexpr const char* kMeterRing = "guiImage/ui_meters_1.png";
// The item effect panel (ItemEffectLayer.csb, 32 points high) hangs this far below the top bar.
constexpr float kItemEffectPanelHeight = 32.f;
constexpr float kItemEffectGap = 6.f;
constexpr float kItemEffectLeft = 10.f;

int digitsOf(float metres) {
    if (metres <= 0.f) return 1;
    return static_cast<int>(std::floor(std::log10(std::fabs(metres)))) + 1;
}

}  // namespace

eng::Scene* GameSceneLayer::createScene() {
    return ScreenLayer::createSceneOf<GameSceneLayer>();
}

GameSceneLayer* GameSceneLayer::create() {
    return eng::createNode<GameSceneLayer>();
}

bool GameSceneLayer::pushWithDialog(const std::string& dialog) {
    if (dialog != "pause" && dialog != "countdown" && dialog != "continue" && dialog != "over" &&
        dialog != "over-bonus")
        return false;
    GameManager::instance()->turnOffTutorial();
    GameSceneLayer* screen = create();
    if (!screen) return false;
    screen->pushAsScreen();
    // "over-bonus": a run long enough for the bonus stars (no monster ends it before).
    const bool longRun = dialog == "over-bonus";
    if (longRun) GameManager::instance()->setDebugProperty("noCollision", 1);
    screen->scheduleOnce(
        [screen, dialog](float) {
            GameWorld* world = GameWorld::instance();
            if (dialog == "pause" || dialog == "countdown") {
                screen->pauseGame();
                if (dialog == "countdown") screen->onResumeGame();
                return;
            }
            if (dialog != "continue") world->setReviveCount(kMaxReviveCount);
            world->handleGameOver();
        },
        longRun                 ? 35.f
        : dialog == "countdown" ? 0.5f
                                : 1.f,
        "openDialog");
    return true;
}

void GameSceneLayer::pauseShownRun() {
    // A replay shown in a window plays its own inputs only: its pauses are in the replay.
    if (GameWorld::instance()->getRunInputSource()) return;
    eng::Director& director = eng::Director::instance();
    eng::Scene* scene = director.getRunningScene();
    if (!scene) return;
    for (eng::Node* child : scene->getChildren()) {
        auto* screen = dynamic_cast<GameSceneLayer*>(child);
        if (!screen || GameWorld::instance()->getGameUILayer() != screen) continue;
        ENG_LOGI("GameScreen: the game went to the background; the run is paused");
        screen->pauseGame();
        return;
    }
}

GameSceneLayer::~GameSceneLayer() = default;

bool GameSceneLayer::init() {
    if (!initWithSceneFile(kSceneFile)) return false;
    if (!GameManager::instance()->shouldHideBackground()) {
        mParallaxLayer = SpaceParallaxLayer::create();
        if (mParallaxLayer) addChild(mParallaxLayer, kParallaxZOrder);
    }
    setupWidgets();
    setupEnergy();
    // The end-of-run dialogs are built with the screen, not when a run ends (a broken scene file
    // leaves them out here and is reported when one would show).
    mKeptContinueDialog = GameContinueDialog::create();
    mKeptGameOverDialog = GameOverDialog::createUnfilled();
    if (UnlockDogLayer* announcement = UnlockDogLayer::create()) mKeptUnlockLayers.emplace_back(announcement);
    GameWorld::instance()->resetState();
    PlanetManager* planets = PlanetManager::instance();
    const int planetID = planets->getSelectedPlanet();
    if (PlanetData* planet = planets->getPlanetData(planetID); planet && mParallaxLayer)
        mParallaxLayer->setBackground(planet->getFirstBg(), planet->getSecondBg(), planetID);
    return true;
}

void GameSceneLayer::setupWidgets() {
    // Touches go through the layout to the world's touch layer beneath; only buttons take them.
    ViewHelper::setWidgetSwallowTouches(view().root(), false);
    if (eng::Node* bg = view().findOptional<eng::Node>("bgSprite")) bg->setVisible(false);
    mWorldParent = findWidget<eng::Node>("worldParent");
    if (!mWorldParent) ENG_LOGW("wordParent is null");
    mUIPanel = findWidget<eng::Node>("uiPanel");
    mTopPanel = findWidget<eng::Node>("topPanel");
    mTapHintPanel = findWidget<eng::Node>("tapHintPanel");
    for (eng::Node* container : {mWorldParent, mUIPanel, mTopPanel, mTapHintPanel})
        ViewHelper::setWidgetSwallowTouches(container, false);
    if (mTapHintPanel) mTapHintPanel->setVisible(false);

    mDistanceText = findWidget<eng::ui::Text>("distanceText");
    mUnitText = findWidget<eng::ui::Text>("unitText");
    mCoinText = findWidget<eng::ui::Text>("coinText");
    mDebugText = findWidget<eng::ui::Text>("debugText");
    mEnergyText = findWidget<eng::ui::Text>("energyText");
    mEnergyBar = findWidget<eng::ui::LoadingBar>("energyBar");
    mEnergyParticle = findWidget<eng::ParticleSystem>("energyParticle");
    if (mEnergyParticle) {
        mEnergyParticle->setVisible(false);
        mEnergyParticle->setDuration(kEnergyParticleTime);
    }
    if (mCoinText) {
        mCoinText->setString("0");
        mCoinTextScale = mCoinText->getScale();
    }
    if (mDebugText) mDebugText->setVisible(GameManager::instance()->isDebugMode());

    mPauseButton = bindButton("pauseButton", [this] { pauseGame(); });
    mCapsuleButton = bindButton("capsuleButton", [] {
        GameWorld* world = GameWorld::instance();
        // Pressed during the dying animation or the countdown: nothing to set off.
        if (world->isGameRunning()) world->activateCapsule();
    });
    disableCapsuleButton();

    mDistanceBar = findWidget<eng::Node>("distanceBar");
    if (mDistanceBar) {
        mDistanceMask = CircularMaskNode::create();
        if (mDistanceMask) {
            const eng::Size bar = mDistanceBar->getContentSize();
            mDistanceMask->setPosition(bar.width * 0.5f, bar.height * 0.5f);
            if (eng::Sprite* ring = eng::Sprite::create(kMeterRing)) mDistanceMask->addChild(ring);
            mDistanceMask->updateAngleByPercent(0.f);
            mDistanceBar->addChild(mDistanceMask);
        }
    }
    mDistanceDigits = 1;
    placeUnitText();
    logScreenInfo();
}

void GameSceneLayer::placeItemEffectUI() {
    GameWorld* world = GameWorld::instance();
    if (world->getGameUILayer() != this) return;
    eng::Node* layer = world->getEffectUILayer();
    if (!layer) return;
    // Just below the top bar (or the screen's top edge without one), in the effect layer's space.
    const float barBottom = mTopPanel ? mTopPanel->convertToWorldSpace(eng::Vec2::ZERO).y
                                      : convertToWorldSpace(eng::Vec2(0.f, getContentSize().height)).y;
    const eng::Vec2 at = layer->convertToNodeSpace(
        eng::Vec2(kItemEffectLeft, barBottom - kItemEffectGap - kItemEffectPanelHeight));
    world->setItemEffectUIPos(eng::Vec2(kItemEffectLeft, at.y));
}

void GameSceneLayer::onViewSizeChanged() {
    ScreenLayer::onViewSizeChanged();
    placeItemEffectUI();
    if (GameWorld::instance()->getGameUILayer() == this) {
        if (auto* pause =
                dynamic_cast<StateLogicPause*>(GameWorld::instance()->getStateLogic(GameWorld::State::Pause)))
            pause->placeCountDown();
    }
    if (!mParallaxLayer || mParallaxLayer->getContentSize() == getContentSize()) return;
    // The background's layers are cut to its size when it is built: a new one, where the old stood.
    SpaceParallaxLayer* old = mParallaxLayer;
    SpaceParallaxLayer* fresh = SpaceParallaxLayer::create();
    if (!fresh) return;
    fresh->setBg1(old->getBg1());
    fresh->setBg2(old->getBg2());
    fresh->setSpaceObjectID(old->getSpaceObjectID());
    fresh->setScrollY(old->getScrollY());
    fresh->setScrollX(old->getScrollX());
    const bool drifting = old->isSelfUpdating();
    old->removeFromParent();
    mParallaxLayer = fresh;
    addChild(fresh, kParallaxZOrder);
    if (drifting) fresh->setDrifting(true);
    GameWorld* world = GameWorld::instance();
    if (world->getGameUILayer() == this) world->setParallaxLayer(fresh);
}

void GameSceneLayer::logScreenInfo() {
    if (!mUIPanel) return;
    const eng::Size layer = getContentSize();
    const eng::Size panel = mUIPanel->getContentSize();
    const eng::Vec2 at = mUIPanel->getPosition();
    char info[256];
    std::snprintf(info, sizeof info,
                  "LayerSize: (%.0f, %.0f)\nuiPanelSize:(%.0f, %.0f)\nuiPanelPos:(%.0f, %.0f)\n"
                  "uiPanelRect:(%.0f, %.0f, %.0f, %.0f)",
                  layer.width, layer.height, panel.width, panel.height, at.x, at.y, at.x, at.y, panel.width,
                  panel.height);
    ENG_LOGD("GameScreen: screenInfo:\n%s\n", info);
}

// --- entering and leaving --------------------------------------------------------------------

void GameSceneLayer::onEnter() {
    ScreenLayer::onEnter();
    GameWorld* world = GameWorld::instance();
    eng::Node* host = mWorldParent ? mWorldParent : this;
    if (world->getParent() != host) {
        if (world->getParent()) world->removeFromParentAndCleanup(false);
        // Without its place in the layout the world still plays, under the HUD.
        host->addChild(world, mWorldParent ? 0 : kWorldFallbackZOrder);
    }
    world->setEventCallback([this](GameWorld* sender, GameWorldEvent event, float value) {
        handleWorldEvent(sender, event, value);
    });
    world->setGameUILayer(this);
    world->setParallaxLayer(mParallaxLayer);
    placeItemEffectUI();
    GameSound::playMusic(GameSound::Music::InGame);
    if (mStartOnEnter && !mStarted) {
        mStarted = true;
        startGame();
        Analytics::instance()->logScreen(Analytics::Screen::Game);
    }
}

void GameSceneLayer::onExit() {
    GameWorld* world = GameWorld::instance();
    world->resetState();
    world->stop();
    if (world->getGameUILayer() == this) {
        world->setGameUILayer(nullptr);
        world->setParallaxLayer(nullptr);
        world->setEventCallback(nullptr);
    }
    eng::Node* host = mWorldParent ? mWorldParent : this;
    // The world outlives every screen: taken off without stopping its actions.
    if (world->getParent() == host) world->removeFromParentAndCleanup(false);
    GameSound::stop();
    ScreenLayer::onExit();
}

// --- world events ----------------------------------------------------------------------------

void GameSceneLayer::handleWorldEvent(GameWorld* sender, GameWorldEvent event, float value) {
    switch (event) {
        case GameWorldEvent::UpdateDistance:
            setPlayerDistance(value);
            if (mDebugText && mDebugText->isVisible())
                mDebugText->setString(GameWorld::instance()->getDebugInfo());
            break;
        case GameWorldEvent::UpdateEnergy:
            updateEnergy(static_cast<int>(value));
            break;
        case GameWorldEvent::GameOver:
            onGameOver();
            break;
        case GameWorldEvent::UpdateCoins:
            updateCoins(true);
            break;
        case GameWorldEvent::TapHint: {
            const bool show = value == 1.f;
            if (mTapHintPanel) mTapHintPanel->setVisible(show);
            if (mPauseButton) mPauseButton->setEnabled(!show);
            break;
        }
        default:
            break;
    }
}

void GameSceneLayer::showGameUI() {
    if (mUIPanel) mUIPanel->setVisible(true);
}

void GameSceneLayer::hideGameUI() {
    if (mUIPanel) mUIPanel->setVisible(false);
}

void GameSceneLayer::showGameWorld() {
    if (mWorldParent) mWorldParent->setVisible(true);
}

void GameSceneLayer::hideGameWorld() {
    if (mWorldParent) mWorldParent->setVisible(false);
}

void GameSceneLayer::setPlayerDistance(float metres) {
    // Nothing to show while frames are not drawn (a verifier replaying runs).
    if (!mDistanceText || !mUnitText || !eng::Director::instance().isDrawing()) return;
    const int digits = digitsOf(metres);
    if (digits != mDistanceDigits) {
        const float factor = digits > mDistanceDigits ? kFontShrink : kFontGrow;
        mDistanceText->setFontSize(mDistanceText->getFontSize() * factor);
        mUnitText->setFontSize(mUnitText->getFontSize() * factor);
        mDistanceDigits = digits;
        mShownMetres = -1;
    }
    const float whole = std::floor(metres);
    const int shown = static_cast<int>(whole);
    if (shown != mShownMetres) {
        mShownMetres = shown;
        char text[16];
        std::snprintf(text, sizeof text, "%d", shown);
        mDistanceText->setString(text);
        placeUnitText();
    }
    if (mDistanceMask) mDistanceMask->updateAngleByPercent((metres - whole) * 100.f);
}

void GameSceneLayer::placeUnitText() {
    if (!mDistanceText || !mUnitText) return;
    const float right = mDistanceText->getPositionX() + mDistanceText->getContentSize().width *
                                                            std::fabs(mDistanceText->getScaleX()) *
                                                            (1.f - mDistanceText->getAnchorPoint().x);
    mUnitText->setPositionX(right + kUnitGap);
}

void GameSceneLayer::setupEnergy() {
    if (mEnergyBar) mEnergyBar->setPercent(100.f);
    const int most = GameManager::instance()->getUserData()->getEnergyMax();
    if (mEnergyText) {
        char text[32];
        std::snprintf(text, sizeof text, "%d / %d", most, most);
        mEnergyText->setString(text);
    }
    mShownEnergy = mShownTotal = -1;
}

void GameSceneLayer::updateEnergy(int energy) {
    // Nothing to show while frames are not drawn (a verifier replaying runs).
    if (!eng::Director::instance().isDrawing()) return;
    Player* dog = GameWorld::instance()->getPlayer();
    const int total = dog ? static_cast<int>(dog->getTotalEnergy()) : 0;
    if (energy == mShownEnergy && total == mShownTotal) return;
    mShownEnergy = energy;
    mShownTotal = total;
    const float totalEnergy = dog ? dog->getTotalEnergy() : 0.f;
    if (mEnergyBar) mEnergyBar->setPercent(totalEnergy > 0.f ? energy * 100.f / totalEnergy : 0.f);
    if (mEnergyText) {
        char text[32];
        std::snprintf(text, sizeof text, "%d / %d", energy, total);
        mEnergyText->setString(text);
    }
}

void GameSceneLayer::updateCoins(bool animated) {
    if (!mCoinText || !eng::Director::instance().isDrawing()) return;
    char text[16];
    std::snprintf(text, sizeof text, "%d", GameManager::instance()->getUserData()->getTotalCoin());
    if (!animated) {
        mCoinText->setString(text);
        return;
    }
    mCoinText->stopAllActions();
    mCoinText->setString(text);
    mCoinText->setScale(kCoinPopScale * mCoinTextScale);
    // Every star taken pops the counter: one kept action, restarted each time.
    if (!mCoinPop) mCoinPop = eng::ScaleTo::create(kCoinPopTime, mCoinTextScale);
    mCoinText->runAction(mCoinPop.get());
}

void GameSceneLayer::playEnergyParticle() {
    if (!mEnergyParticle) return;
    mEnergyParticle->setVisible(true);
    mEnergyParticle->resetSystem();
}

void GameSceneLayer::enableCapsuleButton(int effectType) {
    const std::string picture = GameRes::getCapsuleButtonImageName(effectType);
    if (picture.empty() || !mCapsuleButton) {
        disableCapsuleButton();
        return;
    }
    mCapsuleButton->loadTextureNormal(picture);
    mCapsuleButton->setVisible(true);
    mCapsuleButton->setEnabled(true);
    mCapsuleEffectType = effectType;
}

void GameSceneLayer::disableCapsuleButton() {
    mCapsuleEffectType = 0;
    if (!mCapsuleButton) return;
    mCapsuleButton->setVisible(false);
    mCapsuleButton->setEnabled(false);
}

void GameSceneLayer::setTutorialUI(bool on) {
    ENG_LOGD("Enable Tutorial UI: flag=%d", on ? 1 : 0);
    for (eng::Node* node : {static_cast<eng::Node*>(mPauseButton), static_cast<eng::Node*>(mDistanceText),
                            static_cast<eng::Node*>(mUnitText), mDistanceBar}) {
        if (node) node->setVisible(!on);
    }
    if (!on) {
        mShownMetres = -1;
        setPlayerDistance(static_cast<float>(GameWorld::instance()->getPlayerDistance()));
    }
}

eng::Node* GameSceneLayer::addOneTimeAnimation(const std::string& csb, const eng::Vec2& position, float scale,
                                               bool removeAtEnd) {
    eng::Node* node = ViewHelper::createAnimationNode(csb, "active", false, removeAtEnd, nullptr);
    if (!node) return nullptr;
    node->setPosition(position);
    node->setScale(scale);
    addChild(node, kAnimationZOrder);
    return node;
}

// --- the run ---------------------------------------------------------------------------------

void GameSceneLayer::startGame() {
    showGameWorld();
    showGameUI();
    GameManager* manager = GameManager::instance();
    manager->resetReviveData();
    if (mDistanceMask) mDistanceMask->updateAngleByPercent(0.f);
    if (mDistanceText) mDistanceText->setFontSize(kDistanceFontSize);
    if (mUnitText) mUnitText->setFontSize(kUnitFontSize);
    mDistanceDigits = 1;
    mShownMetres = -1;
    if (mParallaxLayer) mParallaxLayer->setDrifting(false);
    mTutorialRun = manager->shouldShowTutorial();
    GameWorld* world = GameWorld::instance();
    world->resetState();
    world->changeState(manager->shouldShowTutorial() ? GameWorld::State::Tutorial
                                                     : GameWorld::State::NewGame);
    world->forceUpdate();
    world->start();
    Analytics::instance()->logEvent(Analytics::Category::InGame, Analytics::Action::OnEnter, "",
                                    world->getPlayerDistance());
}

void GameSceneLayer::pauseGame() {
    GameWorld* world = GameWorld::instance();
    if (world->isResuming()) {
        // Paused again during the resume countdown: the run waits behind the dialog once more
        // instead of starting while the player is away.
        world->recordInput(RunInputType::Pause);
        world->stopResuming();
        return;
    }
    if (!world->isGameRunning() || world->getPendingState() != GameWorld::State::None) return;
    world->recordInput(RunInputType::Pause);
    world->getEffectLayer()->pauseAllCaution();
    world->changeState(GameWorld::State::Pause);
}

void GameSceneLayer::showPauseDialog() {
    if (mPauseDialog) return;
    PauseDialog* dialog = PauseDialog::create();
    if (!dialog) {
        // No dialog to resume from: the run goes on after the countdown instead of waiting.
        ENG_LOGE("GameScreen: cannot show the pause dialog; resuming");
        GameWorld::instance()->changeState(GameWorld::State::Running);
        return;
    }
    dialog->setResumeListener([this] { onResumeGame(); });
    dialog->setBackHomeListener([this] { onBackHome(); });
    dialog->showAsDialog(this);
    mPauseDialog = dialog;
}

void GameSceneLayer::closePauseDialog() {
    if (!mPauseDialog) return;
    eng::RefPtr<PauseDialog> dialog = std::move(mPauseDialog);
    mPauseDialog = nullptr;
    dialog->closeDialog();
}

void GameSceneLayer::onResumeGame() {
    GameWorld* world = GameWorld::instance();
    if (world->getState() != GameWorld::State::Pause || world->getPendingState() != GameWorld::State::None)
        return;
    world->recordInput(RunInputType::Resume);
    world->changeState(GameWorld::State::Running);
}

void GameSceneLayer::onBackHome() {
    // The paused run is given up: it never reached its end, so the records stay as they are.
    GameWorld* world = GameWorld::instance();
    world->recordInput(RunInputType::Quit);
    world->reportRunEnded(true);
    closePauseDialog();
    hideGameUI();
    hideGameWorld();
    goHome();
}

void GameSceneLayer::goHome() {
    eng::Director& director = eng::Director::instance();
    if (director.getSceneStackSize() > 1) {
        director.popToRootScene();
        return;
    }
    // The first screen itself (started without a main screen): home is a new run here.
    ENG_LOGI("GameScreen: no main screen to return to; a new run starts");
    startGame();
}

void GameSceneLayer::onBackKey() {
    GameWorld* world = GameWorld::instance();
    if (world->getRunInputSource()) return;  // a replay takes no input of its own
    if (world->getState() == GameWorld::State::Running) {
        runClick([this] { pauseGame(); });
    } else if (world->getState() == GameWorld::State::Pause && !mPauseDialog) {
        onResumeGame();
    }
    // During the dying animation and the end of a run the dialogs take the back key.
}

void GameSceneLayer::showContinueOffer(bool allowVideo, std::function<void(GameContinueOption)> decide) {
    GameContinueDialog* dialog = nullptr;
    if (mKeptContinueDialog && mKeptContinueDialog->reopen()) {
        dialog = mKeptContinueDialog.get();
    } else {
        dialog = GameContinueDialog::create();
        if (!dialog) {
            ENG_LOGE("GameScreen: cannot show the continue offer; the run ends");
            if (decide) decide(GameContinueOption::NotContinue);
            return;
        }
        mKeptContinueDialog = dialog;
    }
    // No video offered where none could play (the first revive of a run only, and a provider must
    // have one ready).
    if (!allowVideo || !RewardedVideo::isAvailable()) dialog->hideWatchAd();
    mContinueDecide = std::move(decide);
    dialog->setCallback([this](GameContinueDialog* sender, GameContinueOption option) {
        // Taken out first: the answer may open the next offer, which sets its own.
        std::function<void(GameContinueOption)> answer = std::move(mContinueDecide);
        mContinueDecide = nullptr;
        sender->closeDialog();
        if (mContinueDialog == sender) mContinueDialog = nullptr;
        if (answer) answer(option);
    });
    dialog->showAsDialog(this);
    mContinueDialog = dialog;
}

void GameSceneLayer::answerContinueOffer(GameContinueOption option) {
    // The stars were taken (or the video watched) when the choice was made; only the answer is replayed.
    if (mContinueDialog) mContinueDialog->doCallback(option);
}

// --- the end of a run ------------------------------------------------------------------------

void GameSceneLayer::onGameOver() {
    GameWorld* world = GameWorld::instance();
    const int metres = world->getPlayerDistance();
    const int mapID = world->getMapID();
    // A run played to its end is what the rating prompt waits for (once a run, and not the
    // tutorial's run: a new player has seen nothing of the game yet).
    if (!world->isPlayerRecordWritten() && !mTutorialRun)
        RateAppHelper::getInstance()->increaseUserEventCounter();
    world->updatePlayerRecord();

    DogManager* dogs = DogManager::instance();
    const std::vector<int> unlocked = dogs->getNewUnlockedDogs();
    if (!unlocked.empty()) {
        showUnlockedDogs(unlocked);
    } else if (dogs->shouldShowSuggestion()) {
        showDogSuggestion(dogs->getSuggestedDogID());
    } else {
        showGameOverDialog();
    }

    Analytics::instance()->logDieMap(mapID, metres);
    if (mParallaxLayer) mParallaxLayer->setDrifting(true);
    hideGameWorld();
    hideGameUI();
}

UnlockDogLayer* GameSceneLayer::takeUnlockLayer() {
    constexpr size_t kKeptAnnouncements = 2;
    for (const eng::RefPtr<UnlockDogLayer>& kept : mKeptUnlockLayers)
        if (kept->reopen()) return kept.get();
    UnlockDogLayer* layer = UnlockDogLayer::create();
    if (layer && mKeptUnlockLayers.size() < kKeptAnnouncements) mKeptUnlockLayers.emplace_back(layer);
    return layer;
}

void GameSceneLayer::showUnlockedDogs(const std::vector<int>& dogs) {
    UnlockDogLayer* layer = takeUnlockLayer();
    if (!layer) {
        showGameOverDialog();
        return;
    }
    layer->setLayerSource([this] { return takeUnlockLayer(); });
    layer->setDogQueue(dogs);
    layer->setCloseCallback([this] {
        showGameOverDialog();
        GameSound::stopSound(GameSound::Sound::MusicUnlock);
    });
    layer->showAsDialog(this);
    GameSound::playSound(GameSound::Sound::MusicUnlock);
}

void GameSceneLayer::showDogSuggestion(int dogID) {
    DogSuggestionLayer* offer = DogSuggestionLayer::create();
    if (!offer) {
        showGameOverDialog();
        return;
    }
    offer->setDog(dogID);
    offer->setCallback([this](bool) { showGameOverDialog(); });
    offer->showAsDialog(this);
}

void GameSceneLayer::showGameOverDialog() {
    if (mGameOverDialog) return;
    GameOverDialog* dialog = nullptr;
    if (mKeptGameOverDialog && mKeptGameOverDialog->reopen()) {
        dialog = mKeptGameOverDialog.get();
    } else {
        dialog = GameOverDialog::create();
        if (!dialog) {
            ENG_LOGE("GameScreen: cannot show the game-over dialog; a new run starts");
            endRun();
            startGame();
            return;
        }
        mKeptGameOverDialog = dialog;
    }
    dialog->setOKListener([this](GameOverDialog*) { onGameOverPlayAgain(); });
    dialog->setCancelListener([this](GameOverDialog*) { onGameOverBackHome(); });
    dialog->setReviveListener([this](GameOverDialog*) { onGameOverRevive(); });
    dialog->setShareListener([this](GameOverDialog*) { onGameOverShare(); });
    dialog->showAsDialog(this);
    mGameOverDialog = dialog;
}

void GameSceneLayer::removeDialog() {
    if (!mGameOverDialog) return;
    eng::RefPtr<GameOverDialog> dialog = std::move(mGameOverDialog);
    mGameOverDialog = nullptr;
    dialog->close();
}

void GameSceneLayer::endRun() {
    ENG_LOGI("Player end the game!");
    GameWorld* world = GameWorld::instance();
    Analytics::instance()->logEvent(Analytics::Category::EndGame, Analytics::Action::PlayGame, "",
                                    world->getPlayerCollectedCoins());
    if (Player* dog = world->getPlayer()) dog->setCollectCoin(0);
}

void GameSceneLayer::onGameOverPlayAgain() {
    Analytics::instance()->logEvent(Analytics::Category::EndGame, Analytics::Action::PlayAgain, "",
                                    GameWorld::instance()->getPlayerDistance());
    removeDialog();
    endRun();
    startGame();
}

void GameSceneLayer::onGameOverBackHome() {
    Analytics::instance()->logEvent(Analytics::Category::EndGame, Analytics::Action::BackMain, "",
                                    GameWorld::instance()->getPlayerDistance());
    ENG_LOGD("OK button is clicked");
    removeDialog();
    endRun();
    // The rating prompt asks on the main screen, once the result has been seen and left: never
    // over the result, and never in the way of a tap on "Play again".
    const bool askRating = !mTutorialRun && eng::Director::instance().getSceneStackSize() > 1;
    goHome();
    if (!askRating) return;
    // Two hops: the first task may still run in this frame, before the main screen has replaced
    // this one; the task it posts runs in a later frame, over the main screen.
    eng::Director::instance().performInMainThread([] {
        eng::Director::instance().performInMainThread([] { GameManager::instance()->showRateNotice(); });
    });
}

void GameSceneLayer::onGameOverRevive() {
    GameWorld* world = GameWorld::instance();
    Analytics::instance()->logEvent(Analytics::Category::EndGame, Analytics::Action::Revive, "",
                                    world->getPlayerDistance());
    world->recordInput(RunInputType::ReviveAfterEnd);
    removeDialog();
    if (mParallaxLayer) mParallaxLayer->setDrifting(false);
    showGameWorld();
    if (Player* dog = world->getPlayer()) dog->stopDyingAnimation();
    world->revivePlayer();
}

void GameSceneLayer::onGameOverShare() {
    const int metres = GameWorld::instance()->getPlayerDistance();
    Analytics::instance()->logEvent(Analytics::Category::EndGame, Analytics::Action::Share, "", metres);
    GameManager::instance()->share(metres);
}
