/*
 * Builds the game's long-lived services once and passes calls on to them. The first instance()
 * call runs the constructor, which only creates the owned objects; setup() must follow before
 * saved data or catalogues are read. Dogs and planets live in singletons of their own, which
 * setup() loads last and destroyInstance() tears down first. Revive count and price are plain
 * members held in memory, not written to storage here. Sharing is asynchronous: share() starts the
 * picture, and one of two callbacks later finishes the job or reports the failure.
 */
#include "progression/GameManager.h"

#include <cstdio>

#include "actors/EnemyFactory.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/io/KeyValueStore.h"
#include "progression/DogManager.h"
#include "progression/MasteryManager.h"
#include "progression/PlanetManager.h"
#include "progression/PlayerGameResult.h"
#include "progression/PlayerRecord.h"
#include "progression/SuitManager.h"
#include "progression/UserGameData.h"
#include "services/Analytics.h"
#include "services/AppHelper.h"
#include "services/GameCenterManager.h"
#include "services/IAPManager.h"
#include "services/RateAppHelper.h"
#include "services/ShareHelper.h"
#include "services/ShareImage.h"
#include "ui/ViewHelper.h"

namespace {
GameManager* gInstance = nullptr;
}

GameManager* GameManager::instance() {
    // gInstance is set only after the constructor returns, so nothing the constructor runs may
    // call instance(); loading is kept in setup() for that.
    if (!gInstance) gInstance = new GameManager();
    return gInstance;
}

void GameManager::destroyInstance() {
    // PlanetManager reaches back through GameManager::instance(), so it is destroyed while this
    // object still exists. A later instance() call builds a new manager that needs setup() again.
    DogManager::destroyInstance();
    PlanetManager::destroyInstance();
    delete gInstance;
    gInstance = nullptr;
}

GameManager::GameManager() {
    mUserData.reset(new UserGameData());
    mMasteryManager.reset(new MasteryManager());
    mIAPManager.reset(new IAPManager());
    mGameCenterManager.reset(new GameCenterManager());
    mSuitManager.reset(new SuitManager());
    // The manager keeps the only reference.
    auto* record = new PlayerRecord();
    mPlayerRecord = record;
    record->release();
}

// Defined here because the unique_ptr members point to types that the header only
// forward-declares; deleting them needs the full definitions.
GameManager::~GameManager() = default;

void GameManager::setup() {
    Analytics::instance()->setup();
    mUserData->loadData();
    mPlayerRecord->load();
    mMasteryManager->loadMasteryData();
    mIAPManager->setup();
    EnemyFactory::instance()->loadData();
    mSuitManager->loadSuitData();
    DogManager::instance()->setup();
    PlanetManager::instance()->setup();
}

std::string GameManager::takeSaveNotice() {
    eng::KeyValueStore& store = eng::KeyValueStore::instance();
    // Taking the notices also clears them, so the bits are read once and both tests use the same
    // copy. With both bits set the text is two lines, the kept-aside message first.
    const unsigned notices = store.takeNotices();
    std::string text;
    auto add = [&text](const char* line) {
        if (!text.empty()) text += "\n";
        text += line;
    };
    if (notices & eng::KeyValueStore::kNoticeKeptAside) add(kNoticeSaveKeptAside);
    if (notices & eng::KeyValueStore::kNoticeDiskFull) add(kNoticeDiskFull);
    return text;
}

void GameManager::updatePlayerRecord(PlayerGameResult* result) {
    mPlayerRecord->updatePlayerRecordWithResult(result);
}

void GameManager::clearPlayerRecord() {
    mPlayerRecord->clear();
}

std::string GameManager::infoPlayerRecord() const {
    return mPlayerRecord->toString();
}

bool GameManager::shouldShowTutorial() const {
    return !mUserData->isTutorialPlayed();
}

void GameManager::turnOffTutorial() {
    mUserData->markTutorialPlayed(true);
}

void GameManager::resetTutorial() {
    mUserData->markTutorialPlayed(false);
}

void GameManager::resetReviveData() {
    mReviveCount = 0;
    mReviveCost = kReviveCostStep;
}

void GameManager::increaseRevive() {
    ++mReviveCount;
    increaseReviveCost();
}

void GameManager::increaseReviveCost() {
    // The price climbs 300, 600, 900, 1200 and then stays, as 1200 < 1200 is false. The cap is hit
    // exactly because it is a multiple of the step; another step could overshoot it once.
    if (mReviveCost < kReviveCostMax) mReviveCost += kReviveCostStep;
}

std::string GameManager::getVersionString() const {
    return formatVersionString(AppHelper::getVersionString(), AppHelper::getBuildNumber());
}

std::string GameManager::formatVersionString(const std::string& version, int build) {
    return version + " b" + std::to_string(build);
}

std::string GameManager::getShareMessage(int distance) {
    // The fixed text takes 52 characters and an int at most 11, so the message fits with room to
    // spare. Check this again when the wording grows.
    char text[128];
    std::snprintf(text, sizeof(text), "I have travelled %d metres in #orbipup! #funnydog #dog", distance);
    return text;
}

namespace {

// A fade alert near the top of whatever screen the player shared from.
void showShareFailure() {
    eng::Director& director = eng::Director::instance();
    eng::Scene* scene = director.getRunningScene();
    // The callback can arrive when no scene is running; then the failure is only in the log.
    if (!scene) return;
    const float top = director.getVisibleOrigin().y + director.getVisibleSize().height;
    ViewHelper::showFadeAlert(scene, GameManager::kShareFailedText, top - 80.f, 15.f,
                              eng::Color3B{49, 216, 212});
}

}  // namespace

void GameManager::share(int distance) {
    ShareImage* image = ShareImage::create();
    if (!image) {
        ENG_LOGE("GameManager::share: cannot make the share picture");
        return;
    }
    image->setScore(distance);
    const std::string message = getShareMessage(distance);
    // The message is captured by value because the callback runs after share() has returned and
    // its locals are gone.
    image->setCallback([message](eng::RenderTexture*, const std::string& path) {
        ENG_LOGI("GameManager::share: file saved [%s]", path.c_str());
        ShareHelper::share(message, path);
    });
    image->setFailureCallback([](const std::string& path) {
        ENG_LOGE("GameManager::share: could not save the picture [%s]", path.c_str());
        showShareFailure();
    });
    image->saveToLocal();
}

void GameManager::showRateNotice() {
    RateAppHelper::getInstance()->init(false);
    RateAppHelper::getInstance()->showRatePrompt(false);
}

int GameManager::getDebugProperty(const std::string& name) {
    // The map's operator[] inserts a 0 for an absent name, which is why this getter and
    // shouldHideBackground() are not const.
    return mDebugProperties[name];
}

bool GameManager::shouldHideBackground() {
    return getDebugProperty("noBackground") == 1;
}
