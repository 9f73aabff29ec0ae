// The game world: the run's state machine, camera, map supply, line drawing, potions, stars,
// collisions, capsules, revives and results.
#include "world/GameWorld.h"
#include "engine/core/StableMath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "actors/Enemy.h"
#include "actors/EnemyFactory.h"
#include "actors/ItemEffect.h"
#include "actors/ItemEffectUILayer.h"
#include "actors/ItemPool.h"
#include "app/GameSound.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/services/Services.h"
#include "mapgen/MapConstants.h"
#include "mapgen/MapCycle.h"
#include "mapgen/MapDataGenerator.h"
#include "mapgen/MapLevelDataCache.h"
#include "mapgen/MapLevelManager.h"
#include "progression/DogManager.h"
#include "progression/GameManager.h"
#include "progression/MasteryManager.h"
#include "progression/PlanetManager.h"
#include "progression/PlayerGameResult.h"
#include "progression/PlayerRecord.h"
#include "progression/SuitManager.h"
#include "progression/UserGameData.h"
#include "services/Analytics.h"
#include "util/ContentLimits.h"
#include "world/EffectLayer.h"
#include "world/GameMap.h"
#include "world/GameTouchLayer.h"
#include "world/ModelLayer.h"
#include "world/Player.h"

// Classes of later parts of the run; each call site says what happens until its class exists.
#if __has_include("ui/ParallaxLayer.h")
#include "ui/ParallaxLayer.h"
// updateParallax passes its scroll values to the parallax layer under this macro; without it they
// are still computed and kept.
#define ZW_HAVE_PARALLAX 1
#endif

namespace {

GameWorld* sWorld = nullptr;
// Handed to the generator before each ordinary stretch and read back after it, so capsule spacing
// carries over from one stretch to the next. -1 means that no capsule has been placed yet.
int sLastCapsulePosition = -1;

}  // namespace

GameWorld* GameWorld::instance() {
    if (!sWorld) {
        // Published before init: building the world creates the dog, whose reset already asks the
        // world for its capsule button. The first reference is kept for the whole process.
        sWorld = new GameWorld();
        if (!sWorld->init()) {
            ENG_LOGE("GameWorld::instance: initialisation failed");
        }
    }
    return sWorld;
}

void GameWorld::destroyInstance() {
    // The pooled stars, potions, enemies and effect panels were made for this world's runs.
    ItemPool::instance().clear();
    EnemyFactory::instance()->clearKeptEnemies();
    ItemEffectUILayer::clearSpares();
    // The pools above are emptied even when no world was ever built; the rest needs one.
    if (!sWorld) return;
    // The run's generator goes with the world: draws go to the process's own until the next run.
    eng::setActiveRandom48(nullptr);
    sWorld->removeFromParent();
    // Gives back the reference that new took in instance(); removeFromParent gave back the
    // parent's.
    sWorld->release();
    sWorld = nullptr;
}

GameWorld::~GameWorld() {
    // The listener captures this, so it must not outlive the world. At process end the director
    // may already be gone, and then there is nothing to take it off.
    if (mViewListener && eng::Director::hasInstance())
        eng::Director::instance().removeViewChangedListener(mViewListener);
}

int GameWorld::getLastCapsulePosition() {
    return sLastCapsulePosition;
}
void GameWorld::setLastCapsulePosition(int position) {
    sLastCapsulePosition = position;
}

bool GameWorld::init() {
    mShowTutorial = false;
    mPlayerCollectedCoins = 0;
    mReviveCount = 0;
    mKillCount = 0;
    mState = State::Idle;
    mStateLogic = nullptr;
    mPendingState = State::None;
    setupStateLogic();

    eng::Director& director = eng::Director::instance();
    const eng::Size visible = director.getVisibleSize();
    const eng::Vec2 origin = director.getVisibleOrigin();
    // Ten points in and 70 below the visible top: with origin.y 0 and a visible height of 568, the
    // panel sits at y 498.
    mItemEffectUIPos = eng::Vec2{10.f, origin.y + visible.height - 70.f};
    mParallaxLayer = nullptr;
    // As set here, effect panels become children of the world itself.
    mEffectUILayer = this;

    const eng::Size design = director.getDesignResolutionSize();
    if (!initWithColor(eng::Color4B{0, 0, 0, 0}, design.width, design.height)) return false;
    // Fully transparent itself; the layers it holds keep their own opacity and colour.
    setCascadeOpacityEnabled(false);
    setCascadeColorEnabled(false);

    mMap = GameMap::create();
    mModelLayer = ModelLayer::create();
    mEffectLayer = EffectLayer::create();
    mGameTouchLayer = GameTouchLayer::create();
    // Tested together before any layer is added, because later methods such as resetGame use the
    // map, model and effect layers without null checks.
    if (!mMap || !mModelLayer || !mEffectLayer || !mGameTouchLayer) {
        ENG_LOGE("GameWorld::init: cannot create the map, model, effect or touch layer");
        return false;
    }
    addChild(mMap);
    addChild(mModelLayer);
    addChild(mEffectLayer);
    addChild(mGameTouchLayer);
    mGameTouchLayer->setDelegate(this);

    mGameResult = PlayerGameResult::create();
    // A window resized during a run changes what the run sees (the visible height): an input.
    mViewListener = director.addViewChangedListener([this] {
        const int height = static_cast<int>(eng::Director::instance().getVisibleSize().height);
        // Both heights are cut to whole points, here and in setupRun, so they compare like for
        // like; an idle world or an unchanged height records nothing.
        if (mState == State::Idle || height == mRunViewHeight) return;
        mRunViewHeight = height;
        recordInput(RunInputType::ViewHeight, 0.f, 0.f, height);
    });
    return true;
}

