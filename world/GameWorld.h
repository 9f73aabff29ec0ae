// The run controller: one process-wide layer that owns the ladder (GameMap), the model layer (dog,
// enemies, items), the effect layer and the touch layer, drives the run's state machine once per
// frame, moves the camera after the dog, asks the map generator for more map as the camera rises,
// applies the rules of lines, potions, collisions, capsules and revives, keeps the run's result and
// reports to the hosting screen through one event callback.
//
// Map coordinates grow upward from the run's start; the camera height (mCameraY) is the map y shown
// at the bottom of the screen. 100 points are one metre.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/nodes/LayerColor.h"
#include "world/GameTouchLayer.h"
#include "world/GameWorldUI.h"
#include "world/RunGhost.h"
#include "world/RunInput.h"
#include "world/StateLogic.h"

class EffectLayer;
class GameMap;
class GameModel;
class ModelLayer;
class MovableModel;
class ParallaxLayer;
class Player;
class PlayerGameResult;

// World to screen, each with one float value.
enum class GameWorldEvent : int {
    UpdateDistance = 0,  // metres
    UpdateEnergy = 1,    // the dog's energy
    GameOver = 2,        // the run ended for good (0)
    UpdateCoins = 3,     // never sent by the world: stars go to the screen directly
    TapHint = 4,         // 1 shows the tap hint, anything else hides it
};

class GameWorld : public eng::LayerColor, public GameTouchLayer::Delegate {
public:
    enum class State : int {
        None = 0,  // as the pending state: nothing pending
        Idle = 1,  // no run yet; has no state object
        NewGame = 2,
        Running = 3,
        Pause = 4,
        Tutorial = 5,
        GameOver = 6,
    };
    using EventCallback = std::function<void(GameWorld* sender, GameWorldEvent event, float value)>;

    // The camera keeps the dog this far above the bottom of the screen.
    static constexpr float kCameraOffset = 100.f;
    static constexpr float kParallaxDriftSpeed = 50.f;
    static constexpr int kItemEffectUITag = 10000;
    static constexpr int kBonusStarMinDistance = 30;
    // Generation starts this high in an ordinary run and in the tutorial.
    static constexpr int kRunStartDistance = 300;
    static constexpr int kTutorialStartDistance = 600;
    static constexpr float kNoPlayerDistance = 100000.f;
    static constexpr const char* kLineSound = "general_btn_02.mp3";

    // Creates and initialises the single world on first use; the game keeps it for the whole
    // process.
    static GameWorld* instance();
    // Drops the world (after the director that showed it is gone), so a later instance() builds a
    // new one on the director of that time; for tests that start several games in one process.
    static void destroyInstance();

    // --- accessors
    virtual int getMapID() const { return mMapID; }
    virtual void setMapID(int id) { mMapID = id; }
    virtual float getCameraY() const { return mCameraY; }
    // Hands y to the map, the model layer, the effect layer and the touch layer, then keeps it.
    virtual void setCameraY(float y);
    virtual eng::Node* getEffectUILayer() const { return mEffectUILayer; }
    virtual void setEffectUILayer(eng::Node* layer) { mEffectUILayer = layer ? layer : this; }
    virtual int getReviveCount() const { return mReviveCount; }
    virtual void setReviveCount(int count) { mReviveCount = count; }
    virtual int getLineNumberDrawn() const { return mLineNumberDrawn; }
    virtual void setLineNumberDrawn(int count) { mLineNumberDrawn = count; }
    virtual int getEnergyPotionUsed() const { return mEnergyPotionUsed; }
    virtual void setEnergyPotionUsed(int count) { mEnergyPotionUsed = count; }
    virtual bool isShowTutorial() const { return mShowTutorial; }
    virtual void setShowTutorial(bool on) { mShowTutorial = on; }

    // --- lifecycle and wiring
    // Schedule and unschedule the per-frame update.
    void start();
    void stop();
    // One update with a frame time of 0, now.
    void forceUpdate();
    // Pending state switch when allowed, then the current state's update; the parallax drift grows.
    void update(float dt) override;
    void setEventCallback(EventCallback callback) { mCallback = std::move(callback); }
    void sendEvent(GameWorldEvent event, float value);
    void setGameUILayer(GameWorldUI* screen) { mGameUILayer = screen; }
    GameWorldUI* getGameUILayer() const { return mGameUILayer; }
    void setParallaxLayer(ParallaxLayer* layer) { mParallaxLayer = layer; }
    // Replaces the model layer (keeps the new one as a child in the old one's place).
    void setModelLayer(ModelLayer* layer);
    GameMap* getMap() const { return mMap; }
    ModelLayer* getModelLayer() const { return mModelLayer; }
    EffectLayer* getEffectLayer() const { return mEffectLayer; }
    GameTouchLayer* getGameTouchLayer() const { return mGameTouchLayer; }
    // The model layer's dog (may be null).
    Player* getPlayer() const;
    PlayerGameResult* getGameResult() const { return mGameResult.get(); }

