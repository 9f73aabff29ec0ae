/*
 * Serves the leaderboard's HTTP interface: signed run submissions and name changes, board reads,
 * the version document, health and metrics. A request passes through a wrapper made in routes,
 * which calls a handler, turns its Answer into the response and records the time taken. A
 * submitted run goes through rate limits, field checks, the signature, a lookup for repeats and
 * the verification pool before its score is stored. Handlers run on several HTTP threads; the read
 * counters and the cached version document each have their own mutex. Call bind, and see it
 * succeed, before serve.
 */
#include "server/Server.h"

#include <httplib.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "server/Crypto.h"
#include "engine/core/DisplayName.h"

namespace zws {

namespace {

constexpr const char* kJson = "application/json";
// An id of 16 bytes is written as 32 hex digits.
constexpr size_t kPlayerIdBytes = 16;
constexpr size_t kSecretBytes = 32;
constexpr int kRetryAfterBusySeconds = 2;
constexpr int kTopDefault = 10, kTopMax = 100;
constexpr int kAroundDefault = 2, kAroundMax = 10;

using Clock = std::chrono::steady_clock;

// Wall-clock seconds, used to place requests in rate windows; durations are measured with the
// steady Clock instead, which does not jump when the system time is set.
long long unixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Capital hex digits are refused, so one id has just one spelling and cannot appear as two
// players.
bool isPlayerId(const std::string& id) {
    if (id.size() != kPlayerIdBytes * 2) return false;
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// The message goes through the JSON writer, so quotes and control characters in it are escaped.
std::string errorJson(const std::string& message) {
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> w(out);
    w.StartObject();
    w.Key("error");
    w.String(message.c_str(), rapidjson::SizeType(message.size()));
    w.EndObject();
    return out.GetString();
}

// A display name as a board shows it when the player never gave one.
std::string shownName(const std::string& name, const std::string& player) {
    // An id starting with 3fa9c1 is shown as "Player 3fa9c1".
    return name.empty() ? "Player " + player.substr(0, 6) : name;
}

// Writes only keys and values into an object the caller has already opened and will close, so top
// and around can put their own fields before it.
void writePage(rapidjson::Writer<rapidjson::StringBuffer>& w, const BoardPage& page) {
    w.Key("total");
    w.Int64(page.total);
    w.Key("entries");
    w.StartArray();
    for (const BoardEntry& e : page.entries) {
        w.StartObject();
        w.Key("rank");
        w.Int64(e.rank);
        w.Key("player");
        w.String(e.player.c_str());
        const std::string name = shownName(e.name, e.player);
        w.Key("name");
        w.String(name.c_str(), rapidjson::SizeType(name.size()));
        w.Key("distance");
        w.Int64(e.distance);
        w.EndObject();
    }
    w.EndArray();
}

// A missing parameter gives the fallback with ok true; a malformed or out-of-range one sets ok to
// false, and the caller answers 400.
int intParam(const httplib::Request& request, const char* name, int fallback, int low, int high, bool& ok) {
    ok = true;
    if (!request.has_param(name)) return fallback;
    const std::string text = request.get_param_value(name);
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // The empty text needs its own test, because strtol then stops at the terminator just as it
    // does after a complete number. "12x" stops at the x and is refused. A number too big for long
    // is clamped by strtol and then fails the range test.
    if (text.empty() || *end || v < low || v > high) {
        ok = false;
        return fallback;
    }
    return int(v);
}

}  // namespace

// What a handler returns, free of httplib's types. A retryAfter of 0 means that no Retry-After
// header is sent.
struct LeaderboardServer::Answer {
    int status = 200;
    std::string body;
    std::string contentType = kJson;
    int retryAfter = 0;

