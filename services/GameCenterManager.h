// The leaderboard bridge: signs in to the platform's game services (engine/services/GameServices.h)
// once per run of the application, submits the best distance to the leaderboard "Best Distance"
// and shows it. Not signed in: nothing is submitted or shown, only logged.
#pragma once

#include <string>

#include "engine/services/GameServices.h"

class GameCenterManager : public eng::GameServicesListener {
public:
    static constexpr const char* kLeaderboardName = "Best Distance";

    GameCenterManager();
    ~GameCenterManager() override;
    GameCenterManager(const GameCenterManager&) = delete;
    GameCenterManager& operator=(const GameCenterManager&) = delete;

    // Once per application run (later calls do nothing); the main screen calls it on every entry.
    void setup();
    bool hasSignedIn() const;
    void sendBestDistance(int distance);
    // The run that just ended, with its replay, to a leaderboard that ranks proven runs (the online
    // one); signed in or not, since such a board keeps the run until it can be sent.
    void sendFinishedRun();
    void showBestDistanceLeaderBoard();

    void onConnectionStatusChanged(int status) override;
    void onScoreSubmitted(const std::string& leaderboard, long score, bool ok) override;

private:
    bool mSetup = false;
    size_t mLastRunSent = 0;
};
