// The desktop's game services: a local leaderboard. Best scores per leaderboard and player name
// live in the key-value store's SQLite database (table "leaderboard", its own connection); a
// submitted score only ever raises the player's entry. The player signs in as $ZIGWALK_PLAYER
// (else $USER, else "Player"). showLeaderboard opens an overlay with the top entries and the
// player's own rank. A fresh board holds a few sample rivals so that a rank means something.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/services/GameServices.h"
#include "platform/desktop/DesktopOverlay.h"

struct sqlite3;

namespace eng {

class LocalLeaderboard : public GameServices {
public:
    struct Entry {
        std::string player;
        long score = 0;
    };
    static constexpr int kShownEntries = 8;
    static constexpr const char* kOverlayName = "leaderboardOverlay";

    // dbPath empty: the key-value store's database. player empty: from the environment.
    explicit LocalLeaderboard(const std::string& dbPath = "", const std::string& player = "");
    ~LocalLeaderboard() override;

    void setListener(GameServicesListener* listener) override { mListener = listener; }
    void start() override;
    bool isSignedIn() const override { return mSignedIn; }
    void signIn() override;
    void submitScore(const std::string& leaderboard, long score) override;
    void showLeaderboard(const std::string& leaderboard) override;

    // Best first (ties: the earlier entry first).
    std::vector<Entry> top(const std::string& leaderboard, int count);
    // 1-based rank of the player, 0 when the player has no entry.
    int rankOf(const std::string& leaderboard, const std::string& player);
    long scoreOf(const std::string& leaderboard, const std::string& player);
    const std::string& player() const { return mPlayer; }
    bool isOverlayOpen() const;
    void closeOverlay();

private:
    bool open();
    void seed(const std::string& leaderboard);
    std::string mDbPath;
    std::string mPlayer;
    sqlite3* mDb = nullptr;
    GameServicesListener* mListener = nullptr;
    bool mSignedIn = false;
    RefPtr<DesktopOverlay> mOverlay;
    std::shared_ptr<int> mAlive = std::make_shared<int>(0);
};

}  // namespace eng
