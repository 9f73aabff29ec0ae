/*
 * Starts the normal game, then runs one service chosen by name once a one-shot timer fires. The
 * name is kept from construction and picks a branch in trigger(), which reaches the service
 * through GameManager or the service's own singleton. Results show up in the log or on the screen,
 * as nothing is handed back to the caller. Callbacks and settings are put in place before the call
 * that uses them.
 */
#include "services/ServiceDemo.h"

#include <cstdlib>

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"
#include "progression/GameManager.h"
#include "progression/PlayerRecord.h"
#include "progression/UserGameData.h"
#include "services/AdManager.h"
#include "services/GameCenterManager.h"
#include "services/IAPManager.h"
#include "services/RateAppHelper.h"
#include "services/UpdateChecker.h"

namespace {
// Long enough for the videos' load delay (2 s by default).
constexpr float kTriggerDelay = 2.5f;
// Its address is what counts: both timers use it as their scheduler target, and the value is not
// read.
const int kDemoTarget = 0;
}  // namespace

// Keep these names in step with the branches in trigger(), where an unlisted name is logged and
// then does nothing.
bool ServiceDemoApp::isKnown(const std::string& service) {
    return service == "store" || service == "video" || service == "leaderboard" || service == "rate" ||
           service == "update" || service == "share";
}

bool ServiceDemoApp::applicationDidFinishLaunching() {
    if (!AppDelegate::applicationDidFinishLaunching()) return false;
    eng::Director::instance().getScheduler()->scheduleOnce([this](float) { trigger(); }, &kDemoTarget,
                                                           kTriggerDelay, false, "serviceDemo");
    return true;
}

void ServiceDemoApp::trigger() {
    GameManager* game = GameManager::instance();
    ENG_LOGI("ServiceDemo: %s", mService.c_str());
    if (mService == "store") {
        game->getIAPManager()->setPurchaseCallback(
            [](GameProduct* product, IAPStatusCode code, const std::string& msg) {
                // The product may be null here, so its name falls back to "?".
                ENG_LOGI("ServiceDemo: purchase of %s: %d %s", product ? product->getName().c_str() : "?",
                         code, msg.c_str());
            });
        game->getIAPManager()->purchase("starpack3");
    } else if (mService == "video") {
        AdManager::instance()->setVideoFinishedCallback(
            [](bool flag) { ENG_LOGI("ServiceDemo: finished %d", flag); });
        AdManager::instance()->setVideoRewardedCallback(
            [](bool flag) { ENG_LOGI("ServiceDemo: rewarded %d", flag); });
        if (!AdManager::instance()->showVideoAd(AdManager::VideoRevive))
            ENG_LOGW("ServiceDemo: no video ready");
    } else if (mService == "leaderboard") {
        GameCenterManager* center = game->getGameCenterManager();
        center->setup();
        eng::Director::instance().getScheduler()->scheduleOnce(
            [center, game](float) {
                // Without a best score the demo sends 123, so the board has an entry to show; a
                // best of 40 would be sent as 40.
                center->sendBestDistance(
                    game->getUserData()->getBestScore() > 0 ? game->getUserData()->getBestScore() : 123);
                center->showBestDistanceLeaderBoard();
            },
            &kDemoTarget, 0.1f, false, "serviceDemoBoard");
    } else if (mService == "rate") {
        // The prompt waits for a played run; the demo counts as one.
        RateAppHelper::getInstance()->increaseUserEventCounter();
        game->showRateNotice();
    } else if (mService == "update") {
        UpdateChecker* checker = UpdateChecker::instance();
        // The address has to be replaced before startChecking(), which returns at once when it is
        // empty.
        if (const char* url = std::getenv("ZIGWALK_UPDATE_URL")) checker->setCheckURL(url);
        checker->setGUIFile("UpdateNoticeLayer.csb");
        checker->startChecking();
    } else if (mService == "share") {
        game->share(game->getUserData()->getBestScore() > 0 ? game->getUserData()->getBestScore() : 321);
    }
}
