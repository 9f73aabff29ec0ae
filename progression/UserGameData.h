// The player's global totals and settings (star balance, best and last distance, number of runs,
// selected dog, tutorial flag, sound and ghost switches, developer mode, Facebook like), each kept under its
// own key of the key-value store and written behind every change.
#pragma once

#include <string>

class UserGameData final {
public:
    static constexpr const char* kKeyBestScore = "zigwalk.score";
    static constexpr const char* kKeyLastScore = "zigwalk.lastScore";
    static constexpr const char* kKeyPlayCount = "zigwalk.playcount";
    static constexpr const char* kKeyTotalCoin = "zigwalk.totalCoin";
    static constexpr const char* kKeySelectedDog = "zigwalk.selectedDog";
    static constexpr const char* kKeyTutorialPlayed = "zigwalk.tutorialPlayed";
    static constexpr const char* kKeyBGMOn = "zigwalk.BGMisOn";
    static constexpr const char* kKeySEOn = "zigwalk.SEisOn";
    // The ghost of the planet's best run drawn with every run (replay/GhostRunner.h); off by default.
    static constexpr const char* kKeyGhostOn = "zigwalk.ghostOn";
    static constexpr const char* kKeyGmMode = "zigwalk.gmMode";
    static constexpr const char* kKeyLikedFacebook = "zigwalk.asLikedFacebook";
    static constexpr int kEnergyMax = 100;

    UserGameData();
    ~UserGameData();

    // Star balance a first start begins with (the default of "zigwalk.totalCoin"); only matters
    // before loadData.
    virtual int getDefaultStar() const { return mDefaultStar; }
    virtual void setDefaultStar(int value) { mDefaultStar = value; }

    void loadData();
    // Writes best, last, run count, balance and selected dog, then the tutorial flag, then flushes.
    void saveData();
    // Writes the balance alone; every collected star goes through here, so no flush.
    void saveMoney();

    int getTotalCoin() const { return mTotalCoin; }
    // Adds n (negative n pays); the balance never falls below 0.
    void addCoin(int n);

    // End of a run: the last and best score, and one more play unless countPlay is false (the same
    // run going on after a revive from the game-over dialog).
    void setScore(int distance, bool countPlay = true);
    int getBestScore() const { return mBestScore; }
    int getLastScore() const { return mLastScore; }
    bool isNewRecord() const { return mNewRecord; }
    int getPlayCount() const { return mPlayCount; }
    void clearRecord();

    bool isTutorialPlayed() const { return mTutorialPlayed; }
    void markTutorialPlayed(bool flag);

    int getEnergyMax() const { return mEnergyMax; }

    bool isBGMOn() const { return mBGMOn; }
    void setBGMState(bool on);
    bool isSEOn() const { return mSEOn; }
    void setSEState(bool on);
    bool isGhostOn() const { return mGhostOn; }
    void setGhostState(bool on);
    bool isGmMode() const { return mGmMode; }
    void setGmModel(bool on);
    bool hasLikedFacebook() const { return mLikedFacebook; }
    void setLikedFacebook(bool liked);

    int getSelectedDog() const { return mSelectedDog; }
    void setSelectedDog(int dogID);

private:
    // Flags are the integers 0 and 1; they read true only for exactly 1.
    static bool getUserBool(const char* key, bool defaultValue);
    static void setUserBool(const char* key, bool value);
    // The stored value of key, or current when the store does not have it.
    static int storedValue(const std::string& key, int current);

    int mDefaultStar = 0;
    int mBestScore = 0;
    int mLastScore = 0;
    int mTotalCoin = 0;
    bool mNewRecord = false;
    int mPlayCount = 0;
    bool mTutorialPlayed = false;
    int mEnergyMax = kEnergyMax;
    bool mBGMOn = true;
    bool mSEOn = true;
    bool mGhostOn = false;
    bool mGmMode = false;
    bool mLikedFacebook = false;
    int mSelectedDog = 1;
};