// --- lifecycle -------------------------------------------------------------------------------

void GameWorld::start() {
    // start and stop just put update on the scheduler or take it off; the state, the step count
    // and a pending change stay as they are.
    scheduleUpdate();
}

void GameWorld::stop() {
    unscheduleUpdate();
}

void GameWorld::forceUpdate() {
    // A step of no time is still a step: it delivers input, can carry out a pending state change
    // and moves mRunStep on by one.
    update(0.f);
}

void GameWorld::update(float dt) {
    // Input recorded between two updates carries the number of the step about to run. After ten
    // updates mRunStep is 10, so a touch made then is recorded under 10, and the source is asked
    // for step 10 here, ahead of the logic that step 10 runs.
    if (mRunInputSource) mRunInputSource->deliver(mRunStep, *this);
    // Finishes a change that changeState had to put off: it waits until the logic being left
    // reports its end.
    if (mPendingState != State::None && (!mStateLogic || mStateLogic->isEnd())) {
        const State next = mPendingState;
        // Cleared before the switch, because entering the new state may itself leave a change
        // pending, which clearing afterwards would lose.
        mPendingState = State::None;
        setNewState(next);
    }
    if (mStateLogic) mStateLogic->update(dt);
    mParallaxDrift += dt * kParallaxDriftSpeed;
    ++mRunStep;
    // Raised before the observer and the ghost are told, so they see the number of steps finished.
    if (mRunObserver && mState != State::Idle) mRunObserver->runStepped(mRunStep, *this);
    if (mRunGhost && mState != State::Idle) mRunGhost->ghostStepped(*this);
}

// --- the run as data -------------------------------------------------------------------------

void GameWorld::setupRun() {
    RunSetup setup;
    setup.seed = eng::takeRunSeed();
    setup.planet = PlanetManager::instance()->getSelectedPlanet();
    setup.dog = DogManager::instance()->getSelectedDogID();
    GameManager* manager = GameManager::instance();
    setup.suitLevel = manager->getSuitManager()->getSelectedSuitLevel();
    // Masteries are numbered from 1 and the array from 0, so slot 0 holds the level of mastery 1.
    for (int i = 0; i < kRunMasteryCount; ++i)
        setup.mastery[i] = manager->getMasteryManager()->getDogMasteryLevel(i + 1);
    setup.tutorial = mShowTutorial;
    setup.viewHeight = static_cast<int>(eng::Director::instance().getVisibleSize().height);
    // The view listener compares against this, so only a later change of height counts as an
    // input.
    mRunViewHeight = setup.viewHeight;
    mRunSetup = setup;
    mRunStep = 0;
    // Every draw of the run comes from its own generator, and the maps' line orders (which the
    // course shuffles in place) start from their parsed order: the run depends on its seed alone.
    mRunRandom.seed(setup.seed);
    // resetGame calls setupRun before it resets the layers and builds the course; a number drawn
    // before this point would not come from the run's seed.
    eng::setActiveRandom48(&mRunRandom);
    MapLevelDataCache::instance()->restoreLineOrder();
    // Monsters without sideways speed take turns going right and left, counted over the process;
    // and the capsule spacing starts afresh (a tutorial's course starts above the distance at which
    // the stretches reset it, so it went on from the last capsule of the run before).
    Enemy::resetDefaultXDirToggle();
    sLastCapsulePosition = -1;
    if (mRunObserver) mRunObserver->runStarted(setup);
}

