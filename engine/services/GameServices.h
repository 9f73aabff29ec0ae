// What the game needs of a game-services provider (Google Play Games on Android, the local
// leaderboard on the desktop): sign-in, score submission to a named leaderboard and showing it.
// Listener calls happen on the main thread. submitScore keeps the best score: a lower score than
// the player's best leaves the board as it was.
#pragma once

#include <string>

namespace eng {

class GameServicesListener {
public:
    virtual ~GameServicesListener() = default;
    // status: 1 connected (signed in), 0 disconnected, -1 sign-in failed.
    virtual void onConnectionStatusChanged(int status) = 0;
    virtual void onScoreSubmitted(const std::string& leaderboard, long score, bool ok) = 0;
};

// A finished run with the replay that proves it: an online leaderboard plays the replay again
// and ranks the distance it finds.
struct FinishedRun {
    int planet = 0;  // 1-based
    long distance = 0;
    std::string replay;  // the replay file's bytes
};

class GameServices {
public:
    virtual ~GameServices() = default;
    virtual void setListener(GameServicesListener* listener) = 0;
    virtual void start() = 0;
    virtual bool isSignedIn() const = 0;
    virtual void signIn() = 0;
    virtual void submitScore(const std::string& leaderboard, long score) = 0;
    virtual void showLeaderboard(const std::string& leaderboard) = 0;
    // Providers that rank only proven runs take them here; the others rank submitScore's scores.
    virtual void submitRun(const FinishedRun& run) {}
};

}  // namespace eng
