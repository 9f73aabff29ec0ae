// The application-wide game manager: owns the saved data, the player record and the suit and mastery
// catalogues, loads everything persistent in a fixed order at start-up, and offers the revive price of
// the current run, the tutorial flag, the version text and the developer switches.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/core/Ref.h"

class GameCenterManager;
class IAPManager;
class MasteryManager;
class PlayerGameResult;
class PlayerRecord;
class SuitManager;
class UserGameData;

class GameManager final {
public:
    static constexpr int kReviveCostStep = 300;
    static constexpr int kReviveCostMax = 1200;
    static constexpr const char* kNoticeSaveKeptAside =
        "Your saved progress could not be read. A copy was kept.";
    static constexpr const char* kNoticeDiskFull = "Progress cannot be saved: the disk is full.";

    static GameManager* instance();
    // Tests start over with a fresh manager (and fresh dog and planet managers).
    static void destroyInstance();

    // Map number forced by the developer map view; -1 = none.
    virtual int getDebugMap() const { return mDebugMap; }
    virtual void setDebugMap(int map) { mDebugMap = map; }
    void resetDebugMap() { mDebugMap = -1; }

    // The start-up load, in this order: analytics, saved data, player record, masteries, (purchases),
    // (enemy catalogue), suits, dogs (selects the saved dog and hands its suit on), planets.
    void setup();

    UserGameData* getUserData() const { return mUserData.get(); }
    PlayerRecord* getPlayerRecord() const { return mPlayerRecord.get(); }
    SuitManager* getSuitManager() const { return mSuitManager.get(); }
    MasteryManager* getMasteryManager() const { return mMasteryManager.get(); }
    IAPManager* getIAPManager() const { return mIAPManager.get(); }
    GameCenterManager* getGameCenterManager() const { return mGameCenterManager.get(); }

    // What the player should be told about their saves ("Your saved progress could not be read. A
    // copy was kept.", "Progress cannot be saved: the disk is full."), each once per session: the
    // pending message (several on separate lines), then empty until something new happens.
    std::string takeSaveNotice();

    void updatePlayerRecord(PlayerGameResult* result);
    void clearPlayerRecord();
    std::string infoPlayerRecord() const;

    bool shouldShowTutorial() const;
    void turnOffTutorial();
    void resetTutorial();

    // The revive price of the current run: 300, 600, 900, then 1200 for every further revive.
    void resetReviveData();
    void increaseRevive();
    void increaseReviveCost();
    void resetReviveCost() { mReviveCost = kReviveCostStep; }
    int getReviveCount() const { return mReviveCount; }
    int getReviveCost() const { return mReviveCost; }

    // "<version> b<build>" of this build (AppHelper)
    std::string getVersionString() const;
    static std::string formatVersionString(const std::string& version, int build);

    // The message that goes with a shared score picture.
    static std::string getShareMessage(int distance);
    // Renders the score picture, saves it to the storage path and hands it to the platform's share
    // function once written (the next frame). A picture that could not be written is not shared:
    // the player reads kShareFailedText on the running scene instead.
    void share(int distance);
    static constexpr const char* kShareFailedText = "Could not save the picture";
    // The rating prompt, by its own rules.
    void showRateNotice();

    bool isDebugMode() const { return false; }
    bool shouldGenerateEndPointStar() const { return false; }

    // Developer switches by name ("noBackground", "noCollision"); an absent name reads 0.
    int getDebugProperty(const std::string& name);
    void setDebugProperty(const std::string& name, int value) { mDebugProperties[name] = value; }
    bool shouldHideBackground();

private:
    GameManager();
    ~GameManager();
    GameManager(const GameManager&) = delete;
    GameManager& operator=(const GameManager&) = delete;

    int mDebugMap = -1;
    int mReviveCost = kReviveCostStep;
    int mReviveCount = 0;
    eng::RefPtr<PlayerRecord> mPlayerRecord;
    std::unique_ptr<UserGameData> mUserData;
    std::unique_ptr<MasteryManager> mMasteryManager;
    std::unique_ptr<IAPManager> mIAPManager;
    std::unique_ptr<GameCenterManager> mGameCenterManager;
    std::unique_ptr<SuitManager> mSuitManager;
    std::map<std::string, int> mDebugProperties;
};