void GameWorld::recordInput(RunInputType type, float x, float y, int32_t value) {
    if (!mRunObserver) return;
    RunInput input;
    // The step, not the clock, places an input in the run, so a replay does not depend on the
    // frame rate.
    input.step = mRunStep;
    input.type = type;
    input.x = x;
    input.y = y;
    input.value = value;
    mRunObserver->runInput(input);
}

RunOutcome GameWorld::getRunOutcome() const {
    RunOutcome outcome;
    // After game over this is the frozen distance, so the outcome agrees with the recorded result.
    outcome.distance = getPlayerDistance();
    outcome.stars = mPlayerCollectedCoins;
    outcome.kills = mKillCount;
    outcome.lines = mLineNumberDrawn;
    outcome.potions = mEnergyPotionUsed;
    if (Player* player = getPlayer()) outcome.capsules = player->getNumberOfCapsuleUsed();
    outcome.revives = mReviveCount;
    outcome.steps = mRunStep;
    return outcome;
}

void GameWorld::reportRunEnded(bool quit) {
    if (!mRunObserver) return;
    RunOutcome outcome = getRunOutcome();
    outcome.quit = quit;
    mRunObserver->runEnded(outcome);
}

void GameWorld::setRunGhost(RunGhost* ghost) {
    // Going on with the same ghost would remove it from the tree, with cleanup, before adding it
    // again.
    if (ghost == mRunGhost) return;
    if (mRunGhost) removeChild(mRunGhost, true);
    mRunGhost = ghost;
    if (!ghost) return;
    // Beneath the map's lines and the models: it never hides what the player plays with.
    addChild(ghost, kGhostZOrder);
    // The ghost has not seen the earlier camera moves, so it gets the current height at once
    // instead of waiting for the next one.
    ghost->ghostCameraMoved(mCameraY);
}

void GameWorld::sendEvent(GameWorldEvent event, float value) {
    if (!mCallback) {
        ENG_LOGD("sendEvent: mCallback is null");
        return;
    }
    mCallback(this, event, value);
}

void GameWorld::setModelLayer(ModelLayer* layer) {
    // A null layer is ignored, so a working model layer is never swapped for nothing.
    if (!layer || layer == mModelLayer) return;
    // The new layer takes over the old one's z-order and so keeps its place among the world's
    // other children.
    const int z = mModelLayer ? mModelLayer->getLocalZOrder() : 0;
    if (mModelLayer) removeChild(mModelLayer, true);
    mModelLayer = layer;
    addChild(layer, z);
}

Player* GameWorld::getPlayer() const {
    // The dog belongs to the model layer: replacing that layer replaces the dog, and callers must
    // expect null.
    return mModelLayer ? mModelLayer->getPlayer() : nullptr;
}

// --- run control -----------------------------------------------------------------------------

void GameWorld::setupStateLogic() {
    // The map keeps the logic objects and mStateLogic merely points at one of them, so init sets
    // that pointer to null before this clears the map.
    mStateLogics.clear();
    auto add = [this](State state, StateLogic* logic) {
        // A state whose logic could not be created gets no entry; getStateLogic then returns null
        // and the state runs without logic.
        if (!logic) return;
        logic->setGameWorld(this);
        mStateLogics[state] = logic;
    };
    add(State::Running, StateLogicRunning::create());
    add(State::GameOver, StateLogicGameOver::create());
    add(State::NewGame, StateLogicNewGame::create());
    add(State::Pause, StateLogicPause::create());
    add(State::Tutorial, StateLogicTutorial::create());
}

StateLogic* GameWorld::getStateLogic(State state) const {
    auto it = mStateLogics.find(state);
    return it == mStateLogics.end() ? nullptr : it->second.get();
}

namespace {
// The screen stays on while the dog climbs (or the tutorial plays); a paused or ended run gives
// it back to the device's own timeout.
void keepScreenOnFor(GameWorld::State state) {
    eng::DeviceService* device = eng::Services::instance().device();
    if (!device) return;
    device->keepScreenOn(state == GameWorld::State::NewGame || state == GameWorld::State::Running ||
                         state == GameWorld::State::Tutorial);
}
}  // namespace

// Goes straight to Idle without asking the current logic to exit, unlike changeState. The pending
// change is dropped as well; otherwise the next update would carry it out.
void GameWorld::resetState() {
    mStateLogic = nullptr;
    mState = State::Idle;
    keepScreenOnFor(mState);
    mPendingState = State::None;
    mLineNumberDrawn = 0;
    mEnergyPotionUsed = 0;
}

// Switches at once if the current logic lets go. When exitState returns false, the wanted state
// waits in mPendingState, mState keeps its old value, and update makes the switch once the logic
// has ended. A different state asked for meanwhile takes the waiting one's place.
void GameWorld::changeState(State state) {
    if (state == mState) return;
    if (mStateLogic && !mStateLogic->exitState()) {
        mPendingState = state;
        return;
    }
    setNewState(state);
}

