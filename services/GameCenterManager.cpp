/*
 * Connects the game to the platform's leaderboards as listener of the game services. Setup
 * registers the listener, starts the services and asks for sign-in if needed; scores and the
 * leaderboard view then depend on the sign-in state, asked afresh each time. A finished run takes
 * another path: its recorded replay is encoded and handed over without asking for sign-in.
 */
#include "services/GameCenterManager.h"

#include "engine/core/Log.h"
#include "engine/services/Services.h"
#include "replay/ReplayFormat.h"
#include "replay/RunRecorder.h"

GameCenterManager::GameCenterManager() = default;

GameCenterManager::~GameCenterManager() {
    // Without setup this object was never registered, so a listener set by someone else stays in
    // place.
    if (mSetup) {
        if (eng::GameServices* services = eng::Services::instance().gameServices())
            services->setListener(nullptr);
    }
}

void GameCenterManager::setup() {
    if (mSetup) return;
    // Set before the service is looked up, so a platform without game services is logged once and
    // not tried again.
    mSetup = true;
    eng::GameServices* services = eng::Services::instance().gameServices();
    if (!services) {
        ENG_LOGW("GameCenterManager.setup: no game services on this platform");
        return;
    }
    // Registered before start, so that status reports sent while starting already have a receiver.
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
    // The service needs no null check here: hasSignedIn is true only when it exists.
    eng::Services::instance().gameServices()->submitScore(kLeaderboardName, distance);
}

void GameCenterManager::sendFinishedRun() {
    eng::GameServices* services = eng::Services::instance().gameServices();
    const replay::Replay& run = replay::RunRecorder::instance().current();
    // Only a recorded run that ended counts; the online board's own check decides the rest.
    if (!services || !run.hasOutcome) return;
    const std::vector<uint8_t> bytes = replay::encodeReplay(run);
    if (bytes.empty()) return;
    // The game-over dialog is built again after a revive: a run is handed over once per ending.
    const std::string replay(bytes.begin(), bytes.end());
    const size_t fingerprint = std::hash<std::string>{}(replay);
    if (fingerprint == mLastRunSent) return;
    // Just the last fingerprint is kept: the same run twice in a row is sent once, but sent again
    // if another run came between.
    mLastRunSent = fingerprint;
    services->submitRun({run.setup.planet, run.outcome.distance, replay});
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
