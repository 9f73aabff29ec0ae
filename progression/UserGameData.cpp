#include "progression/UserGameData.h"

#include <climits>

#include "engine/core/Log.h"
#include "engine/io/KeyValueStore.h"

namespace {
// The balance is read back and written at every star taken: its key is built once, not per call.
const std::string& totalCoinKey() {
    static const std::string key = UserGameData::kKeyTotalCoin;
    return key;
}
}  // namespace

UserGameData::UserGameData() = default;

UserGameData::~UserGameData() = default;

bool UserGameData::getUserBool(const char* key, bool defaultValue) {
    eng::KeyValueStore* store = eng::KeyValueStore::shared();
    if (!store) return defaultValue;
    return store->getIntegerForKey(key, defaultValue ? 1 : 0) == 1;
}

void UserGameData::setUserBool(const char* key, bool value) {
    eng::KeyValueStore* store = eng::KeyValueStore::shared();
    if (!store) {
        ENG_LOGE("UserGameData: setUserBool. userData is null");
        return;
    }
    store->setIntegerForKey(key, value ? 1 : 0);
    store->flush();
}

void UserGameData::loadData() {
    eng::KeyValueStore* store = eng::KeyValueStore::shared();
    if (!store) {
        ENG_LOGE("UserGameData:loadData: userDefault not available");
        return;
    }
    mBestScore = store->getIntegerForKey(kKeyBestScore, 0);
    mLastScore = store->getIntegerForKey(kKeyLastScore, 0);
    mPlayCount = store->getIntegerForKey(kKeyPlayCount, 0);
    mTotalCoin = store->getIntegerForKey(kKeyTotalCoin, mDefaultStar);
    mSelectedDog = store->getIntegerForKey(kKeySelectedDog, 1);
    mTutorialPlayed = getUserBool(kKeyTutorialPlayed, false);
    mBGMOn = getUserBool(kKeyBGMOn, true);
    mSEOn = getUserBool(kKeySEOn, true);
    mGhostOn = getUserBool(kKeyGhostOn, false);
    mGmMode = getUserBool(kKeyGmMode, false);
    mLikedFacebook = getUserBool(kKeyLikedFacebook, false);
    // A balance stored negative (by an older build or a damaged store) is read as empty.
    if (mTotalCoin < 0) mTotalCoin = 0;
}

void UserGameData::saveData() {
    eng::KeyValueStore* store = eng::KeyValueStore::shared();
    if (!store) {
        ENG_LOGE("UserGameData:saveData: userDefault not available");
        return;
    }
    store->setIntegerForKey(kKeyBestScore, mBestScore);
    store->setIntegerForKey(kKeyLastScore, mLastScore);
    store->setIntegerForKey(kKeyPlayCount, mPlayCount);
    store->setIntegerForKey(kKeyTotalCoin, mTotalCoin);
    store->setIntegerForKey(kKeySelectedDog, mSelectedDog);
    setUserBool(kKeyTutorialPlayed, mTutorialPlayed);
    store->flush();
}

void UserGameData::saveMoney() {
    eng::KeyValueStore* store = eng::KeyValueStore::shared();
    if (!store) {
        ENG_LOGE("UserGameData:saveData: userDefault not available");
        return;
    }
    store->setIntegerForKey(totalCoinKey(), mTotalCoin);
}

int UserGameData::storedValue(const std::string& key, int current) {
    // The data directory has one writer (the instance lock), so the stored value is this process's
    // own; reading it back makes a change apply to what is saved rather than to a copy held since
    // start-up. A write still waiting for disk space reads back as the value that waits.
    eng::KeyValueStore* store = eng::KeyValueStore::shared();
    return store ? store->getIntegerForKey(key, current) : current;
}

void UserGameData::addCoin(int n) {
    mTotalCoin = storedValue(totalCoinKey(), mTotalCoin);
    if (mTotalCoin < 0) mTotalCoin = 0;
    // Summed in 64 bits so that a huge reward cannot wrap the balance around.
    long long sum = static_cast<long long>(mTotalCoin) + n;
    if (sum <= 0) sum = 0;
    if (sum > INT_MAX) sum = INT_MAX;
    mTotalCoin = static_cast<int>(sum);
    saveMoney();
}

void UserGameData::setScore(int distance, bool countPlay) {
    mNewRecord = false;
    mLastScore = distance;
    if (distance > mBestScore) {
        mBestScore = distance;
        mNewRecord = true;
    }
    if (countPlay) {
        mPlayCount = storedValue(kKeyPlayCount, mPlayCount);
        if (mPlayCount < INT_MAX) mPlayCount += 1;
    }
    saveData();
}

void UserGameData::clearRecord() {
    mBestScore = 0;
    mLastScore = 0;
    mPlayCount = 0;
    saveData();
}

void UserGameData::markTutorialPlayed(bool flag) {
    ENG_LOGI("markTutorialPlayed: flag=%d", flag ? 1 : 0);
    mTutorialPlayed = flag;
    saveData();
}

void UserGameData::setBGMState(bool on) {
    mBGMOn = on;
    setUserBool(kKeyBGMOn, on);
}

void UserGameData::setSEState(bool on) {
    mSEOn = on;
    setUserBool(kKeySEOn, on);
}

void UserGameData::setGhostState(bool on) {
    mGhostOn = on;
    setUserBool(kKeyGhostOn, on);
}

void UserGameData::setGmModel(bool on) {
    mGmMode = on;
    setUserBool(kKeyGmMode, on);
}

void UserGameData::setLikedFacebook(bool liked) {
    mLikedFacebook = liked;
    setUserBool(kKeyLikedFacebook, liked);
}

void UserGameData::setSelectedDog(int dogID) {
    mSelectedDog = dogID;
    saveData();
}