bool GameWorld::stopResuming() {
    if (!isResuming()) return false;
    auto* pause = dynamic_cast<StateLogicPause*>(mStateLogic);
    if (!pause) return false;
    // With the pending state dropped, update has nothing to switch to once the count-down is
    // stopped, so the run stays paused.
    mPendingState = State::None;
    pause->stopCountDown();
    return true;
}

void GameWorld::setNewState(State state) {
    mStateLogic = getStateLogic(state);
    mState = state;
    keepScreenOnFor(state);
    // Comes last so that the logic already finds the new state in mState, which getPlayerDistance
    // and addItemToMap depend on, and can ask for a further change itself.
    if (mStateLogic) mStateLogic->enterState();
}

void GameWorld::resetGame() {
    // No step may run on a half-built world, so updates stop here and start again near the end,
    // once the course, the dog and the camera are ready.
    stop();
    setupRun();
    mMapID = -1;
    mParallaxDrift = 0.f;
    mPlayerCollectedCoins = 0;
    mKillCount = 0;
    mReviveCount = 0;
    // A reset made while the state is still GameOver reports this value as the distance below, so
    // it has to be zero by then.
    mFrozenDistance = 0.f;
    mRecordWritten = false;
    // What the records already hold of this run. With these at zero, the first updatePlayerRecord
    // writes the full figures.
    mRecordedStars = 0;
    mRecordedKills = 0;
    mRecordedRevives = 0;
    mFirstLineDropped = false;
    EnemyFactory::instance()->reset();
    mModelLayer->reset();
    mEffectLayer->reset();
    cleanupItemEffectUI();
    mMap->clearData();
    Player* player = getPlayer();
    // The sideways parallax is measured from here, so it is read after the model layer's reset.
    mPlayerStartX = player ? player->getPositionX() : 0.f;
    // Must come before the course is built, which writes the map ID into the debug info.
    resetDebugInfo();

    MapLevelManager* levels = MapLevelManager::instance();
    if (mShowTutorial) {
        // The level manager is set up before either generator call: generateNewMapData asks it for
        // the distance at which to begin.
        levels->setup(kTutorialStartDistance);
        generateTutorialMap();
    } else {
        levels->setup(kRunStartDistance);
        generateNewMapData();
    }

    sendEvent(GameWorldEvent::UpdateDistance, static_cast<float>(getPlayerDistance()));
    sendEvent(GameWorldEvent::UpdateEnergy, player ? player->getPlayerEnergy() : 0.f);
    if (player) player->setupDefaultItemEffect();
    // Done once the dog and the course are in place; it also brings the parallax to its starting
    // position.
    moveCameraToPlayer();
    resetGameResult();
    updateCoins(false);
    if (mRunGhost) mRunGhost->ghostRunStarted(*this);
    start();
    setUserTouchEnable(true);
}

void GameWorld::handleGameOver() {
    changeState(State::GameOver);
}

void GameWorld::revivePlayer() {
    // updatePlayerRecord compares this count with the one it last wrote, to tell a new end of the
    // same run from a repeated call. Stars and kills are kept, since a revive continues the run.
    ++mReviveCount;
    if (mGameUILayer) mGameUILayer->showInGameUI();
    mModelLayer->resumeAllModel();
    Player* player = getPlayer();
    if (player) {
        player->resetPlayerEnergy();
        // Sent after the refill, so the display gets the new level.
        sendEvent(GameWorldEvent::UpdateEnergy, player->getPlayerEnergy());
        player->setupDefaultItemEffect();
        player->setReviving();
    }
    // Once the state is Running, the distance is read from the dog again instead of from the
    // frozen value.
    changeState(State::Running);
}

void GameWorld::setUserTouchEnable(bool enable) {
    if (mGameTouchLayer) mGameTouchLayer->setEnable(enable);
}

// --- camera and map --------------------------------------------------------------------------

void GameWorld::setCameraY(float y) {
    // The map also drops segments that are now far below, so moving the camera up removes them for
    // good; moving it back down does not restore them.
    if (mMap) mMap->setOffsetY(y);
    if (mModelLayer) mModelLayer->setOffsetY(y);
    if (mEffectLayer) mEffectLayer->setOffsetY(y);
    if (mGameTouchLayer) mGameTouchLayer->setOffsetY(y);
    if (mRunGhost) mRunGhost->ghostCameraMoved(y);
    // Changes after the layers are told, so a layer should use the height passed to it: getTopMapY
    // and the visibility tests still answer for the old camera during those calls.
    mCameraY = y;
}

