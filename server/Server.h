// zigwalk-server's HTTP side: the routes under /v1/, health and metrics, the limits that keep one
// client from hurting the others (body size, rate limits, a bounded verification queue), and the
// rules of a submission (signature, registration, idempotence by the replay's hash).
//
//   POST /v1/runs                          a finished run with its replay (see docs/server.md)
//   POST /v1/players/name                  the player's display name
//   GET  /v1/leaderboards/{board}/top?n=   the best n (1..100, default 10)
//   GET  /v1/leaderboards/{board}/around/{player}?n=   n entries either side of the player (0..10, default 2)
//   GET  /v1/version                       the operator's version document, as the update check reads it
//   GET  /healthz                          200 when Redis answers, 503 otherwise
//   GET  /metrics                          counters and latencies, Prometheus text format
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/Metrics.h"
#include "server/Redis.h"
#include "server/RunVerifier.h"
#include "server/Store.h"
#include "server/VerifyPool.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace zws {

struct ServerConfig {
    std::string host = "127.0.0.1";
    int port = 0;  // 0: any free port (see LeaderboardServer::port)
    std::string redisHost = "127.0.0.1";
    int redisPort = 6379;
    int redisTimeoutMs = 500;
    size_t redisConnections = 64;
    std::string serverKey;    // 32 bytes: seals the players' signing keys at rest
    std::string versionFile;  // the version document (JSON object) the operator edits
    int planets = 4;          // boards "planet-1" .. "planet-N" besides "overall"
    size_t httpThreads = 64;
    size_t verifyThreads = 2;
    size_t verifyQueue = 8;
    int verifyTimeoutMs = 20000;
    size_t maxBodyBytes = 256 * 1024;
    size_t maxReplayBytes = 128 * 1024;
    // Submissions (runs and names) per window, per install and per client address; reads per
    // address per window (counted by each server on its own).
    int rateWindowSeconds = 60;
    long long runsPerInstall = 30;
    long long runsPerAddress = 120;
    long long readsPerAddress = 60000;
};

class LeaderboardServer {
public:
    LeaderboardServer(ServerConfig config, std::unique_ptr<RunVerifier> verifier);
    ~LeaderboardServer();

    // Binds the socket; false (with `error`) when it cannot.
    bool bind(std::string& error);
    int port() const { return mPort; }
    // Serves until stop() (from another thread). A stop() before serve() has started does
    // nothing: wait for isRunning() first.
    void serve();
    void stop();
    bool isRunning() const;

    const ServerConfig& config() const { return mConfig; }
    const RunVerifier& verifier() const { return *mVerifier; }

private:
    struct Answer;
    void routes();
    Answer submitRun(const httplib::Request& request);
    Answer changeName(const httplib::Request& request);
    Answer top(const std::string& board, const httplib::Request& request);
    Answer around(const std::string& board, const std::string& player, const httplib::Request& request);
    Answer version();
    Answer health();
    // The signature check shared by the signed routes: the player's key, registering it first
    // when `registerKey` (hex) is given and the player is new.
    bool authenticate(const httplib::Request& request, const std::string& player,
                      const std::string& registerKey, Answer& refusal);
    bool limitSubmissions(const std::string& who, long long limit, Answer& refusal);
    bool limitReads(const std::string& address, Answer& refusal);
    bool knownBoard(const std::string& board) const;

    ServerConfig mConfig;
    std::unique_ptr<RunVerifier> mVerifier;
    RedisPool mRedis;
    Store mStore;
    VerifyPool mPool;
    Metrics mMetrics;
    std::unique_ptr<httplib::Server> mHttp;
    int mPort = 0;

    // Per-address read counters of this server (window index, count).
    std::mutex mReadsMutex;
    std::unordered_map<std::string, std::pair<long long, long long>> mReads;

    // The version document, read again when the file changes.
    std::mutex mVersionMutex;
    long long mVersionStamp = -1;
    std::string mVersionBody;
};

}  // namespace zws
