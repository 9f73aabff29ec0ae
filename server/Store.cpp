/*
 * Turns the server's leaderboard operations into Redis commands and Lua scripts, and turns the
 * replies back into structs. What has to read and write as one step, such as raising a score and
 * ranking it, runs as a script. Plain lookups are single commands. Each script works on the keys
 * of one board, player or rate-limit counter, so an operation spanning several boards makes one
 * call per board and can stop half-way. Redis errors come back through the caller's error string,
 * which is written only on failure; hit() answers -1 instead.
 */
#include "server/Store.h"

#include <cstdlib>

#include "server/Crypto.h"

namespace zws {

namespace {

// Entries from a range of (id, score) pairs: rank (competition ranking: one more than the number
// of better distances), id, distance, name.
const char* kEntries = R"(
local function entries(z, n, ids, out)
  local last, rank = nil, 0
  for i = 1, #ids, 2 do
    local score = ids[i + 1]
    if score ~= last then
      rank = redis.call('ZCOUNT', z, '(' .. score, '+inf') + 1
      last = score
    end
    out[#out + 1] = rank
    out[#out + 1] = ids[i]
    out[#out + 1] = score
    out[#out + 1] = redis.call('HGET', n, ids[i]) or ''
  end
  return out
end
)";

// ZREVRANGE bounds are inclusive, so a count of 10 reads positions 0 to 9. The reply starts with
// the board's size, followed by four values per entry. Distances 90, 90, 70 get ranks 1, 1, 3,
// because ZCOUNT counts only strictly better scores.
const std::string kTop = std::string(kEntries) + R"(
local ids = redis.call('ZREVRANGE', KEYS[1], 0, tonumber(ARGV[1]) - 1, 'WITHSCORES')
return entries(KEYS[1], KEYS[2], ids, {redis.call('ZCARD', KEYS[1])})
)";

// ZREVRANK is a zero-based position and only picks the slice; the ranks shown still come from
// entries(). A player at position 1 with 2 either side gives from = -1, which is raised to 0
// because Redis reads negative indexes from the end, so positions 0 to 3 are returned.
const std::string kAround = std::string(kEntries) + R"(
local r = redis.call('ZREVRANK', KEYS[1], ARGV[1])
if not r then return {} end
local each = tonumber(ARGV[2])
local from = r - each
if from < 0 then from = 0 end
local ids = redis.call('ZREVRANGE', KEYS[1], from, r + each, 'WITHSCORES')
return entries(KEYS[1], KEYS[2], ids, {redis.call('ZCARD', KEYS[1])})
)";

// Raises the player's entry (never lowers it), names it, and answers the best and the rank.
const std::string kRecord = R"(
redis.call('ZADD', KEYS[1], 'GT', ARGV[2], ARGV[1])
if ARGV[3] ~= '' then redis.call('HSET', KEYS[2], ARGV[1], ARGV[3]) end
local s = redis.call('ZSCORE', KEYS[1], ARGV[1])
return {s, redis.call('ZCOUNT', KEYS[1], '(' .. s, '+inf') + 1}
)";

// The player's bests per board (pairs board, distance), only raised; and the name when given.
const std::string kBests = R"(
for i = 2, #ARGV, 2 do
  local field = 'best:' .. ARGV[i]
  local old = redis.call('HGET', KEYS[1], field)
  if not old or tonumber(ARGV[i + 1]) > tonumber(old) then redis.call('HSET', KEYS[1], field, ARGV[i + 1]) end
end
if ARGV[1] ~= '' then redis.call('HSET', KEYS[1], 'name', ARGV[1]) end
return 1
)";

// The expiry is set on the first hit only, so later hits cannot prolong the counter's life. Being
// one script, no client can stop between INCR and EXPIRE and leave a counter that never expires.
const std::string kHit = R"(
local c = redis.call('INCR', KEYS[1])
if c == 1 then redis.call('EXPIRE', KEYS[1], ARGV[1]) end
return c
)";

// Pairs a script's text with its SHA-1, the name Redis caches scripts under. The body is held by
// reference, so it must be one of the constants above and not a temporary.
struct Script {
    const std::string& body;
    std::string sha;
    explicit Script(const std::string& b) : body(b), sha(sha1Hex(b)) {}
};
// A function-local static hashes the text once, on first use, and its initialisation is
// thread-safe, so request threads may race to get here.
const Script& topScript() {
    static Script s(kTop);
    return s;
}
const Script& aroundScript() {
    static Script s(kAround);
    return s;
}
const Script& recordScript() {
    static Script s(kRecord);
    return s;
}
const Script& bestsScript() {
    static Script s(kBests);
    return s;
}
const Script& hitScript() {
    static Script s(kHit);
    return s;
}

// Keys and args arrive in the scripts as KEYS and ARGV, counted from 1, so their order at each
// call must match the Lua text.
RedisValue call(RedisPool& redis, const Script& s, const std::vector<std::string>& keys,
                const std::vector<std::string>& args) {
    return redis.script(s.body, s.sha, keys, args);
}

// Leaves `error` alone on success. Callers that tell "absent" from "failed" by an empty error must
// therefore pass in an empty string.
bool failed(const RedisValue& v, std::string& error) {
    if (!v.isError()) return false;
    error = v.text;
    return true;
}

// Counts and ranks come back as integers but sorted-set scores come as text, so both forms are
// accepted. Text that is not a number gives 0.
long asLong(const RedisValue& v) {
    if (v.type == RedisValue::Type::Integer) return long(v.integer);
    return std::strtol(v.text.c_str(), nullptr, 10);
}

}  // namespace