void GameWorld::moveCameraToPlayer() {
    Player* player = getPlayer();
    if (!player) return;
    // The camera never goes below the run's start: it stays at 0 until the dog is more than
    // kCameraOffset up, then follows at that distance.
    setCameraY(std::max(0.f, player->getPositionY() - kCameraOffset));
    updateParallax();
}

void GameWorld::updateParallax() {
    if (!mParallaxLayer) return;
    Player* player = getPlayer();
    // The background scrolls by twice the camera height plus a drift that grows with time: camera
    // 100 and drift 5 give 205.
    mParallaxScrollY = 2.f * mCameraY + mParallaxDrift;
    mParallaxScrollX = player ? player->getPositionX() - mPlayerStartX : 0.f;
#ifdef ZW_HAVE_PARALLAX
    mParallaxLayer->setScrollY(mParallaxScrollY);
    mParallaxLayer->setScrollX(mParallaxScrollX);
#endif
}

bool GameWorld::needNewMapData() const {
    return MapLevelManager::instance()->needNewMap(mCameraY);
}

namespace {
std::function<void(bool, int)>& stretchListener() {
    // Built on first use, so a listener can be set whatever the order in which globals are
    // initialised.
    static std::function<void(bool, int)> listener;
    return listener;
}
}  // namespace

void GameWorld::setStretchListener(std::function<void(bool begin, int mapID)> listener) {
    // An empty function switches the reports off, since the listener is tested before each call.
    stretchListener() = std::move(listener);
}

namespace {
MapDataGenerator& stretchGenerator() {
    // Kept for the whole process; it holds nothing between stretches.
    static MapDataGenerator* generator = new MapDataGenerator();
    return *generator;
}
}  // namespace

// Builds the next stretch of the course where the last one ended: picks a map for that distance,
// has the generator fill it, hands the content to the map and the model layer, then moves the
// generated distance on, so that the next call continues from there.
void GameWorld::generateNewMapData() {
    // The map is not chosen yet, so the opening report carries -1; the closing one carries the
    // chosen ID.
    if (stretchListener()) stretchListener()(true, -1);
    MapLevelManager* levels = MapLevelManager::instance();
    const int distance = levels->getGeneratedDistance();
    // The cycle is brought up to this distance before it is read; otherwise the map could be
    // picked from the cycle of an earlier one.
    levels->updateMapCycle(distance);
    MapCycleInfo* cycle = levels->getCurrentCycleInfo();
    int mapID = cycle ? cycle->getMapID(distance) : -1;
    const int debugMap = GameManager::instance()->getDebugMap();
    // A debug map of 0 or more replaces the chosen one; a negative value leaves the choice alone.
    if (debugMap >= 0) mapID = debugMap;
    // A distance below one map height means the first stretch, where no earlier capsule may count
    // towards the spacing.
    if (distance < kMapHeight) sLastCapsulePosition = -1;
    mDebugInfo.mapID = mapID;

    // One generator for every stretch, emptied once its content is handed over (its lists keep
    // their room). A missing map leaves the stretch empty; the generated distance still moves on
    // by one stretch.
    MapDataGenerator& generator = stretchGenerator();
    generator.init(mMap, getPlayer(), distance);
    generator.setLastCapsulePos(sLastCapsulePosition);
    int capsuleType = 0;
    float capsuleValue = 0.f;
    // The selected suit decides what the capsules of this stretch contain.
    GameManager::instance()->getSuitManager()->getCapsuleItemEffectAndValue(capsuleType, capsuleValue);
    generator.setCapsuleType(capsuleType, capsuleValue);
    generator.generateByMapID(mapID);
    mModelLayer->addEnemyList(generator.getEnemy());
    mModelLayer->addItemList(generator.getItemList());
    mMap->addSlopeLines(generator.getHoriLine());
    // The map ID, the last capsule and the range end are read before release() empties the
    // generator.
    mMapID = generator.getMapID();
    sLastCapsulePosition = generator.getLastCapsulePos();
    levels->setGeneratedDistance(generator.getRangeEnd());
    // What the stretch placed is held by the map and the model layer now: pools see it as theirs.
    generator.release();
    if (stretchListener()) stretchListener()(false, mapID);
}

