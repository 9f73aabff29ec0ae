// The run's states: what entering, updating and leaving each one does.
#include "world/StateLogic.h"

#include <cstdio>
#include <memory>

#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "mapgen/MapLevelManager.h"
#include "progression/GameManager.h"
#include "progression/TutorialManager.h"
#include "progression/UserGameData.h"
#include "world/EffectLayer.h"
#include "world/GameTouchLayer.h"
#include "world/GameWorld.h"
#include "world/ModelLayer.h"
#include "world/Player.h"
#include "world/TutorialLayer.h"

#if __has_include("engine/nodes/Label.h")
#include "engine/nodes/DrawNode.h"
#include "engine/nodes/Label.h"
#define ZW_HAVE_LABEL 1
#endif

namespace {

template <class T>
T* createState() {
    T* state = new T();
    state->autorelease();
    return state;
}

}  // namespace

// --- StateLogic ------------------------------------------------------------------------------

void StateLogic::sendEvent(GameWorldEvent event, float value) {
    if (mGameWorld) mGameWorld->sendEvent(event, value);
}

GameWorldUI* StateLogic::getUILayer() const {
    return mGameWorld ? mGameWorld->getGameUILayer() : nullptr;
}

// --- new game --------------------------------------------------------------------------------

StateLogicNewGame* StateLogicNewGame::create() {
    return createState<StateLogicNewGame>();
}

void StateLogicNewGame::enterState() {
    sendEvent(GameWorldEvent::TapHint, 0.f);
    if (mGameWorld) mGameWorld->resetGame();
}

void StateLogicNewGame::update(float dt) {
    if (mGameWorld) mGameWorld->changeState(GameWorld::State::Running);
}

// --- running ---------------------------------------------------------------------------------

StateLogicRunning* StateLogicRunning::create() {
    return createState<StateLogicRunning>();
}

void StateLogicRunning::enterState() {
    if (mGameWorld) mGameWorld->setUserTouchEnable(true);
}

void StateLogicRunning::update(float dt) {
    GameWorld* world = mGameWorld;
    if (!world) return;
    if (world->needNewMapData()) world->generateNewMapData();

    Player* player = world->getPlayer();
    MapLevelManager* levels = MapLevelManager::instance();
    if (player && levels->needSpeedUp(player->getPositionY())) levels->updatePlayerSpeed(player);

    world->getModelLayer()->update(dt);
    sendEvent(GameWorldEvent::UpdateDistance, world->getPlayerDistanceFloat());

    // The dog may have been replaced while the models moved; ask again.
    player = world->getPlayer();
    if (player && player->regenerateEnergy(dt)) {
        sendEvent(GameWorldEvent::UpdateEnergy,
                  static_cast<float>(static_cast<int>(player->getPlayerEnergy())));
    }
    world->moveCameraToPlayer();
    if (world->handleCollisionLogic()) world->handleGameOver();
}

// --- pause -----------------------------------------------------------------------------------

StateLogicPause* StateLogicPause::create() {
    return createState<StateLogicPause>();
}

StateLogicPause::~StateLogicPause() {
#ifdef ZW_HAVE_LABEL
    if (mCountDownLabel) mCountDownLabel->release();
#endif
}

void StateLogicPause::enterState() {
    GameWorldUI* ui = getUILayer();
    if (!mGameWorld || !ui) return;  // no screen: nothing to show, touch stays as it was
    mGameWorld->setUserTouchEnable(false);
    ui->showPauseDialog();
    ui->hideInGameUI();
    mGameWorld->getModelLayer()->pauseAllModel();
}

bool StateLogicPause::exitState() {
    if (!mGameWorld) return true;
    if (GameWorldUI* ui = getUILayer()) ui->closePauseDialog();
#ifdef ZW_HAVE_LABEL
    if (mCountDownLabel) {
        // A countdown still running (resume pressed twice) is replaced by the new one.
        mCountDownLabel->stopAllActions();
        mCountDownLabel->removeFromParent();
        mCountDownLabel->release();
        mCountDownLabel = nullptr;
    }
    eng::Label* label = eng::Label::createWithTTF("", kCountDownFont, kCountDownFontSize);
    if (label) {
        label->setTextColor(eng::Color4B{49, 216, 212, 255});
        label->setScale(0.5f);
        label->setAnchorPoint(eng::Vec2{0.5f, 0.5f});
        // A dark disc behind the number, so it reads over the sky and the planet alike; it fades
        // with the number (opacity cascades).
        if (auto* backing = eng::DrawNode::create()) {
            backing->drawDot(eng::Vec2::ZERO, kCountDownBackingRadius,
                             eng::Color4F(20.f / 255.f, 16.f / 255.f, 44.f / 255.f, 0.86f));
            backing->setName(kCountDownBackingName);
            label->addChild(backing, -1);
        }
        label->retain();
        mCountDownLabel = label;
        placeCountDown();
        mGameWorld->addChild(label);
    }
#endif
    mCountDown = 3;
    mIsEnd = false;
    showCountDown();
    return false;
}

