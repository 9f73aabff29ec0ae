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

class GameServices {
public:
    virtual ~GameServices() = default;
    virtual void setListener(GameServicesListener* listener) = 0;
    virtual void start() = 0;
    virtual bool isSignedIn() const = 0;
    virtual void signIn() = 0;
    virtual void submitScore(const std::string& leaderboard, long score) = 0;
    virtual void showLeaderboard(const std::string& leaderboard) = 0;
};

}  // namespace eng