// Builds the fixed tutorial map from distance 0 with a generator of its own, which is gone when
// the method returns. The stretch listener is not told, and the last capsule position is left
// alone.
void GameWorld::generateTutorialMap() {
    MapLevelManager* levels = MapLevelManager::instance();
    mDebugInfo.mapID = kTutorialMapID;
    MapDataGenerator generator;
    generator.init(mMap, getPlayer(), 0);
    generator.generateByMapID(kTutorialMapID);
    mModelLayer->addEnemyList(generator.getEnemy());
    mModelLayer->addItemList(generator.getItemList());
    mMap->addSlopeLines(generator.getHoriLine());
    mMapID = generator.getMapID();
    // Leaves 300 free points between the tutorial and the first ordinary stretch: a tutorial
    // ending at 1000 makes the next stretch begin at 1300.
    levels->setGeneratedDistance(generator.getRangeEnd() + 300);
}

float GameWorld::getTopMapY() const {
    return mCameraY + eng::Director::instance().getDesignResolutionSize().height;
}

bool GameWorld::isRectVisible(const eng::Rect& rect) const {
    eng::Director& director = eng::Director::instance();
    const eng::Size visible = director.getVisibleSize();
    const eng::Vec2 origin = director.getVisibleOrigin();
    // The view's bottom edge is the camera height, so the rectangle must be given in map
    // coordinates.
    const eng::Rect view{origin.x, mCameraY, visible.width, visible.height};
    return view.intersectsRect(rect);
}

bool GameWorld::isModelVisible(const eng::Node* model) const {
    if (!model) return false;
    // Half the height on either side assumes that the model's position is its middle.
    const float half = model->getContentSize().height * 0.5f;
    const float y = model->getPositionY();
    const float height = eng::Director::instance().getDesignResolutionSize().height;
    // Merely touching an edge does not count. With camera 100 and height 568 the view ends at 668:
    // a model 40 high is visible at y 680, where its lower edge is 660, but not at 688.
    return y - half < mCameraY + height && y + half > mCameraY;
}

// --- distance --------------------------------------------------------------------------------

int GameWorld::getPlayerDistance() const {
    // Saturated: however fast content makes the dog, the figure stays an int.
    return content::saturatingInt(std::floor(getPlayerDistanceFloat()));
}

float GameWorld::getPlayerDistanceFloat() const {
    // Keeps the result fixed after the end, whatever the dog does then; freezePlayerDistance must
    // have stored it.
    if (mState == State::GameOver) return mFrozenDistance;
    Player* player = getPlayer();
    return player ? player->getTravelDistance() : 0.f;
}

void GameWorld::freezePlayerDistance() {
    Player* player = getPlayer();
    // Reads the dog directly, because getPlayerDistanceFloat would return the old frozen value
    // once the state is GameOver.
    mFrozenDistance = player ? player->getTravelDistance() : 0.f;
}

float GameWorld::getDistanceToPlayer(const eng::Vec2& point) const {
    Player* player = getPlayer();
    // Without a dog there is nothing to measure, so this and the two queries below return
    // kNoPlayerDistance.
    if (!player) return kNoPlayerDistance;
    const eng::Vec2 p = player->getPosition();
    return eng::smath::hypotf(point.x - p.x, point.y - p.y);
}

float GameWorld::getXDistanceToPlayer(const eng::Vec2& point) const {
    Player* player = getPlayer();
    return player ? std::fabs(point.x - player->getPositionX()) : kNoPlayerDistance;
}

float GameWorld::getYDistanceToPlayer(const eng::Vec2& point) const {
    Player* player = getPlayer();
    return player ? std::fabs(point.y - player->getPositionY()) : kNoPlayerDistance;
}

// --- drawing and items -----------------------------------------------------------------------

bool GameWorld::canPlayerDrawALine() {
    Player* player = getPlayer();
    // Energy exactly equal to the cost is enough for one more line; without a dog the answer is
    // no.
    return player && player->getPlayerEnergy() >= player->getConsumeRate();
}

float GameWorld::getClostestLineX(float x) {
    return mMap->getClostestLineX(x);
}

eng::Vec2 GameWorld::getIntersectPoint(const eng::Vec2& from, const eng::Vec2& to) {
    return mMap->getIntersectPoint(from, to);
}

void GameWorld::showNotEnoughEnergyAlert() {
    mEffectLayer->showNotEnoughEnergyAlert();
}

void GameWorld::drawAPlayingHoriLine(const eng::Vec2& screenPoint) {
    mMap->addHoriLines(screenPoint);
    handleLineDropped();
}

void GameWorld::drawAPlayingSlopeLine(const eng::Vec2& screenFrom, const eng::Vec2& screenTo) {
    mMap->addSlopeLine(screenFrom, screenTo);
    handleLineDropped();
}