void StateLogicPause::stopCountDown() {
#ifdef ZW_HAVE_LABEL
    if (mCountDownLabel) {
        mCountDownLabel->stopAllActions();
        mCountDownLabel->removeFromParent();
        mCountDownLabel->release();
        mCountDownLabel = nullptr;
    }
#endif
    mCountDown = 0;
    mIsEnd = true;
    // The world, models and cautions are still frozen: the countdown resumes them only at its end.
    enterState();
}

void StateLogicPause::placeCountDown() {
#ifdef ZW_HAVE_LABEL
    if (!mCountDownLabel) return;
    eng::Director& director = eng::Director::instance();
    const eng::Size visible = director.getVisibleSize();
    const eng::Vec2 origin = director.getVisibleOrigin();
    mCountDownLabel->setPosition(origin.x + visible.width * 0.5f, origin.y + visible.height * 0.5f);
#endif
}

void StateLogicPause::showCountDown() {
#ifdef ZW_HAVE_LABEL
    if (!mCountDownLabel) {
        endCountDown();
        return;
    }
    if (mCountDown > 0) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", mCountDown);
        mCountDownLabel->setString(text);
    } else {
        mCountDownLabel->setString("Go");
    }
    if (eng::Node* backing = mCountDownLabel->getChildByName(kCountDownBackingName)) {
        const eng::Size size = mCountDownLabel->getContentSize();
        backing->setPosition(size.width * 0.5f, size.height * 0.5f);
    }
    mCountDownLabel->setVisible(true);
    mCountDownLabel->setOpacity(0);
    mCountDownLabel->runAction(
        eng::Sequence::create(eng::FadeIn::create(kFadeInTime), eng::DelayTime::create(kHoldTime),
                              eng::FadeOut::create(kFadeOutTime), eng::CallFunc::create([this]() {
                                  --mCountDown;
                                  if (mCountDown >= 0) {
                                      showCountDown();
                                  } else {
                                      endCountDown();
                                  }
                              })));
#else
    // Without text labels there is nothing to count down on.
    endCountDown();
#endif
}

void StateLogicPause::endCountDown() {
    if (GameWorldUI* ui = getUILayer()) ui->showInGameUI();
    if (mGameWorld) {
        mGameWorld->getModelLayer()->resumeAllModel();
        mGameWorld->getEffectLayer()->resumeAllCaution();
    }
    mIsEnd = true;
#ifdef ZW_HAVE_LABEL
    if (mCountDownLabel) {
        // Removed from inside its own action: keep it alive until the action has returned.
        eng::Label* label = mCountDownLabel;
        mCountDownLabel = nullptr;
        label->removeFromParentAndCleanup(false);
        label->autorelease();
    }
#endif
    if (mGameWorld) mGameWorld->setUserTouchEnable(true);
}

// --- tutorial --------------------------------------------------------------------------------

StateLogicTutorial* StateLogicTutorial::create() {
    return createState<StateLogicTutorial>();
}

StateLogicTutorial::~StateLogicTutorial() {
    if (mTutorialLayer) mTutorialLayer->release();
}

void StateLogicTutorial::enterState() {
    if (!mGameWorld) return;
    TutorialManager::instance()->loadTutorialData();
    mGameWorld->setShowTutorial(true);
    mGameWorld->resetGame();
    mGameWorld->setUserTouchEnable(false);
    sendEvent(GameWorldEvent::TapHint, 0.f);
    if (mTutorialLayer) {
        // A tutorial left without its exit (the world was reset under it).
        mTutorialLayer->removeFromParent();
        mTutorialLayer->release();
        mTutorialLayer = nullptr;
    }
    mTutorialLayer = TutorialLayer::create(mGameWorld);
    if (mTutorialLayer) {
        mTutorialLayer->retain();
        mGameWorld->addChild(mTutorialLayer, kTutorialLayerZOrder);
        mTutorialLayer->reset();
    }
    if (GameWorldUI* ui = getUILayer()) ui->setTutorialUI(true);
}

