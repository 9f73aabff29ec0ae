#include "services/GameCenterManager.h"

#include "engine/core/Log.h"
#include "engine/services/Services.h"

GameCenterManager::GameCenterManager() = default;

GameCenterManager::~GameCenterManager() {
    if (mSetup) {
        if (eng::GameServices* services = eng::Services::instance().gameServices())
            services->setListener(nullptr);
    }
}

void GameCenterManager::setup() {
    if (mSetup) return;
    mSetup = true;
    eng::GameServices* services = eng::Services::instance().gameServices();
    if (!services) {
        ENG_LOGW("GameCenterManager.setup: no game services on this platform");
        return;
    }
    services->setListener(this);
    services->start();
    if (services->isSignedIn()) {
        ENG_LOGD("GameCenterManager.setup: already signed in");
    } else {
        ENG_LOGD("GameCenterManager.setup: try to signed in");
        services->signIn();
    }
}

bool GameCenterManager::hasSignedIn() const {
    eng::GameServices* services = eng::Services::instance().gameServices();
    return services && services->isSignedIn();
}

void GameCenterManager::sendBestDistance(int distance) {
    if (!hasSignedIn()) {
        ENG_LOGD("GameCenterManager.sendBestDistance: not signed in yet");
        return;
    }
    ENG_LOGD("GameCenterManager.sendBestDistance: signed in");
    eng::Services::instance().gameServices()->submitScore(kLeaderboardName, distance);
}

void GameCenterManager::showBestDistanceLeaderBoard() {
    if (!hasSignedIn()) {
        ENG_LOGD("GameCenterManager.showBestDistanceLeaderBoard: not signed in");
        return;
    }
    eng::Services::instance().gameServices()->showLeaderboard(kLeaderboardName);
    ENG_LOGD("GameCenterManager.showBestDistanceLeaderBoard: signed in");
}

void GameCenterManager::onConnectionStatusChanged(int status) {
    ENG_LOGD("GameCenterManager: connect status=%d", status);
}

void GameCenterManager::onScoreSubmitted(const std::string& leaderboard, long score, bool ok) {
    if (ok) ENG_LOGD("GameCenterManager: score submitted!");
}