    // --- run control
    void resetState();
    // Ignored for the current state; an exit that reports false makes `state` pending.
    void changeState(State state);
    void setNewState(State state);
    State getState() const { return mState; }
    State getPendingState() const { return mPendingState; }
    StateLogic* getStateLogic() const { return mStateLogic; }
    StateLogic* getStateLogic(State state) const;
    void setupStateLogic();
    void resetGame();
    void handleGameOver();
    void revivePlayer();
    bool isGameRunning() const { return mState == State::Running; }
    // The resume countdown is under way: paused, with Running pending until it ends.
    bool isResuming() const { return mState == State::Pause && mPendingState == State::Running; }
    // Stops a resume countdown and stays paused behind the pause dialog; false when none ran.
    bool stopResuming();
    void setUserTouchEnable(bool enable);

    // --- camera and map
    // Camera := max(0, dog y - 100), then the parallax.
    void moveCameraToPlayer();
    void updateParallax();
    bool needNewMapData() const;
    void generateNewMapData();
    // Told around every stretch generateNewMapData makes (begin true before, false after with the
    // map generated), for the benchmarks that time stretches in a real game; empty: nobody listens.
    static void setStretchListener(std::function<void(bool begin, int mapID)> listener);
    void generateTutorialMap();
    float getTopMapY() const;
    float getBottomMapY() const { return mCameraY; }
    bool isRectVisible(const eng::Rect& rect) const;
    bool isModelVisible(const eng::Node* model) const;
    // The scroll values last handed to the parallax background.
    float getParallaxScrollY() const { return mParallaxScrollY; }
    float getParallaxScrollX() const { return mParallaxScrollX; }
    float getParallaxDrift() const { return mParallaxDrift; }

    // --- distance
    // Whole metres (floored).
    int getPlayerDistance() const;
    // The dog's metres while the run goes on; from the hit on (dying animation, continue offer,
    // end of the run) the metres it had when it was hit, so every result of a run reads one value.
    float getPlayerDistanceFloat() const;
    // Freezes the distance at the dog's metres now (the game-over state calls it on the hit).
    void freezePlayerDistance();
    float getDistanceToPlayer(const eng::Vec2& point) const;
    float getXDistanceToPlayer(const eng::Vec2& point) const;
    float getYDistanceToPlayer(const eng::Vec2& point) const;

    // --- drawing and items
    // A dog whose energy covers one line.
    bool canPlayerDrawALine() override;
    // A tapped horizontal segment, then the line's rules (handleLineDropped).
    void drawAPlayingHoriLine(const eng::Vec2& screenPoint) override;
    // A slope segment between two screen points, then the line's rules (handleLineDropped).
    void drawAPlayingSlopeLine(const eng::Vec2& screenFrom, const eng::Vec2& screenTo) override;
    // The touch layer's geometric questions go to the map, its alert to the effect layer.
    float getClostestLineX(float x) override;
    eng::Vec2 getIntersectPoint(const eng::Vec2& from, const eng::Vec2& to) override;
    void showNotEnoughEnergyAlert() override;
    void touchInput(RunInputType type, const eng::Vec2& position, int touchId) override {
        recordInput(type, position.x, position.y, touchId);
    }
    void handleLineDropped();
    void removeLineFromMap(int objectID);
    bool isFirstLineDropped() const { return mFirstLineDropped; }
    void consumeEnergyPotion();
    void collectCoin(int count);
    void updateCoins(bool animated);
    void addKill() { ++mKillCount; }
    int getKillCount() const { return mKillCount; }
    // The whole metres when at least 30, else 0.
    int getBonusStar() const;
    int getPlayerCollectedCoins() const { return mPlayerCollectedCoins; }
    void addEnemyAtLine(MovableModel* enemy, int lineIndex, float y);
    // Only while running.
    void addItemToMap(GameModel* item);
    // Item pickups, then enemy contact; true when the dog is hurt.
    bool handleCollisionLogic();

