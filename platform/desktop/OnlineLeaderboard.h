// The desktop's game services when a server is configured: the online leaderboards of
// zigwalk-server (docs/server.md) over the platform's HTTP client, with the local leaderboard
// kept as well (it is what the overlay shows, marked "local results only", when the server cannot
// be reached).
//
// Identity: the install makes a random id and secret once (save store: online.playerId,
// online.secret); each submission is signed with HMAC-SHA256 of its body, and carries the secret
// until the server has registered it. Finished runs wait in the save store (online.queue.*) and
// are sent one at a time, oldest first; a run leaves the queue only when the server has answered
// it for good (ranked, a duplicate, or refused for a reason that sending again cannot change), so
// nothing is lost when the server is down or slow, and the server counts a run sent twice once.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/services/GameServices.h"
#include "engine/services/HttpClient.h"
#include "platform/desktop/DesktopOverlay.h"
#include "platform/desktop/LocalLeaderboard.h"

namespace eng {

class OnlineLeaderboard : public GameServices {
public:
    static constexpr const char* kOverlayName = "leaderboardOverlay";
    static constexpr int kTopEntries = 10;
    static constexpr int kAroundEach = 1;
    static constexpr const char* kBoard = "overall";
    static constexpr long kMaxBackoffSeconds = 300;

    struct Entry {
        long rank = 0;
        std::string player;
        std::string name;
        long distance = 0;
    };

    OnlineLeaderboard(std::string serverURL, std::unique_ptr<LocalLeaderboard> local);
    ~OnlineLeaderboard() override;

    void setListener(GameServicesListener* listener) override;
    void start() override;
    bool isSignedIn() const override { return mLocal->isSignedIn(); }
    void signIn() override;
    void submitScore(const std::string& leaderboard, long score) override;
    void showLeaderboard(const std::string& leaderboard) override;
    void submitRun(const FinishedRun& run) override;

    // The name shown on the boards (checked by DisplayName's rules by the caller); sent now or, when
    // the server cannot be reached, with the next request that gets through.
    void setDisplayName(const std::string& name);
    std::string displayName() const;

    // Sends the oldest waiting run (or the name) unless a request is out or a retry is due later.
    void pump();
    int pendingRuns() const;
    bool isSending() const { return mSending; }
    long backoffSeconds() const { return mBackoff; }
    const std::string& playerId();
    const std::string& serverURL() const { return mServer; }
    LocalLeaderboard& local() { return *mLocal; }

    bool isOverlayOpen() const;
    void closeOverlay();
    // What the open overlay shows: the server's board, or the local one (unreachable server).
    bool showsLocalOnly() const { return mShowsLocal; }

private:
    void ensureIdentity();
    std::string sign(const std::string& body) const;
    void send(const std::string& path, const std::string& body, HttpClient::Callback done);
    void onRunAnswer(const HttpResponse& response);
    void onNameAnswer(const HttpResponse& response);
    void retryLater(long seconds);
    void fetchBoard();
    void drawBoard(const std::vector<Entry>& top, const std::vector<Entry>& around, long total, long ownRank);
    void drawLocal();
    void drawFrame(float height);
    void addNameField(const Vec2& at);
    void setNote(const std::string& text);

    std::string mServer;
    std::unique_ptr<LocalLeaderboard> mLocal;
    std::string mPlayerId, mSecret;
    bool mSending = false;
    long mBackoff = 0;       // seconds to the next try, 0: none due
    bool mRetryDue = false;  // a retry is scheduled
    RefPtr<DesktopOverlay> mOverlay;
    std::string mBoardName;
    bool mShowsLocal = false;
    std::shared_ptr<int> mAlive = std::make_shared<int>(0);
};

}  // namespace eng