// The shared end of both kinds of line: counts it, reports the first two, plays the sound and
// charges the dog. Energy is not tested here, so callers ask canPlayerDrawALine beforehand, as the
// touch layer does when a drag or tap starts.
void GameWorld::handleLineDropped() {
    ++mLineNumberDrawn;
    mFirstLineDropped = true;
    // The count goes back to zero in resetState, not in resetGame, so first and second are meant
    // since the last resetState.
    if (mLineNumberDrawn == 1) {
        Analytics::instance()->logEvent(Analytics::Category::InGame, Analytics::Action::Tap1stLine, "",
                                        getPlayerDistance());
    } else if (mLineNumberDrawn == 2) {
        Analytics::instance()->logEvent(Analytics::Category::InGame, Analytics::Action::Tap2ndLine, "",
                                        getPlayerDistance());
    }
    GameSound::playSound(GameSound::Sound::DrawLine);
    Player* player = getPlayer();
    if (!player) return;
    player->consumeEnergyByLine();
    // Read after the charge, so the display shows what is left.
    sendEvent(GameWorldEvent::UpdateEnergy, player->getPlayerEnergy());
}

void GameWorld::removeLineFromMap(int objectID) {
    mMap->removeLineFromMap(objectID);
}

void GameWorld::consumeEnergyPotion() {
    ++mEnergyPotionUsed;
    if (mEnergyPotionUsed == 1) {
        Analytics::instance()->logEvent(Analytics::Category::InGame, Analytics::Action::CollectEnergy, "",
                                        getPlayerDistance());
    }
    Player* player = getPlayer();
    if (player) player->resetPlayerEnergy();
    if (mGameUILayer) mGameUILayer->playEnergyParticle();
    // Sent even without a dog, as an energy of 0.
    sendEvent(GameWorldEvent::UpdateEnergy, player ? player->getPlayerEnergy() : 0.f);
}

void GameWorld::collectCoin(int count) {
    mPlayerCollectedCoins += count;
    // The player's balance is credited at once, while the count above feeds the run's outcome and
    // records.
    GameManager::instance()->getUserData()->addCoin(count);
    updateCoins(true);
}

void GameWorld::updateCoins(bool animated) {
    if (mGameUILayer) mGameUILayer->updateCoins(animated);
}

int GameWorld::getBonusStar() const {
    const int metres = getPlayerDistance();
    // One star for each metre, but none at all below the minimum: at exactly kBonusStarMinDistance
    // the bonus equals that distance, and one metre less gives 0.
    return metres >= kBonusStarMinDistance ? metres : 0;
}

void GameWorld::addEnemyAtLine(MovableModel* enemy, int lineIndex, float y) {
    if (!enemy) return;
    // The map clamps the line index, so an index of 7 puts the enemy on the last line, index 3.
    enemy->setPosition(static_cast<float>(mMap->getVertLineX(lineIndex)), y);
    mModelLayer->addEnemy(enemy);
}

void GameWorld::addItemToMap(GameModel* item) {
    // Outside a running game, the tutorial included, the item is not added.
    if (!item || mState != State::Running) return;
    mModelLayer->addItem(item);
}

bool GameWorld::handleCollisionLogic() {
    // Items come first, ahead of the debug switch below, so they can still be collected when enemy
    // hits are turned off.
    mModelLayer->handleItemCollision();
    if (GameManager::instance()->getDebugProperty("noCollision")) return false;
    MovableModel* enemy = mModelLayer->getPlayerCollision();
    Player* player = getPlayer();
    if (!enemy || !player) return false;
    // The dog decides what the hit does; its answer becomes the result of the whole check.
    return player->hitBy(enemy);
}

// --- capsule and item-effect UI --------------------------------------------------------------

void GameWorld::activateCapsule() {
    ENG_LOGD("Activate Capsule");
    // Recorded before the capsule acts, so the input carries the step in which it was used.
    recordInput(RunInputType::Capsule);
    if (Player* player = getPlayer()) player->activateCapsule();
}

void GameWorld::enableCapsuleButton(int effectType) {
    if (!mGameUILayer) return;
    // Only the effects that wait for the player get the button (time stop, slow, missiles).
    if (ItemEffect::isActiveable(effectType)) {
        mGameUILayer->showCapsuleButton(effectType);
    } else {
        // Also takes away a button left over from an earlier effect that did wait for the player.
        mGameUILayer->hideCapsuleButton();
    }
}

void GameWorld::disableCapsuleButton() {
    if (mGameUILayer) mGameUILayer->hideCapsuleButton();
}

void GameWorld::addItemEffectUI(eng::Node* node) {
    if (!node || !mEffectUILayer) return;
    node->setPosition(mItemEffectUIPos);
    // setItemEffectUIPos and cleanupItemEffectUI find the panel again by this tag, which doubles
    // as its z-order.
    node->setTag(kItemEffectUITag);
    mEffectUILayer->addChild(node, kItemEffectUITag);
}

