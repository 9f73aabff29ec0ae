// The development screen of `zigwalk --quick-run`.
#include "scenes/QuickRunScene.h"

#include <algorithm>
#include <cstdio>

#include "actors/ItemEffect.h"
#include "actors/ItemEffectFactory.h"
#include "app/GameRes.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/nodes/DrawNode.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "mapgen/MapLevelDataCache.h"
#include "mapgen/MapLevelManager.h"
#include "progression/GameManager.h"
#include "progression/PlanetData.h"
#include "progression/PlanetManager.h"
#include "progression/UserGameData.h"
#include "world/EffectLayer.h"
#include "world/GameWorld.h"
#include "world/Player.h"

namespace {

constexpr const char* kFont = "fonts/default.ttf";
constexpr float kFontSize = 14.f;
constexpr int kUIZOrder = 100;
// Energy attributes for a dog that got none (no mastery catalogue among the assets yet).
constexpr float kDevTotalEnergy = 100.f;
constexpr float kDevLineCost = 20.f;
constexpr float kDevRegenerate = 5.f;

// Returns null when the text cannot be created, so init() has to check its results. The scene's
// label members are plain pointers: it is being a child of the scene that keeps the labels alive.
eng::Label* makeLabel(eng::Node* parent, const std::string& text, const eng::Vec2& position,
                      const eng::Vec2& anchor) {
    eng::Label* label = eng::Label::createWithTTF(text, kFont, kFontSize);
    if (!label) return nullptr;
    label->setAnchorPoint(anchor);
    label->setPosition(position);
    parent->addChild(label, kUIZOrder);
    return label;
}

// --quick-run-effect presses the capsule button this many frames after the run starts, and again
// as often while it shows.
constexpr long kStartEffectPressDelay = 60;

// A null or hidden node is never hit. That lets the touch handler test mCapsulePicture while there
// is none, and keeps hidden buttons and messages from taking touches.
bool hit(const eng::Node* node, const eng::Vec2& at) {
    return node && node->isVisible() && node->getBoundingBox().containsPoint(at);
}

}  // namespace

QuickRunScene* QuickRunScene::create() {
    return eng::createNode<QuickRunScene>();
}

