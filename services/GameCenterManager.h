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
    void showBestDistanceLeaderBoard();

    void onConnectionStatusChanged(int status) override;
    void onScoreSubmitted(const std::string& leaderboard, long score, bool ok) override;

private:
    bool mSetup = false;
};