std::optional<std::string> Store::sealedKey(const std::string& player, std::string& error) {
    RedisValue v = mRedis.run({"HGET", playerKey(player), "key"});
    if (failed(v, error) || v.isNil()) return std::nullopt;
    return v.text;
}

// HSETNX writes only when the field is missing, so of two simultaneous registrations the first key
// stays. Both calls return true; `created` alone tells the loser that another key is stored.
bool Store::registerPlayer(const std::string& player, const std::string& sealed, bool& created,
                           std::string& error) {
    RedisValue v = mRedis.run({"HSETNX", playerKey(player), "key", sealed});
    if (failed(v, error)) return false;
    created = v.integer == 1;
    return true;
}

std::optional<std::string> Store::playerName(const std::string& player, std::string& error) {
    RedisValue v = mRedis.run({"HGET", playerKey(player), "name"});
    if (failed(v, error) || v.isNil()) return std::nullopt;
    return v.text;
}

std::optional<std::string> Store::findRun(const std::string& hash, std::string& error) {
    RedisValue v = mRedis.run({"GET", runKey(hash)});
    if (failed(v, error) || v.isNil()) return std::nullopt;
    return v.text;
}

// If a later board fails, the earlier ones stay raised and their standings stay in the vector,
// which is appended to and never cleared here. Repeating the call is harmless to Redis, since
// scores only go up.
bool Store::recordScore(const std::string& player, const std::string& name,
                        const std::vector<std::string>& boards, long distance,
                        std::vector<BoardStanding>& standings, std::string& error) {
    const std::string d = std::to_string(distance);
    // Laid out as kBests reads it: the name first, then board and distance pairs, for example
    // "Ann", "overall", "500".
    std::vector<std::string> bests{name};
    for (const std::string& board : boards) {
        RedisValue v = call(mRedis, recordScript(), {boardKey(board), namesKey(board)}, {player, d, name});
        if (failed(v, error)) return false;
        if (v.elements.size() != 2) {
            error = "unexpected answer from Redis";
            return false;
        }
        standings.push_back({board, asLong(v.elements[0]), asLong(v.elements[1])});
        bests.push_back(board);
        // Stores the best that Redis reported, not this run's distance: a player at 500 who
        // submits 300 keeps 500 here too.
        bests.push_back(std::to_string(standings.back().best));
    }
    // The player's hash has a different hash tag from the boards, so a cluster would not accept it
    // in the same script.
    return !failed(call(mRedis, bestsScript(), {playerKey(player)}, bests), error);
}

bool Store::rememberRun(const std::string& hash, const std::string& answer, std::string& error) {
    return !failed(mRedis.run({"SET", runKey(hash), answer}), error);
}

bool Store::setName(const std::string& player, const std::string& name, std::string& error) {
    // The name is written before the fields are listed; the "best:" fields then tell which boards
    // hold a copy of it.
    std::vector<RedisValue> v =
        mRedis.pipeline({{"HSET", playerKey(player), "name", name}, {"HKEYS", playerKey(player)}});
    if (failed(v[0], error) || failed(v[1], error)) return false;
    for (const RedisValue& field : v[1].elements) {
        // rfind from position 0 is a prefix test. It skips "key" and "name", while "best:planet-2"
        // yields "planet-2" after dropping five characters.
        if (field.text.rfind("best:", 0) != 0) continue;
        if (failed(mRedis.run({"HSET", namesKey(field.text.substr(5)), player, name}), error)) return false;
    }
    return true;
}

std::optional<BoardPage> Store::page(const RedisValue& v, std::string& error) {
    if (failed(v, error)) return std::nullopt;
    BoardPage page;
    if (v.elements.empty()) return std::nullopt;  // (around: not on the board)
    page.total = asLong(v.elements[0]);
    // Element 0 is the total, so entries start at 1. With nine elements the loop reads at 1 and 5,
    // then stops at 9; an incomplete last group is ignored.
    for (size_t i = 1; i + 3 < v.elements.size(); i += 4) {
        BoardEntry e;
        e.rank = asLong(v.elements[i]);
        e.player = v.elements[i + 1].text;
        e.distance = asLong(v.elements[i + 2]);
        e.name = v.elements[i + 3].text;
        page.entries.push_back(std::move(e));
    }
    return page;
}

std::optional<BoardPage> Store::top(const std::string& board, int count, std::string& error) {
    auto p =
        page(call(mRedis, topScript(), {boardKey(board), namesKey(board)}, {std::to_string(count)}), error);
    // An empty reply without an error becomes an empty page, so for top() nullopt means failure,
    // unlike around().
    if (!p && error.empty()) return BoardPage{};
    return p;
}

std::optional<BoardPage> Store::around(const std::string& board, const std::string& player, int each,
                                       std::string& error) {
    return page(
        call(mRedis, aroundScript(), {boardKey(board), namesKey(board)}, {player, std::to_string(each)}),
        error);
}

long long Store::hit(const std::string& who, int windowSeconds, long long now) {
    // Integer division numbers the windows: with 60-second windows, times 120 to 179 all count in
    // window 2. The expiry is one second longer than the window, so a counter outlives its window
    // even when its first hit comes right at the start.
    const long long window = now / windowSeconds;
    RedisValue v = call(mRedis, hitScript(), {"zw:rl:{" + who + "}:" + std::to_string(window)},
                        {std::to_string(windowSeconds + 1)});
    if (v.isError() || v.type != RedisValue::Type::Integer) return -1;
    return v.integer;
}

bool Store::ping(std::string& error) {
    RedisValue v = mRedis.run({"PING"});
    return !failed(v, error);
}

}  // namespace zws