bool QuickRunScene::init() {
    if (!eng::Scene::init()) return false;
    mWorld = GameWorld::instance();
    const eng::Size size = eng::Director::instance().getVisibleSize();
    // Rows count down from here in steps of 18: on a screen 480 high the distance stands at 472
    // and the energy at 454.
    const float top = size.height - 8.f;

    mDistanceLabel = makeLabel(this, "Distance: 0 m", {8.f, top}, {0.f, 1.f});
    mEnergyLabel = makeLabel(this, "Energy: 0", {8.f, top - 18.f}, {0.f, 1.f});
    // Top right, under the pause button: the item effect panel sits at (10, top - 70).
    mStarLabel = makeLabel(this, "Stars: 0", {size.width - 8.f, top - 18.f}, {1.f, 1.f});
    mPauseButton = makeLabel(this, "[ Pause ]", {size.width - 8.f, top}, {1.f, 1.f});
    mMessageLabel = makeLabel(this, "", {size.width * 0.5f, size.height * 0.6f}, {0.5f, 0.5f});
    // These five labels are used without a null check in the rest of the class, so a screen that
    // lacks one of them must not come up.
    if (!mDistanceLabel || !mEnergyLabel || !mStarLabel || !mPauseButton || !mMessageLabel) return false;
    mMessageLabel->setAlignment(eng::TextHAlignment::Center);
    mMessageLabel->setVisible(false);
    // Where the capsule pick-up flies to: (right edge - 30, 30).
    mCapsuleButton = makeLabel(this, "", {size.width - 8.f, 56.f}, {1.f, 0.5f});
    if (mCapsuleButton) mCapsuleButton->setVisible(false);

    // The selected planet's first background, still: the scrolling backgrounds come with the
    // game screen.
    if (PlanetData* planet =
            PlanetManager::instance()->getPlanetData(PlanetManager::instance()->getSelectedPlanet())) {
        // A planet without a background name, or a picture that cannot be loaded, only leaves the
        // screen without a background; init() goes on.
        if (eng::Sprite* bg = planet->getFirstBg().empty()
                                  ? nullptr
                                  : eng::Sprite::create("lowres/" + planet->getFirstBg())) {
            bg->setAnchorPoint({0.5f, 0.f});
            bg->setPosition(size.width * 0.5f, 0.f);
            const eng::Size picture = bg->getContentSize();
            // The larger ratio makes the picture cover the whole screen. A 640 x 480 picture on a
            // 320 x 480 screen gives max(0.5, 1) = 1, so it keeps its size and 160 points hang
            // over on each side. A picture of zero width stays unscaled.
            if (picture.width > 0.f)
                bg->setScale(std::max(size.width / picture.width, size.height / picture.height));
            // Below the world, which onEnter() adds at 0, and the labels at kUIZOrder.
            addChild(bg, -1);
        }
    }

    // The screen's buttons sit above the world and take their touches first.
    auto* touches = eng::EventListenerTouchOneByOne::create();
    // A touch that the handler claims by returning true goes no further; one it refuses can still
    // reach the world below.
    touches->setSwallowTouches(true);
    touches->onTouchBegan = [this](eng::Touch* touch, eng::Event*) {
        const eng::Vec2 at = touch->getLocation();
        if (hit(mPauseButton, at)) {
            togglePause();
            return true;
        }
        if (hit(mCapsuleButton, at) || hit(mCapsulePicture, at)) {
            pressCapsuleButton();
            return true;
        }
        // The label is centred on its position, so its x splits the two choices of the offer. On a
        // screen 320 wide the middle is 160: a tap at 120 revives and one at 200 gives up.
        if (mDecide && hit(mMessageLabel, at)) {
            answerContinueOffer(at.x < mMessageLabel->getPositionX() ? GameContinueOption::UseStar
                                                                     : GameContinueOption::NotContinue);
            return true;
        }
        if (mRunOver && hit(mMessageLabel, at)) {
            startNewRun();
            return true;
        }
        return false;
    };
    // Tied to the pause label at kUIZOrder and not to the scene, because the listener's turn
    // follows the place of its node in the scene graph.
    eng::Director::instance().getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches,
                                                                                           mPauseButton);

    auto* keys = eng::EventListenerKeyboard::create();
    keys->onKeyPressed = [this](eng::KeyCode key, eng::Event*) { onKey(static_cast<int>(key)); };
    eng::Director::instance().getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);

    schedule(
        [this](float) {
            // Runs on across restarts, so startNewRun() sets its press frame relative to the
            // current count.
            ++mFrame;
            // Pressed again each second while the button shows: missiles wait for enemies in range.
            if (mStartEffectPressFrame >= 0 && mFrame >= mStartEffectPressFrame &&
                (mFrame - mStartEffectPressFrame) % kStartEffectPressDelay == 0) {
                // With a run started at frame 100, the presses fall on frames 160, 220, 280 and so
                // on. pressCapsuleButton() ignores those that come while the button is hidden or
                // the world is not running.
                pressCapsuleButton();
            }
        },
        "quickRunFrame");
    return true;
}

// A missing configuration is logged and not fatal: the two later steps still run. The application
// calls this before it creates the screen, because entering the screen starts a run at once.
void QuickRunScene::loadCourse() {
    MapLevelManager* levels = MapLevelManager::instance();
    if (!levels->loadConfig()) ENG_LOGE("QuickRunScene: no level configuration; the course stays empty");
    levels->setMapCycleForPlanet(PlanetManager::instance()->getSelectedPlanet());
    MapLevelDataCache::instance()->loadAllMap();
}

void QuickRunScene::onEnter() {
    eng::Scene::onEnter();
    // The shared world may still hang under another screen, and a node can have only one parent.
    if (mWorld->getParent()) mWorld->removeFromParentAndCleanup(false);
    addChild(mWorld, 0);
    // The screen and the event callback are in place before startNewRun(), so what the world
    // reports while it sets up the run already reaches the labels.
    mWorld->setGameUILayer(this);
    mWorld->setEventCallback([this](GameWorld*, GameWorldEvent event, float value) {
        onWorldEvent(static_cast<int>(event), value);
    });
    startNewRun();
}

void QuickRunScene::onExit() {
    mWorld->stop();
    // The world lives longer than this scene and its callback holds a plain `this`; left in place,
    // both would point to a destroyed screen.
    mWorld->setGameUILayer(nullptr);
    mWorld->setEventCallback(nullptr);
    // The world outlives every screen: taken off without stopping its actions.
    mWorld->removeFromParentAndCleanup(false);
    eng::Scene::onExit();
}