    // --- capsule and item-effect UI
    void activateCapsule();
    void enableCapsuleButton(int effectType);
    void disableCapsuleButton();
    void addItemEffectUI(eng::Node* node);
    void cleanupItemEffectUI();
    const eng::Vec2& getItemEffectUIPos() const { return mItemEffectUIPos; }
    // Where item effect panels go (in the effect UI layer's space): the host screen puts them
    // below its top bar, again after a resize; a panel already shown moves there too.
    void setItemEffectUIPos(const eng::Vec2& position);

    // --- results
    void resetGameResult();
    // Writes the finished run into the records and the saved score (best, last, play count), both
    // from the same distance. A run revived after it was written (the game-over dialog's one more
    // revive) is the same run when it ends again: the records then get its new distance and the
    // stars and kills since, and no second play. A second call with nothing new is ignored.
    void updatePlayerRecord();
    bool isPlayerRecordWritten() const { return mRecordWritten; }

    // The developer debug text (map, dog position and speed, screen); reset at every run.
    std::string getDebugInfo() const;
    void resetDebugInfo();

    // --- the run as data (world/RunInput.h)
    // The observer hears every run's setup, inputs and end (the recorder); not owned.
    void setRunObserver(RunObserver* observer) { mRunObserver = observer; }
    RunObserver* getRunObserver() const { return mRunObserver; }
    // While set, every step first takes its inputs from the source (a replay); not owned.
    void setRunInputSource(RunInputSource* source) { mRunInputSource = source; }
    RunInputSource* getRunInputSource() const { return mRunInputSource; }
    // An input of the player, stamped with the step it comes before and reported to the observer.
    void recordInput(RunInputType type, float x = 0.f, float y = 0.f, int32_t value = 0);
    // Steps simulated since the run was set up.
    uint32_t getRunStep() const { return mRunStep; }
    const RunSetup& getRunSetup() const { return mRunSetup; }
    // The run's figures as they stand (its end once it has ended).
    RunOutcome getRunOutcome() const;
    // Reports the run's end to the observer (the game-over event, a run given up).
    void reportRunEnded(bool quit);
    // The ghost drawn with every run (world/RunGhost.h): a child beneath the ladder, replacing the
    // one before; nullptr: none.
    static constexpr int kGhostZOrder = -1;
    void setRunGhost(RunGhost* ghost);
    RunGhost* getRunGhost() const { return mRunGhost; }

    // The last capsule position handed between map stretches (-1 at a run's start).
    static int getLastCapsulePosition();
    static void setLastCapsulePosition(int position);

protected:
    GameWorld() = default;
    ~GameWorld() override;
    bool init() override;

    int mMapID = -1;
    float mCameraY = 0.f;
    eng::Node* mEffectUILayer = nullptr;  // the world itself unless set
    int mReviveCount = 0;
    int mLineNumberDrawn = 0;
    int mEnergyPotionUsed = 0;
    bool mShowTutorial = false;
    GameMap* mMap = nullptr;  // children of the world
    ModelLayer* mModelLayer = nullptr;
    EffectLayer* mEffectLayer = nullptr;
    GameTouchLayer* mGameTouchLayer = nullptr;
    GameWorldUI* mGameUILayer = nullptr;      // not owned
    ParallaxLayer* mParallaxLayer = nullptr;  // not owned
    EventCallback mCallback;
    float mPlayerStartX = 0.f;
    State mState = State::Idle;
    State mPendingState = State::None;
    StateLogic* mStateLogic = nullptr;  // one of mStateLogics
    std::map<State, eng::RefPtr<StateLogic>> mStateLogics;
    bool mFirstLineDropped = false;
    float mParallaxDrift = 0.f;
    eng::Vec2 mItemEffectUIPos;
    eng::RefPtr<PlayerGameResult> mGameResult;
    int mPlayerCollectedCoins = 0;
    int mKillCount = 0;
    float mFrozenDistance = 0.f;
    bool mRecordWritten = false;
    int mRecordedStars = 0;  // what the records already hold of this run
    int mRecordedKills = 0;
    int mRecordedRevives = 0;

    // The run's own random generator (every gameplay draw while it runs), its setup and step.
    eng::Rand48 mRunRandom;
    RunSetup mRunSetup;
    uint32_t mRunStep = 0;
    RunObserver* mRunObserver = nullptr;
    RunInputSource* mRunInputSource = nullptr;
    RunGhost* mRunGhost = nullptr;  // a child of the world
    int mViewListener = 0;
    int mRunViewHeight = 0;

    void setupRun();

    float mParallaxScrollY = 0.f;
    float mParallaxScrollX = 0.f;
    struct DebugInfo {
        int mapID = -1;
        eng::Vec2 playerPos;
        float speed = 0.f;
    } mDebugInfo;
};