void GameWorld::setItemEffectUIPos(const eng::Vec2& position) {
    // Kept even when no panel is shown, so the next one opens at the new place; a panel already on
    // screen is moved as well.
    mItemEffectUIPos = position;
    if (!mEffectUILayer) return;
    if (eng::Node* shown = mEffectUILayer->getChildByTag(kItemEffectUITag)) shown->setPosition(position);
}

void GameWorld::cleanupItemEffectUI() {
    if (mEffectUILayer) mEffectUILayer->removeChildByTag(kItemEffectUITag);
}

// --- results ---------------------------------------------------------------------------------

void GameWorld::resetGameResult() {
    if (!mGameResult) return;
    mGameResult->setDogPlayed(DogManager::instance()->getSelectedDogID());
    mGameResult->setPlanetPlayed(PlanetManager::instance()->getSelectedPlanet());
    mGameResult->reset();
}

void GameWorld::updatePlayerRecord() {
    if (!mGameResult) return;
    // The run has been written before, so this call adds to it: either the run ended again after a
    // revive or something came in after the same end.
    const bool continued = mRecordWritten;
    // Called again for the same end (no revive since): only stars or kills that came after it,
    // such as the result's bonus stars, are still to be written.
    const bool sameEnd = continued && mReviveCount == mRecordedRevives;
    if (sameEnd && mPlayerCollectedCoins == mRecordedStars && mKillCount == mRecordedKills) {
        ENG_LOGW("GameWorld::updatePlayerRecord: this run is already in the records");
        return;
    }
    const int distance = getPlayerDistance();
    // Totals take what the records do not hold yet; a run counts one play.
    mGameResult->setPlayCount(continued ? 0 : 1);
    // With 5 kills already written and 8 in the whole run, 3 are added here; stars work the same
    // way.
    mGameResult->setKill(mKillCount - mRecordedKills);
    mGameResult->setStarCollected(mPlayerCollectedCoins - mRecordedStars);
    mGameResult->setDistance(distance);
    mRecordWritten = true;
    // Remembers what has now been handed over, so that the next call writes the difference from
    // here.
    mRecordedKills = mKillCount;
    mRecordedStars = mPlayerCollectedCoins;
    mRecordedRevives = mReviveCount;
    ENG_LOGI("PlayerGameResult: %s", mGameResult->toString().c_str());
    GameManager* manager = GameManager::instance();
    // The score and the record take the same distance at the same moment.
    if (UserGameData* user = manager->getUserData(); user && !sameEnd) user->setScore(distance, !continued);
    // The result holds just the part not yet written, which is right for totals but too small for
    // the bests of one run; the block below makes up for that.
    manager->updatePlayerRecord(mGameResult.get());
    PlayerRecord* record = manager->getPlayerRecord();
    if (!record) return;
    if (continued) {
        // One run's bests are the whole run's, the part before a revive included.
        const int dog = mGameResult->getDogPlayed();
        const int planet = mGameResult->getPlanetPlayed();
        // Enters the whole run's figures for the player, the dog and the planet: after 5 kills
        // before a revive and 3 after it, the value is 8, not 3.
        for (const auto& [key, value] :
             {std::pair<const char*, int>{PlayerRecord::KeyStarInOneGame, mPlayerCollectedCoins},
              std::pair<const char*, int>{PlayerRecord::KeyKillInOneGame, mKillCount}}) {
            record->setPlayerRecord(key, value);
            record->setDogRecord(key, dog, value);
            record->setPlanetRecord(key, planet, value);
        }
        // These values were set after the manager's own update, so they are saved here.
        record->save();
    }
    record->updatePlayTimeRecord();
    ENG_LOGI("PlayerRecord:\n%s\n", record->toString().c_str());
}

// --- debug text ------------------------------------------------------------------------------

void GameWorld::resetDebugInfo() {
    mDebugInfo = DebugInfo{};
}

std::string GameWorld::getDebugInfo() const {
    Player* player = getPlayer();
    const eng::Vec2 pos = player ? player->getPosition() : eng::Vec2::ZERO;
    const float speed = player ? player->getSpeedY() : 0.f;
    const eng::Size visible = eng::Director::instance().getVisibleSize();
    char text[160];
    // Text that does not fit is cut at 159 characters, with the terminator always written.
    std::snprintf(text, sizeof text, "map=%d pos=(%.1f,%.1f) speed=%.1f camera=%.1f screen=%.0fx%.0f",
                  mDebugInfo.mapID, pos.x, pos.y, speed, mCameraY, visible.width, visible.height);
    return text;
}