void QuickRunScene::startNewRun() {
    mRunOver = false;
    // An offer still open from the last run is dropped without an answer, so its function is not
    // called into the new run.
    mDecide = nullptr;
    mMessageLabel->setVisible(false);
    GameManager::instance()->resetReviveData();
    mWorld->resetState();
    mWorld->changeState(GameWorld::State::NewGame);
    Player* dog = mWorld->getPlayer();
    // Checked after the change to NewGame, so values the dog got by then are kept. The rates and
    // the total are set before resetPlayerEnergy(), and the label is then refreshed by hand
    // through the same path as the world's own events.
    if (dog && dog->getTotalEnergy() <= 0.f) {
        ENG_LOGW("QuickRunScene: the dog has no energy attributes; using development values");
        dog->setTotalEnergy(kDevTotalEnergy);
        dog->setConsumeRate(kDevLineCost);
        dog->setRegenerateRate(kDevRegenerate);
        dog->resetPlayerEnergy();
        onWorldEvent(static_cast<int>(GameWorldEvent::UpdateEnergy), dog->getPlayerEnergy());
    }
    showInGameUI();
    if (mStartEffect > 0) {
        giveItemEffect(mStartEffect);
        // Counted from now, so each restart gets its full delay before the first press.
        mStartEffectPressFrame = mFrame + kStartEffectPressDelay;
    }
}

// Values are cut to whole numbers, not rounded: 12.9 shows as "Distance: 12 m", and an energy of
// 0.7 shows as 0. Stars do not come this way; updateCoins() writes them.
void QuickRunScene::onWorldEvent(int event, float value) {
    char text[64];
    switch (static_cast<GameWorldEvent>(event)) {
        case GameWorldEvent::UpdateDistance:
            std::snprintf(text, sizeof text, "Distance: %d m", static_cast<int>(value));
            mDistanceLabel->setString(text);
            break;
        case GameWorldEvent::UpdateEnergy:
            std::snprintf(text, sizeof text, "Energy: %d", static_cast<int>(value));
            mEnergyLabel->setString(text);
            break;
        case GameWorldEvent::GameOver:
            // The same end-of-run record update as the game screen's.
            mWorld->updatePlayerRecord();
            // Opens the tap on the message and the N key for a new run. Clearing mDecide with it
            // keeps R, G and a tap from answering an offer of the run that has ended.
            mRunOver = true;
            mDecide = nullptr;
            mMessageLabel->setString("Run over\nTap here or press N for a new run");
            mMessageLabel->setVisible(true);
            break;
        case GameWorldEvent::UpdateCoins:
        case GameWorldEvent::TapHint:
            break;
    }
}

void QuickRunScene::onKey(int key) {
    switch (static_cast<eng::KeyCode>(key)) {
        case eng::KeyCode::P:
            togglePause();
            break;
        case eng::KeyCode::R:
            // R asks for the video where one is allowed, while a tap on the message's left half
            // asks for the star revive.
            if (mDecide)
                answerContinueOffer(mAllowVideo ? GameContinueOption::WatchAd : GameContinueOption::UseStar);
            break;
        case eng::KeyCode::G:
            if (mDecide) answerContinueOffer(GameContinueOption::NotContinue);
            break;
        case eng::KeyCode::N:
            // N does nothing during a run, so a stray press cannot throw the run away.
            if (mRunOver) startNewRun();
            break;
        case eng::KeyCode::C:
            pressCapsuleButton();
            break;
        case eng::KeyCode::Num1:
        case eng::KeyCode::Num2:
        case eng::KeyCode::Num3:
        case eng::KeyCode::Num4:
        case eng::KeyCode::Num5:
        case eng::KeyCode::Num6:
            // Relies on the digit key codes being consecutive: Num3 minus Num0 gives effect type
            // 3.
            giveItemEffect(key - static_cast<int>(eng::KeyCode::Num0));
            break;
        default:
            break;
    }
}

// Acts only in Running and Pause. While the paused world has another state pending, a further
// press is ignored, so a resume is not asked for twice.
void QuickRunScene::togglePause() {
    if (mWorld->getState() == GameWorld::State::Running) {
        // The screen freezes the caution signs before asking for the pause.
        mWorld->getEffectLayer()->pauseAllCaution();
        mWorld->changeState(GameWorld::State::Pause);
    } else if (mWorld->getState() == GameWorld::State::Pause &&
               mWorld->getPendingState() == GameWorld::State::None) {
        mWorld->changeState(GameWorld::State::Running);
    }
}

// One message label serves the pause, the continue offer and the end of the run, so each text
// replaces the one before.
void QuickRunScene::showPauseDialog() {
    mPauseButton->setString("[ Resume ]");
    mPauseButton->setVisible(true);
    mMessageLabel->setString("Paused\nP or Resume to go on");
    mMessageLabel->setVisible(true);
}

void QuickRunScene::closePauseDialog() {
    mPauseButton->setString("[ Pause ]");
    mMessageLabel->setVisible(false);
}

