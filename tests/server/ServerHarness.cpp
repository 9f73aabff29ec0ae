#include "tests/server/ServerHarness.h"

#include <fcntl.h>
#include <hiredis/hiredis.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "server/Crypto.h"

namespace zwstest {

// Binding to port 0 on loopback lets the kernel pick an unused port, which getsockname then reads
// back. The socket is closed before returning, so the port is not reserved: another process can
// take it first, which is why Redis::start retries. Returns 0 if either call fails.
int freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

namespace {

// PONG, not only an open port: Redis answers LOADING while it reads its AOF back.
bool redisAnswers(int port) {
    // 200000 microseconds: connecting and the PING may each wait 0.2 s.
    timeval tv{0, 200000};
    redisContext* c = redisConnectWithTimeout("127.0.0.1", port, tv);
    bool ok = false;
    if (c && !c->err) {
        redisSetTimeout(c, tv);
        auto* reply = static_cast<redisReply*>(redisCommand(c, "PING"));
        ok = reply && reply->type == REDIS_REPLY_STATUS && std::string(reply->str) == "PONG";
        if (reply) freeReplyObject(reply);
    }
    // hiredis returns a context even when connecting failed, with err set, so it is freed on that
    // path too.
    if (c) redisFree(c);
    return ok;
}

}  // namespace

// The fields are split at whitespace by TestVerifier::verify, so the nonce must be one non-empty
// word. testReplay(2, 500, "n1", 0) gives "ZWTEST 2 500 n1 0".
std::string testReplay(int planet, long distance, const std::string& nonce, int sleepMs) {
    return "ZWTEST " + std::to_string(planet) + " " + std::to_string(distance) + " " + nonce + " " +
           std::to_string(sleepMs);
}

zws::Verdict TestVerifier::verify(const std::string& replay, long claimedDistance) {
    zws::Verdict v;
    std::istringstream in(replay);
    std::string magic, nonce;
    int planet = 0, sleepMs = 0;
    long distance = -1;
    if (!(in >> magic >> planet >> distance >> nonce >> sleepMs) || magic != "ZWTEST") {
        v.reason = "The replay is not a replay of this game";
        return v;
    }
    {
        static std::mutex mutex;
        std::lock_guard<std::mutex> lock(mutex);
        // Recorded before the sleep and the distance check, so seen() also holds the nonces of
        // runs that are then refused for their distance.
        seen().push_back(nonce);
    }
    if (sleepMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
    if (distance != claimedDistance) {
        v.reason = "The replay does not reach the distance claimed";
        return v;
    }
    v.ok = true;
    v.planet = planet;
    v.distance = distance;
    return v;
}

std::vector<std::string>& TestVerifier::seen() {
    static std::vector<std::string> nonces;
    return nonces;
}

// True means the fork worked, not that the program ran: a failed execv shows up later as exit
// status 127. The argument array is built before the fork and points into the local copy, because
// execv wants mutable, null-terminated strings.
bool Child::start(const std::vector<std::string>& args, const std::string& logFile) {
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int log = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    mPid = ::fork();
    if (mPid == 0) {
        ::dup2(log, 1);
        ::dup2(log, 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(log);
    return mPid > 0;
}

// Waits until the child is gone, so the signal must be one that ends it, or this blocks. Resetting
// the pid makes a second call do nothing.
void Child::kill(int signal) {
    if (mPid <= 0) return;
    ::kill(mPid, signal);
    int status = 0;
    ::waitpid(mPid, &status, 0);
    mPid = -1;
}

Redis::Redis() {
    char pattern[] = "/tmp/zw-redis-XXXXXX";
    mDir = ::mkdtemp(pattern) ? pattern : "";
    mPort = freePort();
}

Redis::~Redis() {
    mChild.kill(9);
    std::error_code ignored;
    if (!mDir.empty()) std::filesystem::remove_all(mDir, ignored);
}

// Starting again after kill() first tries the same port and directory, so Redis reads its
// append-only file back. With appendfsync always, writes it had acknowledged survive the SIGKILL.
bool Redis::start() {
    for (int attempt = 0; attempt < 3; ++attempt) {
        mChild.start({"/usr/bin/redis-server", "--bind", "127.0.0.1", "--port", std::to_string(mPort),
                      "--dir", mDir, "--appendonly", "yes", "--appendfsync", "always", "--save", "",
                      "--protected-mode", "yes", "--daemonize", "no"},
                     mDir + "/redis.log");
        // Up to 200 polls, 10 ms apart plus the time each PING takes, before the next of three
        // attempts on a fresh port.
        for (int i = 0; i < 200; ++i) {
            if (redisAnswers(mPort)) return true;
            int status = 0;
            if (::waitpid(mChild.pid(), &status, WNOHANG) == mChild.pid()) break;  // it exited: port taken
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        mChild.kill(9);
        mPort = freePort();
    }
    return false;
}

void Redis::kill() {
    mChild.kill(9);
}

std::string Redis::log() const {
    std::ifstream in(mDir + "/redis.log");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string testKeyHex() {
    return std::string(64, 'a');
}

zws::ServerConfig testConfig(const Redis& redis) {
    zws::ServerConfig c;
    c.redisPort = redis.port();
    c.serverKey = *zws::fromHex(testKeyHex());
    c.httpThreads = 16;
    c.verifyThreads = 2;
    c.verifyQueue = 8;
    c.redisTimeoutMs = 300;
    return c;
}

InProcessServer::InProcessServer(const Redis& redis, zws::ServerConfig config,
                                 std::unique_ptr<zws::RunVerifier> verifier) {
    // An empty server key means no config was given: the whole config is replaced, not just the
    // key.
    if (config.serverKey.empty()) config = testConfig(redis);
    config.redisPort = redis.port();
    if (!verifier) verifier = std::make_unique<TestVerifier>();
    mServer = std::make_unique<zws::LeaderboardServer>(config, std::move(verifier));
    std::string error;
    // After a failed bind no thread exists, hence the joinable() check in the destructor.
    if (!mServer->bind(error)) return;
    mThread = std::thread([this] { mServer->serve(); });
    while (!mServer->isRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

InProcessServer::~InProcessServer() {
    mServer->stop();
    if (mThread.joinable()) mThread.join();
}

std::string selfPath() {
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, size_t(n)) : std::string();
}

int serveMain(int argc, char** argv) {
    if (argc < 4) return 2;
    zws::ServerConfig c;
    c.redisPort = std::atoi(argv[2]);
    c.serverKey = *zws::fromHex(testKeyHex());
    c.verifyThreads = 2;
    c.verifyQueue = 64;
    c.runsPerAddress = 1 << 30;
    c.runsPerInstall = 1 << 30;
    zws::LeaderboardServer server(c, std::make_unique<TestVerifier>());
    std::string error;
    if (!server.bind(error)) {
        std::fprintf(stderr, "serve: %s\n", error.c_str());
        return 1;
    }
    { std::ofstream(std::string(argv[3]) + ".tmp") << server.port() << "\n"; }
    // The rename makes the port file appear complete, so whoever waits for it cannot read half a
    // number. The stream's own scope has closed and flushed it by then.
    std::rename((std::string(argv[3]) + ".tmp").c_str(), argv[3]);
    std::printf("serve: listening on %d\n", server.port());
    std::fflush(stdout);
    server.serve();
    return 0;
}

Install::Install() : mId(zws::toHex(zws::randomBytes(16))), mSecret(zws::toHex(zws::randomBytes(32))) {}

std::string Install::runBody(const std::string& replay, long distance, const std::string& name,
                             bool registering) const {
    std::string body = "{\"player\":\"" + mId + "\",\"distance\":" + std::to_string(distance) +
                       ",\"replay\":\"" + zws::toBase64(replay) + "\"";
    if (!name.empty()) body += ",\"name\":\"" + name + "\"";
    if (registering) body += ",\"register\":\"" + mSecret + "\"";
    return body + "}";
}

// The HMAC key is the 32 decoded bytes, not their hex text. The body must be posted byte for byte
// as signed, so submit() builds it once and uses it for both.
std::string Install::sign(const std::string& body) const {
    return zws::toHex(zws::hmacSha256(*zws::fromHex(mSecret), body));
}

namespace {
Reply toReply(const httplib::Result& r) {
    Reply out;
    if (!r) return out;
    out.status = r->status;
    out.body = r->body;
    out.retryAfter = r->get_header_value("Retry-After");
    return out;
}
}  // namespace

Reply post(const std::string& url, const std::string& path, const std::string& body,
           const std::string& signature) {
    httplib::Client client(url);
    client.set_connection_timeout(2, 0);
    // A real replay check under the sanitizers takes many seconds.
    client.set_read_timeout(180, 0);
    httplib::Headers headers;
    // An empty signature leaves the header out altogether, which lets a test send an unsigned
    // request.
    if (!signature.empty()) headers.emplace("X-Zigwalk-Signature", signature);
    return toReply(client.Post(path.c_str(), headers, body, "application/json"));
}

Reply get(const std::string& url, const std::string& path) {
    httplib::Client client(url);
    client.set_connection_timeout(2, 0);
    client.set_read_timeout(10, 0);
    return toReply(client.Get(path.c_str()));
}

Reply submit(const std::string& url, const Install& install, const std::string& replay, long distance,
             const std::string& name) {
    const std::string body = install.runBody(replay, distance, name);
    return post(url, "/v1/runs", body, install.sign(body));
}

}  // namespace zwstest