void StateLogicTutorial::update(float dt) {
    if (!mTutorialLayer) {
        ENG_LOGE("StaticLogicTutorial: tutorial Layer undefine!!!");
        return;
    }
    if (!mGameWorld) return;
    mTutorialLayer->update(dt);
    // The step with the slanted line holds the world still once it has started, even when it does
    // not wait; before that the dog has to climb to where it starts.
    const bool slopeShown =
        mTutorialLayer->getCurrentStep() == kSlopeStepIndex &&
        mTutorialLayer->getTutorialStep()->getState() != TutorialStep::State::StepNotStart;
    if (!mTutorialLayer->isWaitForPlayer() && !slopeShown) {
        mGameWorld->getModelLayer()->update(dt);
        mGameWorld->moveCameraToPlayer();
        // The tutorial cannot be lost: a hurt dog is ignored.
        mGameWorld->handleCollisionLogic();
    }
    if (mTutorialLayer->isDone()) {
        if (GameWorldUI* ui = getUILayer()) ui->setTutorialUI(false);
        mGameWorld->changeState(GameWorld::State::Running);
    }
}

bool StateLogicTutorial::exitState() {
    if (mTutorialLayer) {
        mTutorialLayer->removeFromParent();
        mTutorialLayer->release();
        mTutorialLayer = nullptr;
    }
    if (mGameWorld) {
        mGameWorld->getGameTouchLayer()->hideTouchIndicator();
        mGameWorld->setUserTouchEnable(true);
        mGameWorld->setShowTutorial(false);
    }
    GameManager::instance()->turnOffTutorial();
    return true;
}

// --- game over -------------------------------------------------------------------------------

StateLogicGameOver* StateLogicGameOver::create() {
    return createState<StateLogicGameOver>();
}

void StateLogicGameOver::enterState() {
    if (!mGameWorld) return;
    // The run's distance is the one at the hit: the dying animation lifts the dog, and the score
    // and the records are written once, when the run has ended for good.
    mGameWorld->freezePlayerDistance();
    mGameOverAnimationTime = 0.f;
    mAnimationDone = false;
    mGameWorld->setUserTouchEnable(false);
    mGameWorld->getGameTouchLayer()->clearTouchIndicator();
    if (Player* player = mGameWorld->getPlayer()) player->showDyingAnimation();
}

void StateLogicGameOver::update(float dt) {
    if (mAnimationDone) return;
    mGameOverAnimationTime += dt;
    if (mGameOverAnimationTime < kAnimationTime) return;
    mGameOverAnimationTime = 0.f;
    mAnimationDone = true;
    onAnimationEnd();
}

void StateLogicGameOver::onAnimationEnd() {
    if (mGameWorld && mGameWorld->getReviveCount() < kMaxReviveCount) {
        showContinueOffer();
    } else {
        endGame();
    }
}

void StateLogicGameOver::showContinueOffer() {
    GameWorldUI* ui = getUILayer();
    if (!ui) {
        // Nobody to ask: the run ends.
        ENG_LOGW("StateLogicGameOver: no game screen for the continue offer");
        endGame();
        return;
    }
    // A revive already used since the screen started a run leaves only the star choice.
    const bool allowVideo = GameManager::instance()->getReviveCount() <= 0;
    // The decision counts once, however often the screen calls back.
    auto decided = std::make_shared<bool>(false);
    eng::RefPtr<StateLogicGameOver> self(this);
    ui->showContinueOffer(allowVideo, [self, decided](GameContinueOption option) {
        if (*decided) {
            ENG_LOGW("StateLogicGameOver: continue decision already taken, %d ignored",
                     static_cast<int>(option));
            return;
        }
        *decided = true;
        self->handleContinueOption(option);
    });
}

void StateLogicGameOver::handleContinueOption(GameContinueOption option) {
    ENG_LOGD("debug: %d", static_cast<int>(option));
    if (mGameWorld) mGameWorld->recordInput(RunInputType::Continue, 0.f, 0.f, static_cast<int32_t>(option));
    switch (option) {
        case GameContinueOption::WatchAd:
            revive();
            break;
        case GameContinueOption::UseStar:
            if (mGameWorld) mGameWorld->updateCoins(false);
            revive();
            break;
        case GameContinueOption::NotContinue:
        default:
            endGame();
            break;
    }
}

void StateLogicGameOver::revive() {
    GameManager::instance()->increaseRevive();
    if (!mGameWorld) return;
    if (Player* player = mGameWorld->getPlayer()) player->stopDyingAnimation();
    mGameWorld->revivePlayer();
}

void StateLogicGameOver::endGame() {
    if (mGameWorld) mGameWorld->reportRunEnded(false);
    sendEvent(GameWorldEvent::GameOver, 0.f);
}