void QuickRunScene::showInGameUI() {
    mDistanceLabel->setVisible(true);
    mEnergyLabel->setVisible(true);
    mStarLabel->setVisible(true);
    mPauseButton->setString("[ Pause ]");
    mPauseButton->setVisible(true);
}

void QuickRunScene::hideInGameUI() {
    // The pause button stays: it is also the resume button of this screen.
    mDistanceLabel->setVisible(false);
    mEnergyLabel->setVisible(false);
    mStarLabel->setVisible(false);
}

// Both numbers are read anew on each call, so the screen keeps no count of its own: 12 stars in
// this run and 340 saved give "Stars: 12 (saved 340)". The animated flag has no effect here.
void QuickRunScene::updateCoins(bool animated) {
    char text[64];
    std::snprintf(text, sizeof text, "Stars: %d (saved %d)", mWorld->getPlayerCollectedCoins(),
                  GameManager::instance()->getUserData()->getTotalCoin());
    mStarLabel->setString(text);
}

// A filled mDecide is itself the mark that an offer is open: the keys, the message tap and
// isContinueOfferShown() all test it.
void QuickRunScene::showContinueOffer(bool allowVideo, std::function<void(GameContinueOption)> decide) {
    mAllowVideo = allowVideo;
    mDecide = std::move(decide);
    // A development screen takes no stars: its revive is free.
    mMessageLabel->setString("Hurt!\n[ Revive (R) ]   [ Give up (G) ]");
    mMessageLabel->setVisible(true);
}

void QuickRunScene::answerContinueOffer(GameContinueOption option) {
    if (!mDecide) return;
    auto decide = std::move(mDecide);
    // A moved-from std::function is not sure to be empty, so it is cleared by hand. This happens
    // before the call, so a second answer finds no offer, and decide() may open a new one or end
    // the run without its text being hidden afterwards.
    mDecide = nullptr;
    mMessageLabel->setVisible(false);
    if (option == GameContinueOption::WatchAd && !mAllowVideo) option = GameContinueOption::UseStar;
    decide(option);
}

void QuickRunScene::showCapsuleButton(int effectType) {
    static const char* const kNames[] = {"",     "invulnerable", "shield",  "time stop",
                                         "slow", "star magnet",  "missiles"};
    // Types outside 0 to 6 show "?" instead of reading past the table.
    const char* name = effectType >= 0 && effectType <= 6 ? kNames[effectType] : "?";
    mCapsuleButton->setString(std::string("[ Capsule: ") + name + " (C) ]");
    mCapsuleButton->setVisible(true);
    // The button can be shown again for another effect, so the old picture goes first; otherwise
    // the two would lie on top of each other.
    if (mCapsulePicture) mCapsulePicture->removeFromParent();
    mCapsulePicture = nullptr;
    const std::string picture = GameRes::getCapsuleButtonImageName(effectType);
    if (eng::Sprite* sprite = picture.empty() ? nullptr : eng::Sprite::create(picture)) {
        const eng::Size size = eng::Director::instance().getVisibleSize();
        sprite->setScale(0.4f);
        sprite->setPosition(size.width - 30.f, 30.f);
        addChild(sprite, kUIZOrder);
        // Kept as a plain pointer for the touch test and for removal; the scene owns the sprite.
        mCapsulePicture = sprite;
    }
}

void QuickRunScene::hideCapsuleButton() {
    if (mCapsuleButton) mCapsuleButton->setVisible(false);
    if (mCapsulePicture) mCapsulePicture->removeFromParent();
    // Removal may destroy the sprite, so the pointer must not outlive it: the touch handler reads
    // it on the next touch.
    mCapsulePicture = nullptr;
}

// The tap, the C key and the timed press all come through here, so the one guard covers them all.
void QuickRunScene::pressCapsuleButton() {
    if (!mCapsuleButton || !mCapsuleButton->isVisible() || !mWorld->isGameRunning()) return;
    mWorld->activateCapsule();
}

void QuickRunScene::giveItemEffect(int type) {
    Player* dog = mWorld->getPlayer();
    ItemEffect* effect = ItemEffectFactory::createTypicalEffect(type);
    if (dog && effect) dog->attachItemEffect(effect);
}

bool QuickRunApp::applicationDidFinishLaunching() {
    if (!AppDelegate::applicationDidFinishLaunching()) return false;
    QuickRunScene::loadCourse();
    QuickRunScene* scene = QuickRunScene::create();
    if (!scene) {
        ENG_LOGE("QuickRunApp: cannot create the development screen");
        return false;
    }
    // Set before the scene is entered: onEnter() starts the first run, which already reads it.
    scene->setStartEffect(mStartEffect);
    eng::Director::instance().replaceScene(scene);
    return true;
}
