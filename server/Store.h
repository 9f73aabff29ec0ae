// The leaderboards in Redis. Keys carry a hash tag so that everything one request touches on a
// board, a player or a run lives on one Redis Cluster slot:
//
//   zw:b:{<board>}:z     sorted set, player id -> best distance (only ever raised: ZADD GT)
//   zw:b:{<board>}:n     hash, player id -> display name (copied here so a board read is one slot)
//   zw:p:{<player>}      hash: key (the sealed signing key), name, best:<board> for each board
//   zw:r:{<replay hash>} the accepted run's answer (JSON); a second submission of the same replay
//                        gets this answer and changes nothing
//   zw:rl:{<who>}:<n>    rate-limit counters of window n (expire with the window)
//
// Every write is idempotent, so a request that failed half-way can simply be sent again; an
// accepted run is answered only after Redis has acknowledged (and, with appendfsync always,
// written) every one of its writes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "server/Redis.h"

namespace zws {

struct BoardEntry {
    long rank = 0;  // equal distances share a rank
    std::string player;
    std::string name;
    long distance = 0;
};

struct BoardPage {
    long total = 0;  // players on the board
    std::vector<BoardEntry> entries;
};

struct BoardStanding {
    std::string board;
    long best = 0;
    long rank = 0;
};

class Store {
public:
    explicit Store(RedisPool& redis) : mRedis(redis) {}

    // Every method: false / nullopt with `error` set when Redis failed.
    std::optional<std::string> sealedKey(const std::string& player, std::string& error);
    // Registers the player with its sealed key unless it exists already; `created` says which.
    bool registerPlayer(const std::string& player, const std::string& sealed, bool& created,
                        std::string& error);
    std::optional<std::string> playerName(const std::string& player, std::string& error);
    // nullopt with an empty error: no such run yet.
    std::optional<std::string> findRun(const std::string& hash, std::string& error);
    // Raises the player's entries on `boards` to `distance` (never lowers them) and names them.
    bool recordScore(const std::string& player, const std::string& name,
                     const std::vector<std::string>& boards, long distance,
                     std::vector<BoardStanding>& standings, std::string& error);
    bool rememberRun(const std::string& hash, const std::string& answer, std::string& error);
    // The player's name on the player and on every board the player is on.
    bool setName(const std::string& player, const std::string& name, std::string& error);

    std::optional<BoardPage> top(const std::string& board, int count, std::string& error);
    // nullopt with an empty error: the player is not on the board.
    std::optional<BoardPage> around(const std::string& board, const std::string& player, int each,
                                    std::string& error);

    // Counts one hit on `who` in the current window; the count so far (including this one), or -1
    // when Redis failed.
    long long hit(const std::string& who, int windowSeconds, long long now);

    bool ping(std::string& error);

    static std::string boardKey(const std::string& board) { return "zw:b:{" + board + "}:z"; }
    static std::string namesKey(const std::string& board) { return "zw:b:{" + board + "}:n"; }
    static std::string playerKey(const std::string& player) { return "zw:p:{" + player + "}"; }
    static std::string runKey(const std::string& hash) { return "zw:r:{" + hash + "}"; }

private:
    std::optional<BoardPage> page(const RedisValue& v, std::string& error);
    RedisPool& mRedis;
};

}  // namespace zws
