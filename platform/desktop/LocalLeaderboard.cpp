/*
 * Stores scores in an SQLite table and works out order, rank and display from it. The connection
 * is opened on first need: calls that use the table go through open(), while seed() relies on its
 * caller having done so. Database work runs in the calling function; the listener hears the result
 * from a function posted to the main thread, which checks a weak pointer to mAlive before it
 * touches the object. submitScore() is refused until the function posted by signIn() has set
 * mSignedIn. top() and rankOf() sort by the same rule, so the player's own line agrees with the
 * rows showLeaderboard() draws.
 */
#include "platform/desktop/LocalLeaderboard.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/io/KeyValueStore.h"
#include "engine/ui/Text.h"
#include "platform/desktop/DesktopOverlay.h"

namespace eng {

namespace {

// The key over board and player is what seed()'s OR IGNORE and submitScore()'s ON CONFLICT act on,
// so neither works without it. SQLite treats the column types as preferences: a text can still sit
// in score, which is why the queries check typeof().
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS leaderboard ("
    " board TEXT NOT NULL, player TEXT NOT NULL, score INTEGER NOT NULL, sample INTEGER NOT NULL DEFAULT 0,"
    " PRIMARY KEY (board, player))";

// An entry that can be read for what it says: a player's name and a number. A damaged row (a text
// or a blob as its score, no name) would otherwise rank above every number (SQLite orders texts
// and blobs after numbers), so it is left out of the list and the ranks.
constexpr const char* kReadable =
    "typeof(score) IN ('integer', 'real') AND typeof(player) = 'text' AND player <> ''";

// The text cut by one character from its end (never inside a UTF-8 sequence).
std::string withoutLastCharacter(const std::string& text) {
    // Steps back over continuation bytes (10xxxxxx), then drops the lead byte as well. "Zoé" is 5A
    // 6F C3 A9: end goes from 4 to 3, and substr(0, 2) gives "Zo". An empty text stays empty.
    size_t end = text.size();
    while (end > 0 && (static_cast<unsigned char>(text[end - 1]) & 0xC0) == 0x80) --end;
    return text.substr(0, end > 0 ? end - 1 : 0);
}

std::string playerFromEnvironment() {
    // The first variable with something left after the filter wins. One that holds nothing but
    // control characters counts as unset, and the next is tried.
    for (const char* name : {"ZIGWALK_PLAYER", "USER"}) {
        const char* value = std::getenv(name);
        if (value && *value) {
            std::string player(value);
            // A name for a list, not a path or markup: printable, short.
            std::string clean;
            // The cast matters where char is signed: bytes from 0x80 up would be negative and drop
            // out, taking the non-ASCII letters of UTF-8 names with them.
            for (char c : player)
                if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) clean += c;
            if (!clean.empty()) return clean.substr(0, 24);
        }
    }
    return "Player";
}

}  // namespace

// A name passed in is taken as it is; the filter and the 24-byte cut apply to names from the
// environment.
LocalLeaderboard::LocalLeaderboard(const std::string& dbPath, const std::string& player)
    : mDbPath(dbPath), mPlayer(player.empty() ? playerFromEnvironment() : player) {}

// The overlay's callbacks capture this, so it is closed before the object goes. Functions still
// waiting in the main thread's queue are dropped because mAlive ends with the object.
LocalLeaderboard::~LocalLeaderboard() {
    if (mOverlay) mOverlay->close();
    if (mDb) sqlite3_close(mDb);
}

// Leaves mDb either null or connected with the table in place. After a failure it is null again,
// so the next call makes a fresh attempt.
bool LocalLeaderboard::open() {
    if (mDb) return true;
    std::string path = mDbPath;
    if (path.empty()) {
        if (!KeyValueStore::instance().isAvailable()) {
            ENG_LOGE("LocalLeaderboard: the key-value store is not available");
            return false;
        }
        path = KeyValueStore::instance().databasePath();
    }
    if (sqlite3_open_v2(path.c_str(), &mDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK ||
        sqlite3_exec(mDb, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
        // The message belongs to the connection, so it is read before the close. SQLite usually
        // hands out a handle even when opening fails, and that handle has to be closed too;
        // closing null does nothing.
        ENG_LOGE("LocalLeaderboard: cannot open %s: %s", path.c_str(), mDb ? sqlite3_errmsg(mDb) : "?");
        sqlite3_close(mDb);
        mDb = nullptr;
        return false;
    }
    // The key-value store has its own connection to the same file. A statement that meets its lock
    // now waits up to 2 seconds before it fails as busy.
    sqlite3_busy_timeout(mDb, 2000);
    return true;
}

// The result is not needed here: later calls open the database themselves if this attempt failed.
void LocalLeaderboard::start() {
    open();
}

void LocalLeaderboard::signIn() {
    const bool ok = open();
    std::weak_ptr<int> alive = mAlive;
    Director::instance().performInMainThread([this, alive, ok] {
        if (alive.expired()) return;
        // Set in the posted function, so a score submitted between signIn() and this point is
        // still refused.
        mSignedIn = ok;
        if (mListener) mListener->onConnectionStatusChanged(ok ? 1 : -1);
    });
}

// Needs an open mDb. Rows that exist are ignored, so calling it again for the same board changes
// nothing, and a failed prepare just leaves the board without samples.
void LocalLeaderboard::seed(const std::string& leaderboard) {
    static const Entry kSamples[] = {{"Comet (sample)", 420},
                                     {"Nova (sample)", 260},
                                     {"Pip (sample)", 150},
                                     {"Orbit (sample)", 90},
                                     {"Rex (sample)", 40}};
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(
            mDb, "INSERT OR IGNORE INTO leaderboard (board, player, score, sample) VALUES (?1, ?2, ?3, 1)",
            -1, &stmt, nullptr) != SQLITE_OK)
        return;
    for (const Entry& e : kSamples) {
        sqlite3_bind_text(stmt, 1, leaderboard.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, e.player.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(stmt, 3, e.score);
        sqlite3_step(stmt);
        // A stepped statement has to be reset before new values can be bound to it; without this
        // the second sample would not go in.
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
}

// The listener gets an answer in each case, also when the score was refused. ok means the
// statement ran, not that the best score changed: with 300 stored, submitting 250 keeps 300 and
// reports true.
void LocalLeaderboard::submitScore(const std::string& leaderboard, long score) {
    // Not being signed in ends the test before the database is opened. A negative score is
    // refused, zero is accepted.
    bool ok = mSignedIn && open() && score >= 0;
    if (ok) {
        // Runs before the player's row is inserted, so on a fresh board the samples have lower
        // rowids and win ties against the player.
        seed(leaderboard);
        sqlite3_stmt* stmt = nullptr;
        // Only ever rises: the stored best stays when the new score is lower.
        ok =
            sqlite3_prepare_v2(mDb,
                               "INSERT INTO leaderboard (board, player, score) VALUES (?1, ?2, ?3) "
                               "ON CONFLICT (board, player) DO UPDATE SET score = CASE WHEN typeof(score) IN "
                               "('integer', 'real') THEN MAX(score, excluded.score) ELSE excluded.score END",
                               -1, &stmt, nullptr) == SQLITE_OK;
        if (ok) {
            sqlite3_bind_text(stmt, 1, leaderboard.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(stmt, 2, mPlayer.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(stmt, 3, score);
            ok = sqlite3_step(stmt) == SQLITE_DONE;
        }
        if (!ok) ENG_LOGE("LocalLeaderboard: score not stored: %s", sqlite3_errmsg(mDb));
        // Finalizing null does nothing, so this also covers a prepare that failed.
        sqlite3_finalize(stmt);
    }
    std::weak_ptr<int> alive = mAlive;
    Director::instance().performInMainThread([this, alive, leaderboard, score, ok] {
        // The board name was captured by value, since the caller's string may be gone when this
        // runs.
        if (!alive.expired() && mListener) mListener->onScoreSubmitted(leaderboard, score, ok);
    });
}

// Runs two queries: the first counts the damaged rows for a warning, the second reads the list.
// Raising a score keeps its row's rowid, so a tie goes to the entry that was created first, not to
// the one that reached the score first.
std::vector<LocalLeaderboard::Entry> LocalLeaderboard::top(const std::string& leaderboard, int count) {
    std::vector<Entry> entries;
    if (!open()) return entries;
    sqlite3_stmt* stmt = nullptr;
    // A null name counts as damaged too: its typeof test is false, which makes the whole AND false
    // and the NOT true.
    const std::string damaged =
        std::string("SELECT count(*) FROM leaderboard WHERE board = ?1 AND NOT (") + kReadable + ")";
    if (sqlite3_prepare_v2(mDb, damaged.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(stmt, 1, leaderboard.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_int(stmt, 0) > 0)
            ENG_LOGW("LocalLeaderboard: %d entries of %s cannot be read (no name or no number); left out",
                     sqlite3_column_int(stmt, 0), leaderboard.c_str());
    }
    sqlite3_finalize(stmt);
    const std::string query = std::string("SELECT player, score FROM leaderboard WHERE board = ?1 AND ") +
                              kReadable + " ORDER BY score DESC, rowid LIMIT ?2";
    if (sqlite3_prepare_v2(mDb, query.c_str(), -1, &stmt, nullptr) != SQLITE_OK) return entries;
    sqlite3_bind_text(stmt, 1, leaderboard.c_str(), -1, SQLITE_TRANSIENT);
    // SQLite reads a negative LIMIT as no limit.
    sqlite3_bind_int(stmt, 2, count);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        // The pointer is valid until the next step, so the name is copied into the entry at once.
        // A score stored as a real loses its fraction: 99.7 is listed as 99.
        const unsigned char* player = sqlite3_column_text(stmt, 0);
        entries.push_back({player ? reinterpret_cast<const char*>(player) : "?",
                           static_cast<long>(sqlite3_column_int64(stmt, 1))});
    }
    sqlite3_finalize(stmt);
    return entries;
}

// Gives 0 for a missing or damaged entry and for a closed database, which looks the same as a
// stored 0. rankOf() tells the cases apart.
long LocalLeaderboard::scoreOf(const std::string& leaderboard, const std::string& player) {
    if (!open()) return 0;
    sqlite3_stmt* stmt = nullptr;
    long score = 0;
    const std::string query =
        std::string("SELECT score FROM leaderboard WHERE board = ?1 AND player = ?2 AND ") + kReadable;
    if (sqlite3_prepare_v2(mDb, query.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(stmt, 1, leaderboard.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, player.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(stmt) == SQLITE_ROW) score = static_cast<long>(sqlite3_column_int64(stmt, 0));
    }
    sqlite3_finalize(stmt);
    return score;
}

// Counts the readable entries that stand before the player's and adds 1. With 150 on a freshly
// seeded board, 420 and 260 are higher and the sample with 150 has the lower rowid, so the rank is
// 1 + 3 = 4. This must keep to the ORDER BY in top(). A player whose own score is damaged matches
// no row and gets 0.
int LocalLeaderboard::rankOf(const std::string& leaderboard, const std::string& player) {
    if (!open()) return 0;
    sqlite3_stmt* stmt = nullptr;
    int rank = 0;
    // Among the readable entries only, as top() lists them.
    const std::string others =
        "typeof(o.score) IN ('integer', 'real') AND typeof(o.player) = 'text' AND o.player <> ''";
    const std::string query =
        "SELECT 1 + (SELECT COUNT(*) FROM leaderboard o WHERE o.board = p.board AND " + others +
        " AND (o.score > p.score OR (o.score = p.score AND o.rowid < p.rowid))) "
        "FROM leaderboard p WHERE p.board = ?1 AND p.player = ?2 AND typeof(p.score) IN ('integer', 'real')";
    if (sqlite3_prepare_v2(mDb, query.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(stmt, 1, leaderboard.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, player.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(stmt) == SQLITE_ROW) rank = sqlite3_column_int(stmt, 0);
    }
    sqlite3_finalize(stmt);
    return rank;
}

// Does not ask for a sign-in. While an overlay is open, a further call does nothing.
void LocalLeaderboard::showLeaderboard(const std::string& leaderboard) {
    if (isOverlayOpen() || !open()) return;
    seed(leaderboard);
    // From the bottom: the close button, the player's own rank (up to two lines), then the rows,
    // the last of them clear of the rank text.
    constexpr float kRowStep = 26.f;
    constexpr float kRankY = 84.f;
    // Room for three lines: the longest name a player can have wraps.
    constexpr float kRankHeight = 54.f;
    constexpr float kLastRowY = kRankY + kRankHeight * 0.5f + 13.f;
    // With 8 rows: the last row is at 84 + 27 + 13 = 124, and the height is 124 + 7 * 26 + 64 =
    // 370. The first row then starts at 370 - 64 = 306, and seven steps down end at 124 again.
    // Changing kShownEntries moves the top, not the rank band.
    const float height = kLastRowY + (kShownEntries - 1) * kRowStep + 64.f;
    DesktopOverlay* overlay = DesktopOverlay::open(kOverlayName, Size(290.f, height));
    if (!overlay) return;
    mOverlay = overlay;
    overlay->addText("leaderboardTitleText", leaderboard, 24.f, Vec2(145.f, height - 26.f),
                     Color3B(255, 214, 102));
    std::vector<Entry> entries = top(leaderboard, kShownEntries);
    float y = height - 64.f;
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string rankLabel = std::to_string(i + 1) + ".  ";
        const bool mine = entries[i].player == mPlayer;
        const Color3B color = mine ? Color3B(49, 216, 212) : Color3B::WHITE;
        ui::Text* name = overlay->addText("leaderboardName" + std::to_string(i + 1),
                                          rankLabel + entries[i].player, 16.f, Vec2(20.f, y), color);
        // Anchored at its left edge, while the score is anchored at its right edge, so the two
        // grow towards each other and the room between them can be computed.
        name->setAnchorPoint(Vec2(0.f, 0.5f));
        ui::Text* score =
            overlay->addText("leaderboardScore" + std::to_string(i + 1),
                             std::to_string(entries[i].score) + " m", 16.f, Vec2(270.f, y), color);
        score->setAnchorPoint(Vec2(1.f, 0.5f));
        // A long name is cut (with "...") to keep clear of its score.
        const float room = 270.f - score->getTextSize().width - 12.f - 20.f;
        // Shortens the bare name and rebuilds the label each time, so the dots do not pile up:
        // "Maximilian" becomes "Maximilia...", then "Maximili...". An empty name ends the loop
        // even if the label is still too wide.
        for (std::string cut = entries[i].player; name->getTextSize().width > room && !cut.empty();) {
            cut = withoutLastCharacter(cut);
            name->setString(rankLabel + cut + "...");
        }
        y -= kRowStep;
    }
    const int rank = rankOf(leaderboard, mPlayer);
    // A 24-byte name with the longest numbers needs fewer than 70 bytes. A longer name given to
    // the constructor is cut by snprintf, which still ends the text.
    char own[96];
    if (rank > 0)
        std::snprintf(own, sizeof own, "You (%s): #%d, %ld m", mPlayer.c_str(), rank,
                      scoreOf(leaderboard, mPlayer));
    else
        std::snprintf(own, sizeof own, "You (%s): no score yet", mPlayer.c_str());
    ui::Text* rankText =
        overlay->addText("leaderboardRankText", own, 15.f, Vec2(145.f, kRankY), Color3B(49, 216, 212), 270.f);
    // A band of its own between the close button and the last row, the text centred in it.
    rankText->setTextAreaSize(Size(270.f, kRankHeight));
    rankText->setTextVerticalAlignment(ui::TextVAlignment::Center);
    overlay->addButton(
        "leaderboardCloseButton", "Close", "guiImage/btn_wide_blue.png", Vec2(145.f, 32.f),
        [this] { closeOverlay(); }, 0.75f);
    overlay->onBack = [this] { closeOverlay(); };
    // The overlay can go without closeOverlay() being called; this drops the reference to it then.
    overlay->onGone = [this] { mOverlay = nullptr; };
}

// mOverlay can still hold an overlay that has already closed, so both are asked.
bool LocalLeaderboard::isOverlayOpen() const {
    return mOverlay && !mOverlay->isClosed();
}

void LocalLeaderboard::closeOverlay() {
    if (mOverlay) mOverlay->close();
    mOverlay = nullptr;
}

}  // namespace eng