    // The braces fill the fields in the order they are declared, so reordering the fields means
    // changing both helpers.
    static Answer json(int status, std::string body) { return {status, std::move(body), kJson, 0}; }
    static Answer error(int status, const std::string& message, int retryAfter = 0) {
        return {status, errorJson(message), kJson, retryAfter};
    }
};

// The verifier must not be null: the pool is given a reference to it, while mVerifier keeps the
// ownership.
LeaderboardServer::LeaderboardServer(ServerConfig config, std::unique_ptr<RunVerifier> verifier)
    : mConfig(std::move(config)),
      mVerifier(std::move(verifier)),
      mRedis(mConfig.redisHost, mConfig.redisPort, mConfig.redisTimeoutMs, mConfig.redisConnections),
      mStore(mRedis),
      mPool(*mVerifier, mConfig.verifyThreads, mConfig.verifyQueue),
      mHttp(std::make_unique<httplib::Server>()) {
    // Copied into a local so that the lambda carries the number itself. httplib takes ownership of
    // the pool the lambda returns. A submission holds one of these threads while its replay is
    // checked, so this number also limits how many other requests are served meanwhile.
    const size_t threads = mConfig.httpThreads;
    mHttp->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    // httplib answers a larger body with 413 before a handler sees it; the error handler in routes
    // then gives that answer its JSON body.
    mHttp->set_payload_max_length(mConfig.maxBodyBytes);
    mHttp->set_read_timeout(5, 0);
    mHttp->set_write_timeout(5, 0);
    mHttp->set_keep_alive_timeout(5);
    // Small answers go out at once (Nagle's wait against the client's delayed ACK cost 40 ms each).
    mHttp->set_tcp_nodelay(true);
    routes();
}

LeaderboardServer::~LeaderboardServer() = default;

// Port 0 lets the system choose a free port, and mPort then holds the one it chose. A failed bind
// leaves mPort at or below zero in both branches, so a single test covers them.
bool LeaderboardServer::bind(std::string& error) {
    if (mConfig.port == 0) {
        mPort = mHttp->bind_to_any_port(mConfig.host);
    } else if (mHttp->bind_to_port(mConfig.host, mConfig.port)) {
        mPort = mConfig.port;
    } else {
        mPort = -1;
    }
    if (mPort <= 0) {
        error = "cannot listen on " + mConfig.host + ":" + std::to_string(mConfig.port);
        return false;
    }
    return true;
}

// Blocks the calling thread until stop is called from another one.
void LeaderboardServer::serve() {
    mHttp->listen_after_bind();
}

void LeaderboardServer::stop() {
    mHttp->stop();
}

bool LeaderboardServer::isRunning() const {
    return mHttp->is_running();
}

// Accepts "overall" and "planet-N" with N from 1 to the configured number of planets. A leading
// zero is refused, so "planet-07" is not a second name for "planet-7".
bool LeaderboardServer::knownBoard(const std::string& board) const {
    if (board == "overall") return true;
    // Ten characters are the seven of "planet-" and at most three digits, which keeps the atoi
    // below far from overflow.
    if (board.rfind("planet-", 0) != 0 || board.size() > 10) return false;
    const std::string n = board.substr(7);
    if (n.empty() || n[0] == '0' || n.find_first_not_of("0123456789") != std::string::npos) return false;
    const int planet = std::atoi(n.c_str());
    return planet >= 1 && planet <= mConfig.planets;
}

void LeaderboardServer::routes() {
    // Builds the function httplib stores for a route. It holds copies of route and work, because
    // it is called long after routes has returned.
    auto handle = [this](Metrics::Route route, auto work) {
        return [this, route, work](const httplib::Request& request, httplib::Response& response) {
            const auto start = Clock::now();
            Answer a = work(request);
            // For a status of 400 or above httplib also calls the error handler set below, which
            // recognises these answers by their non-empty body.
            response.status = a.status;
            if (a.retryAfter > 0) response.set_header("Retry-After", std::to_string(a.retryAfter));
            response.set_header("Cache-Control", "no-store");
            response.set_content(a.body, a.contentType.c_str());
            mMetrics.request(route, a.status, std::chrono::duration<double>(Clock::now() - start).count());
        };
    };
    mHttp->Post("/v1/runs",
                handle(Metrics::Runs, [this](const httplib::Request& r) { return submitRun(r); }));
    mHttp->Post("/v1/players/name",
                handle(Metrics::Name, [this](const httplib::Request& r) { return changeName(r); }));
    // The pattern takes a path segment without a slash as the board; whether such a board exists
    // is decided in the handler, which answers 404 itself.
    mHttp->Get(R"(/v1/leaderboards/([^/]+)/top)",
               handle(Metrics::Top, [this](const httplib::Request& r) { return top(r.matches[1], r); }));
    mHttp->Get(R"(/v1/leaderboards/([^/]+)/around/([^/]+))",
               handle(Metrics::Around,
                      [this](const httplib::Request& r) { return around(r.matches[1], r.matches[2], r); }));
    mHttp->Get("/v1/version",
               handle(Metrics::Version, [this](const httplib::Request&) { return version(); }));
    mHttp->Get("/healthz", handle(Metrics::Health, [this](const httplib::Request&) { return health(); }));
    mHttp->Get("/metrics", handle(Metrics::MetricsRoute, [this](const httplib::Request&) {
                   Answer a =
                       Answer::json(200, mMetrics.render(mRedis.errors(), mPool.queued(), mPool.threads()));
                   // Answer::json sets the JSON type, so it is replaced here by the one for the
                   // Prometheus text format.
                   a.contentType = "text/plain; version=0.0.4";
                   return a;
               }));
    // Bodies over the cap, unknown routes: counted too.
    // (The routes' own errors come here too, with their body set: those are counted already.)
    mHttp->set_error_handler([this](const httplib::Request&, httplib::Response& response) {
        if (!response.body.empty()) return;
        response.set_content(errorJson(response.status == 413 ? "The request is too large" : "Not found"),
                             kJson);
        // The time is given as zero because no handler ran and no start was recorded.
        mMetrics.request(Metrics::Other, response.status, 0.0);
    });
}

// Counts one submission for `who` in the store and returns true if it may go on; otherwise
// `refusal` holds the answer to send. Callers prefix the key with "a:" for an address or "i:" for
// a player, so the two kinds of counter cannot collide.
bool LeaderboardServer::limitSubmissions(const std::string& who, long long limit, Answer& refusal) {
    const long long now = unixNow();
    const long long count = mStore.hit(who, mConfig.rateWindowSeconds, now);
    // A negative count means the store could not count. The request is then refused with 503
    // rather than let through uncounted.
    if (count < 0) {
        refusal =
            Answer::error(503, "The leaderboard is unavailable; try again later", kRetryAfterBusySeconds);
        return false;
    }
    // The hit is already included in the count, so with a limit of 10 the tenth submission passes
    // and the eleventh is refused.
    if (count > limit) {
        mMetrics.rateLimited();
        // Seconds until the next window starts: with a window of 60 and now at 125, 125 % 60 is 5
        // and 55 are left.
        const int left = int(mConfig.rateWindowSeconds - now % mConfig.rateWindowSeconds);
        refusal = Answer::error(429, "Too many submissions; try again later", left > 0 ? left : 1);
        return false;
    }
    return true;
}

// The counterpart of limitSubmissions for board reads. It counts in this process's memory under a
// mutex, so a read costs no extra trip to the store and the counts are lost on a restart.
bool LeaderboardServer::limitReads(const std::string& address, Answer& refusal) {
    const long long now = unixNow();
    const long long window = now / mConfig.rateWindowSeconds;
    std::lock_guard<std::mutex> lock(mReadsMutex);
    if (mReads.size() > 100000) mReads.clear();  // a crude bound on the table; counts restart
    auto& slot = mReads[address];
    // An entry from an earlier window starts again at zero, so old counts need no timer to expire.
    if (slot.first != window) slot = {window, 0};
    if (++slot.second > mConfig.readsPerAddress) {
        mMetrics.rateLimited();
        const int left = int(mConfig.rateWindowSeconds - now % mConfig.rateWindowSeconds);
        refusal = Answer::error(429, "Too many requests; try again later", left > 0 ? left : 1);
        return false;
    }
    return true;
}

// Checks that the header holds the HMAC-SHA256 of the raw body under the player's key. A known
// player's key comes sealed from the store; an unknown player must send its key in `registerKey`,
// and it is stored on the way. Returns false with the answer to send in `refusal`.
bool LeaderboardServer::authenticate(const httplib::Request& request, const std::string& player,
                                     const std::string& registerKey, Answer& refusal) {
    const auto signature = fromHex(request.get_header_value("X-Zigwalk-Signature"));
    // 32 bytes is the length of an HMAC-SHA256.
    if (!signature || signature->size() != 32) {
        refusal = Answer::error(401, "The request is not signed");
        return false;
    }
    std::string error;
    // Two outcomes have no key: a filled `error` means the store failed, an empty one that the
    // player is unknown. They must be told apart, or an outage would look like a new install.
    std::optional<std::string> sealed = mStore.sealedKey(player, error);
    if (!error.empty()) {
        refusal =
            Answer::error(503, "The leaderboard is unavailable; try again later", kRetryAfterBusySeconds);
        return false;
    }
    std::optional<std::string> key;
    if (sealed) {
        // The player id passed here has to be the one that was given to seal at registration.
        key = open(mConfig.serverKey, *sealed, player);
        if (!key) {
            refusal = Answer::error(500, "This player's key cannot be read");
            return false;
        }
    } else {
        // A new install: its first signed request carries the key it will sign with from now on.
        std::optional<std::string> given = fromHex(registerKey);
        if (!given || given->size() != kSecretBytes) {
            refusal = Answer::error(401, "Unknown player: the first submission registers its key");
            return false;
        }
        // The signature is checked before the key is stored, so a request that was not signed with
        // the key it carries registers nothing.
        if (!constantTimeEqual(hmacSha256(*given, request.body), *signature)) {
            refusal = Answer::error(401, "The signature does not match");
            return false;
        }
        bool created = false;
        if (!mStore.registerPlayer(player, seal(mConfig.serverKey, *given, player), created, error)) {
            refusal =
                Answer::error(503, "The leaderboard is unavailable; try again later", kRetryAfterBusySeconds);
            return false;
        }
        // The second pass finds the stored key and checks against that. It is given no key to
        // register, so it cannot come back here: if the player were still unknown it would end
        // with 401.
        if (!created) {
            // Registered by a parallel request meanwhile: that key counts.
            return authenticate(request, player, "", refusal);
        }
        key = given;
    }
    // For a key registered just now this repeats the check above and passes; for a stored key it
    // is the only check.
    if (!constantTimeEqual(hmacSha256(*key, request.body), *signature)) {
        refusal = Answer::error(401, "The signature does not match");
        return false;
    }
    return true;
}

// Runs the cheap checks first and the replay last: address limit, fields, signature, player limit,
// repeats, then the simulation. Scores are written only after a good verdict, and the distance and
// planet come from that verdict, not from the request.
LeaderboardServer::Answer LeaderboardServer::submitRun(const httplib::Request& request) {
    Answer refusal;
    // Counted before the body is parsed, so malformed requests use up the address's allowance too.
    if (!limitSubmissions("a:" + request.remote_addr, mConfig.runsPerAddress, refusal)) return refusal;
    rapidjson::Document doc;
    doc.Parse(request.body.c_str(), request.body.size());
    if (doc.HasParseError() || !doc.IsObject()) return Answer::error(400, "The body is not a JSON object");
    // A missing member and one that is not a string both give an empty text, which the checks
    // below then judge.
    auto text = [&doc](const char* name) -> std::string {
        auto it = doc.FindMember(name);
        return it != doc.MemberEnd() && it->value.IsString()
                   ? std::string(it->value.GetString(), it->value.GetStringLength())
                   : std::string();
    };
    const std::string player = text("player");
    if (!isPlayerId(player)) return Answer::error(400, "\"player\" must be 32 lowercase hex digits");
    auto distanceIt = doc.FindMember("distance");
    // IsInt64 refuses 12.5, and also 12.0, which RapidJSON reads as a double, as well as numbers
    // beyond 64 bits.
    if (distanceIt == doc.MemberEnd() || !distanceIt->value.IsInt64() || distanceIt->value.GetInt64() < 0)
        return Answer::error(400, "\"distance\" must be a whole number of metres");
    const long claimed = long(distanceIt->value.GetInt64());
    const std::string replayText = text("replay");
    if (replayText.empty()) return Answer::error(400, "\"replay\" is missing");
    // Estimates the decoded size so that a far too long text is refused before it is decoded. The
    // 3 spare bytes allow for padding: with a limit of 10, a full replay takes 16 characters,
    // estimated at 12, and passes, while 20 characters give 15 and are refused. The exact test
    // follows the decoding.
    if (replayText.size() / 4 * 3 > mConfig.maxReplayBytes + 3)
        return Answer::error(413, "The replay is too long");
    std::optional<std::string> replay = fromBase64(replayText);
    if (!replay) return Answer::error(400, "\"replay\" is not base64");
    if (replay->size() > mConfig.maxReplayBytes) return Answer::error(413, "The replay is too long");
    std::string name;
    // Tests for the member itself, so a name that is not a string reaches the check as an empty
    // text instead of counting as absent.
    if (doc.HasMember("name")) {
        DisplayName::Result checked = DisplayName::check(text("name"));
        if (!checked.ok) return Answer::error(400, checked.reason);
        name = checked.name;
    }
    if (!authenticate(request, player, text("register"), refusal)) return refusal;
    // Counted after the signature is checked, so requests that merely name this player do not use
    // up its allowance.
    if (!limitSubmissions("i:" + player, mConfig.runsPerInstall, refusal)) return refusal;

    // The same replay again: the first answer, nothing counted twice.
    const std::string hash = toHex(sha256(*replay));
    std::string error;
    std::optional<std::string> earlier = mStore.findRun(hash, error);
    if (!error.empty())
        return Answer::error(503, "The leaderboard is unavailable; try again later", kRetryAfterBusySeconds);
    // The stored text is the answer built at the end of this method. It is sent again only to the
    // same player; for another one the replay is refused with 409.
    if (earlier) {
        rapidjson::Document stored;
        stored.Parse(earlier->c_str());
        const bool same = stored.IsObject() && stored.HasMember("player") && stored["player"].IsString() &&
                          player == stored["player"].GetString();
        if (!same) return Answer::error(409, "This replay was already submitted by another player");
        mMetrics.duplicate();
        // Relies on the stored answer already having a "duplicate" member, which is written as
        // false below.
        stored["duplicate"].SetBool(true);
        rapidjson::StringBuffer out;
        rapidjson::Writer<rapidjson::StringBuffer> w(out);
        stored.Accept(w);
        return Answer::json(200, out.GetString());
    }

    // The replay is moved away here, so its hash had to be taken earlier. No future comes back
    // when the pool does not take the job.
    std::optional<std::future<Verdict>> pending = mPool.submit(std::move(*replay), claimed);
    if (!pending) {
        mMetrics.overloaded();
        return Answer::error(503, "The server is busy checking runs; try again shortly",
                             kRetryAfterBusySeconds);
    }
    const auto started = Clock::now();
    // The wait starts when the job is handed over, so time spent queued counts against the limit
    // too. Nothing has been recorded yet at this point, and the game can send the run again.
    if (pending->wait_for(std::chrono::milliseconds(mConfig.verifyTimeoutMs)) != std::future_status::ready) {
        mMetrics.overloaded();
        return Answer::error(503, "Checking the run took too long; try again shortly",
                             kRetryAfterBusySeconds);
    }
    const Verdict verdict = pending->get();
    mMetrics.verification(verdict.ok, std::chrono::duration<double>(Clock::now() - started).count());
    // Has to come before the test of ok: an unavailable verdict has ok false as well and would
    // otherwise be answered as a refused run with 422.
    if (verdict.unavailable) {
        mMetrics.overloaded();
        return Answer::error(503, verdict.reason + "; try again shortly", kRetryAfterBusySeconds);
    }
    if (!verdict.ok) return Answer::error(422, verdict.reason);
    if (verdict.planet < 1 || verdict.planet > mConfig.planets)
        return Answer::error(422, "The replay was played on a planet this server does not rank");

    // Without a name in the request the stored one is used. It may stay empty; shownName then
    // makes one up when a board is read.
    if (name.empty()) {
        std::optional<std::string> known = mStore.playerName(player, error);
        if (!error.empty())
            return Answer::error(503, "The leaderboard is unavailable; try again later",
                                 kRetryAfterBusySeconds);
        if (known) name = *known;
    }
    // A run on planet 3 goes to "overall" and "planet-3", the same spelling that knownBoard
    // accepts for reading.
    const std::vector<std::string> boards{"overall", "planet-" + std::to_string(verdict.planet)};
    std::vector<BoardStanding> standings;
    if (!mStore.recordScore(player, name, boards, verdict.distance, standings, error))
        return Answer::error(503, "The leaderboard is unavailable; try again later", kRetryAfterBusySeconds);

    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> w(out);
    w.StartObject();
    w.Key("accepted");
    w.Bool(true);
    w.Key("duplicate");
    w.Bool(false);
    w.Key("player");
    w.String(player.c_str());
    w.Key("distance");
    w.Int64(verdict.distance);
    w.Key("planet");
    w.Int(verdict.planet);
    w.Key("boards");
    w.StartArray();
    for (const BoardStanding& s : standings) {
        w.StartObject();
        w.Key("board");
        w.String(s.board.c_str());
        w.Key("best");
        w.Int64(s.best);
        w.Key("rank");
        w.Int64(s.rank);
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    // This text is both sent and stored, so a repeat gets the ranks of the first submission. The
    // repeat check above reads its "player" and "duplicate" members.
    const std::string answer = out.GetString();
    // Written last: a request that failed before this point is simply done again.
    if (!mStore.rememberRun(hash, answer, error))
        return Answer::error(503, "The leaderboard is unavailable; try again later", kRetryAfterBusySeconds);
    return Answer::json(200, answer);
}

// Follows the same path as submitRun and uses the same two counters, so name changes and runs draw
// on one allowance. It can also be an install's first signed request and register its key.
LeaderboardServer::Answer LeaderboardServer::changeName(const httplib::Request& request) {
    Answer refusal;
    if (!limitSubmissions("a:" + request.remote_addr, mConfig.runsPerAddress, refusal)) return refusal;
    rapidjson::Document doc;
    doc.Parse(request.body.c_str(), request.body.size());
    // The order matters: a member is tested for presence before it is read, because RapidJSON's
    // operator[] asserts when the member is missing.
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("player") || !doc["player"].IsString() ||
        !doc.HasMember("name") || !doc["name"].IsString())
        return Answer::error(400, "The body must be {\"player\": id, \"name\": text}");
    const std::string player = doc["player"].GetString();
    if (!isPlayerId(player)) return Answer::error(400, "\"player\" must be 32 lowercase hex digits");
    const DisplayName::Result checked =
        DisplayName::check(std::string(doc["name"].GetString(), doc["name"].GetStringLength()));
    if (!checked.ok) return Answer::error(400, checked.reason);
    const std::string registerKey =
        doc.HasMember("register") && doc["register"].IsString() ? doc["register"].GetString() : "";
    if (!authenticate(request, player, registerKey, refusal)) return refusal;
    if (!limitSubmissions("i:" + player, mConfig.runsPerInstall, refusal)) return refusal;
    std::string error;
    if (!mStore.setName(player, checked.name, error))
        return Answer::error(503, "The leaderboard is unavailable; try again later", kRetryAfterBusySeconds);
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> w(out);
    w.StartObject();
    w.Key("name");
    // Sends back the checked name, the one that was stored, and not the text from the request.
    w.String(checked.name.c_str(), rapidjson::SizeType(checked.name.size()));
    w.EndObject();
    return Answer::json(200, out.GetString());
}

LeaderboardServer::Answer LeaderboardServer::top(const std::string& board, const httplib::Request& request) {
    Answer refusal;
    if (!limitReads(request.remote_addr, refusal)) return refusal;
    // The name comes from the URL, so it is checked before the store is asked for it.
    if (!knownBoard(board)) return Answer::error(404, "No such leaderboard");
    bool ok = true;
    const int n = intParam(request, "n", kTopDefault, 1, kTopMax, ok);
    if (!ok) return Answer::error(400, "n must be a number from 1 to 100");
    std::string error;
    std::optional<BoardPage> page = mStore.top(board, n, error);
    // No page can only be answered as a failure here, while around has to tell a failure from an
    // absent player.
    if (!page)
        return Answer::error(503, "The leaderboard is unavailable; try again later", kRetryAfterBusySeconds);
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> w(out);
    w.StartObject();
    w.Key("board");
    w.String(board.c_str());
    writePage(w, *page);
    w.EndObject();
    return Answer::json(200, out.GetString());
}

LeaderboardServer::Answer LeaderboardServer::around(const std::string& board, const std::string& player,
                                                    const httplib::Request& request) {
    Answer refusal;
    if (!limitReads(request.remote_addr, refusal)) return refusal;
    if (!knownBoard(board)) return Answer::error(404, "No such leaderboard");
    if (!isPlayerId(player)) return Answer::error(400, "The player must be 32 lowercase hex digits");
    bool ok = true;
    // Unlike in top, 0 is allowed here.
    const int each = intParam(request, "n", kAroundDefault, 0, kAroundMax, ok);
    if (!ok) return Answer::error(400, "n must be a number from 0 to 10");
    std::string error;
    std::optional<BoardPage> page = mStore.around(board, player, each, error);
    // With no page, a filled error means the store failed and gives 503; an empty one means the
    // player has no entry and gives 404.
    if (!page && !error.empty())
        return Answer::error(503, "The leaderboard is unavailable; try again later", kRetryAfterBusySeconds);
    if (!page) return Answer::error(404, "The player is not on this leaderboard");
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> w(out);
    w.StartObject();
    w.Key("board");
    w.String(board.c_str());
    w.Key("player");
    w.String(player.c_str());
    // The rank is taken from the player's own entry in the page and stays 0 if the page does not
    // contain one.
    long rank = 0;
    for (const BoardEntry& e : page->entries)
        if (e.player == player) rank = e.rank;
    w.Key("rank");
    w.Int64(rank);
    writePage(w, *page);
    w.EndObject();
    return Answer::json(200, out.GetString());
}

// Serves the version file from memory and reads it again only when its stamp changes, so a new
// document is picked up without a restart. The file's state is looked up on each request; if that
// fails the answer is 404, even when an older body is cached.
LeaderboardServer::Answer LeaderboardServer::version() {
    struct stat st {};
    if (mConfig.versionFile.empty() || ::stat(mConfig.versionFile.c_str(), &st) != 0)
        return Answer::error(404, "No version document");
    // Adds the modification time in nanoseconds and the size: 2 s, 5 ns and 10 bytes give
    // 2000000015. The size catches a rewrite that leaves the time unchanged.
    const long long stamp = (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec + st.st_size;
    // Held during the reading too, so one thread loads a changed file and the others wait, then
    // find the new stamp.
    std::lock_guard<std::mutex> lock(mVersionMutex);
    if (stamp != mVersionStamp) {
        std::ifstream in(mConfig.versionFile, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        rapidjson::Document doc;
        const std::string body = text.str();
        doc.Parse(body.c_str(), body.size());
        if (!in || doc.HasParseError() || !doc.IsObject()) {
            std::fprintf(stderr, "zigwalk-server: %s is not a JSON object; the version is not served\n",
                         mConfig.versionFile.c_str());
            mVersionBody.clear();
        } else {
            mVersionBody = body;
        }
        // Set for a broken document as well, so the message is printed once per change of the file
        // and not on each request. The empty body gives 503 until the file changes again.
        mVersionStamp = stamp;
    }
    if (mVersionBody.empty()) return Answer::error(503, "The version document is broken", 60);
    return Answer::json(200, mVersionBody);
}

// Asks the store on each call, so the server reports itself unhealthy while Redis is down, even
// though it still accepts connections.
LeaderboardServer::Answer LeaderboardServer::health() {
    std::string error;
    if (!mStore.ping(error)) return Answer::error(503, "Redis does not answer", kRetryAfterBusySeconds);
    return Answer::json(200, "{\"status\":\"ok\"}");
}

}  // namespace zws
