// What the server tests run against: a private redis-server (a free loopback port, a temporary
// folder, AOF with fsync on every write) and zigwalk-server's request handling, in this process or
// as a child process of this test binary, plus a client that signs like the game does.
//
// The replay check is a stand-in that reads replays written by testReplay(): the tests here cover
// the server's rules (signatures, idempotence, limits, storage); the game's own replay check is
// covered with real replays where it is linked.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server/RunVerifier.h"
#include "server/Server.h"

namespace zwstest {

// "ZWTEST planet distance nonce [sleepMs]": verifies when the claimed distance matches.
std::string testReplay(int planet, long distance, const std::string& nonce, int sleepMs = 0);

class TestVerifier : public zws::RunVerifier {
public:
    zws::Verdict verify(const std::string& replay, long claimedDistance) override;
    std::string describe() const override { return "test stand-in"; }
    // The nonces of the replays checked so far, in the order they came (reset by the caller).
    static std::vector<std::string>& seen();
};

// A loopback port nobody listens on right now.
int freePort();

// A child process with its output in a file.
class Child {
public:
    Child() = default;
    ~Child() { kill(9); }
    bool start(const std::vector<std::string>& argv, const std::string& logFile);
    void kill(int signal);  // and wait for it
    bool running() const { return mPid > 0; }
    pid_t pid() const { return mPid; }

private:
    pid_t mPid = -1;
};

class Redis {
public:
    Redis();  // makes the folder; start() runs it
    ~Redis();
    bool start();  // on the same port and folder each time (the AOF is read back)
    void kill();   // SIGKILL: no chance to write anything more
    int port() const { return mPort; }
    const std::string& dir() const { return mDir; }
    std::string log() const;

private:
    std::string mDir;
    int mPort = 0;
    Child mChild;
};

// zigwalk-server's handling in a thread of this process.
class InProcessServer {
public:
    // `verifier` empty: the stand-in.
    InProcessServer(const Redis& redis, zws::ServerConfig config = {},
                    std::unique_ptr<zws::RunVerifier> verifier = nullptr);
    ~InProcessServer();
    int port() const { return mServer->port(); }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port()); }

private:
    std::unique_ptr<zws::LeaderboardServer> mServer;
    std::thread mThread;
};

// The configuration the tests start from (key, loopback, the redis port, short timeouts).
zws::ServerConfig testConfig(const Redis& redis);
std::string testKeyHex();

// This binary as a server child: `server_tests --serve REDIS_PORT PORT_FILE`.
int serveMain(int argc, char** argv);
std::string selfPath();

struct Reply {
    int status = 0;  // 0: no answer
    std::string body;
    std::string retryAfter;
};

// A game install: an id and a secret, registering with its first signed request.
class Install {
public:
    Install();
    Install(std::string id, std::string secret) : mId(std::move(id)), mSecret(std::move(secret)) {}
    const std::string& id() const { return mId; }
    const std::string& secret() const { return mSecret; }
    // The body of a run submission; `registering` adds the key.
    std::string runBody(const std::string& replay, long distance, const std::string& name = "",
                        bool registering = true) const;
    std::string sign(const std::string& body) const;

private:
    std::string mId, mSecret;  // hex
};

Reply post(const std::string& url, const std::string& path, const std::string& body,
           const std::string& signature);
Reply get(const std::string& url, const std::string& path);
// Submits a run signed by `install`.
Reply submit(const std::string& url, const Install& install, const std::string& replay, long distance,
             const std::string& name = "");

}  // namespace zwstest
