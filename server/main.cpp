// zigwalk-server: the online leaderboards and the version document over Redis.
//
//   zigwalk-server --key-file KEY [--port N] [--redis HOST:PORT] [--version-file FILE] ...
//
// Prints "zigwalk-server: listening on http://HOST:PORT" once it accepts connections (and writes
// the port to --port-file when given). SIGTERM or SIGINT stop it; requests under way are finished.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "server/Crypto.h"
#include "server/ProcessVerifier.h"
#include "server/Server.h"

namespace {

// The defaults in this text are typed by hand and must follow ServerConfig and main(), for example
// 262144 for 256 * 1024.
void usage(FILE* out) {
    std::fprintf(
        out,
        "usage: zigwalk-server --key-file FILE [options]\n\n"
        "  --key-file FILE        64 hex digits (32 bytes) that seal the players' keys in Redis\n"
        "  --listen HOST          the address to listen on (default 127.0.0.1)\n"
        "  --port N               the port (default 0: any free one)\n"
        "  --port-file FILE       write the port here once listening\n"
        "  --redis HOST:PORT      Redis (default 127.0.0.1:6379)\n"
        "  --redis-timeout-ms N   timeout of every Redis call (default 500)\n"
        "  --version-file FILE    the version document GET /v1/version serves\n"
        "  --planets N            boards planet-1..planet-N besides overall (default 4)\n"
        "  --http-threads N       request threads (default 64)\n"
        "  --verify-threads N     replay-checking threads (default: the cores)\n"
        "  --verify-queue N       runs waiting for a check before 503 (default 2 per thread)\n"
        "  --max-body-bytes N     largest request body (default 262144)\n"
        "  --max-replay-bytes N   largest replay (default 131072)\n"
        "  --rate-window S        seconds of one rate-limit window (default 60)\n"
        "  --runs-per-install N   submissions per install per window (default 30)\n"
        "  --runs-per-address N   submissions per client address per window (default 120)\n"
        "  --reads-per-address N  board reads per client address per window, per server (default 60000)\n");
}

// Reads the first whitespace-separated word, so a trailing newline does no harm. 64 hex digits
// decode to the 32 bytes required; `key` is left untouched on failure.
bool readKeyFile(const std::string& path, std::string& key, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read the key file " + path;
        return false;
    }
    std::string text;
    in >> text;
    std::optional<std::string> bytes = zws::fromHex(text);
    if (!bytes || bytes->size() != 32) {
        error = "the key file " + path + " must hold 64 hex digits";
        return false;
    }
    key = *bytes;
    return true;
}

// Accepts a decimal number only when the whole text is used and it lies within both inclusive
// bounds: "80x" fails because parsing stops at the x. errno is cleared first because strtoll sets
// it on overflow but never resets it. `out` changes only on success.
bool parseNumber(const char* text, long long low, long long high, long long& out) {
    if (!text || !*text) return false;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text, &end, 10);
    if (errno || *end || v < low || v > high) return false;
    out = v;
    return true;
}

}  // namespace

// Exits with 2 for bad options or a bad key file, 1 when startup fails after that, and 0 once
// serving has ended. With --verify-worker the same executable becomes a replay checker instead and
// returns that worker's own result.
int main(int argc, char** argv) {
    zws::ServerConfig config;
    const unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency() may answer 0 when the count is unknown, hence the fallback of 2.
    config.verifyThreads = cores ? cores : 2;
    bool queueGiven = false;
    std::string keyFile, portFile, assetsDir = ZW_SOURCE_ASSETS;
    // Every option takes one value after it (--help and --verify-worker return on the spot).
    for (int i = 1; i < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--help" || flag == "-h") {
            usage(stdout);
            return 0;
        }
        // Null when the flag is the last argument; `ok` then starts false and the check at the end
        // of the loop reports it.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        long long n = 0;
        bool ok = value != nullptr;
        auto number = [&](long long low, long long high) { return ok && parseNumber(value, low, high, n); };
        // Handled before the key file is asked for, since a worker is started without one. The
        // arguments read here must match the command line built for ProcessVerifier further down.
        if (flag == "--verify-worker") {
            // A replay-checking worker of a running server (ProcessVerifier): stdin/stdout only.
            std::string assets = ZW_SOURCE_ASSETS;
            if (i + 2 < argc && std::string(argv[i + 1]) == "--assets") assets = argv[i + 2];
            std::unique_ptr<zws::RunVerifier> verifier = zws::makeGameVerifier(assets);
            return zws::runVerifyWorker(*verifier);
        }
        if (flag == "--key-file") {
            keyFile = value ? value : "";
        } else if (flag == "--assets") {
            assetsDir = value ? value : "";
        } else if (flag == "--listen") {
            config.host = value ? value : "";
        } else if (flag == "--port") {
            // The comma expression assigns only after the range check has passed, then yields true
            // whatever the value is. Without it, the valid port 0 would count as a failure. The
            // other numeric options use the same form.
            ok = number(0, 65535) && (config.port = int(n), true);
        } else if (flag == "--port-file") {
            portFile = value ? value : "";
        } else if (flag == "--redis") {
            const std::string v = value ? value : "";
            // Splits at the last colon: "localhost:6380" gives host "localhost" and port 6380. A
            // colon in first place means an empty host and is refused.
            const size_t colon = v.rfind(':');
            ok = colon != std::string::npos && colon > 0 && parseNumber(v.c_str() + colon + 1, 1, 65535, n);
            if (ok) {
                config.redisHost = v.substr(0, colon);
                config.redisPort = int(n);
            }
        } else if (flag == "--redis-timeout-ms") {
            ok = number(10, 60000) && (config.redisTimeoutMs = int(n), true);
        } else if (flag == "--version-file") {
            config.versionFile = value ? value : "";
        } else if (flag == "--planets") {
            ok = number(1, 99) && (config.planets = int(n), true);
        } else if (flag == "--http-threads") {
            ok = number(1, 4096) && (config.httpThreads = size_t(n), true);
        } else if (flag == "--verify-threads") {
            ok = number(1, 1024) && (config.verifyThreads = size_t(n), true);
        } else if (flag == "--verify-queue") {
            // `queueGiven = true` doubles as the expression's result and records that the operator
            // chose a size, so the per-thread default is not applied over it.
            ok = number(0, 1000000) && (config.verifyQueue = size_t(n), queueGiven = true);
        } else if (flag == "--max-body-bytes") {
            // 64 << 20 is 67108864 bytes, or 64 MiB.
            ok = number(1024, 64 << 20) && (config.maxBodyBytes = size_t(n), true);
        } else if (flag == "--max-replay-bytes") {
            ok = number(64, 64 << 20) && (config.maxReplayBytes = size_t(n), true);
        } else if (flag == "--rate-window") {
            ok = number(1, 86400) && (config.rateWindowSeconds = int(n), true);
        } else if (flag == "--runs-per-install") {
            // The LL suffix is needed because shifting a plain int by 40 bits would be undefined.
            ok = number(1, 1LL << 40) && (config.runsPerInstall = n, true);
        } else if (flag == "--runs-per-address") {
            ok = number(1, 1LL << 40) && (config.runsPerAddress = n, true);
        } else if (flag == "--reads-per-address") {
            ok = number(1, 1LL << 40) && (config.readsPerAddress = n, true);
        } else {
            std::fprintf(stderr, "zigwalk-server: unknown option %s\n\n", flag.c_str());
            usage(stderr);
            return 2;
        }
        // Empty values are refused here for every option, so the branches above may store the text
        // unchecked.
        if (!ok || (value && !*value)) {
            std::fprintf(stderr, "zigwalk-server: bad value for %s\n\n", flag.c_str());
            usage(stderr);
            return 2;
        }
    }
    // Waits until all options are read, so the order of the flags does not matter: 8 threads give
    // a queue of 16.
    if (!queueGiven) config.verifyQueue = config.verifyThreads * 2;
    if (keyFile.empty()) {
        std::fprintf(stderr, "zigwalk-server: --key-file is required\n\n");
        usage(stderr);
        return 2;
    }
    std::string error;
    if (!readKeyFile(keyFile, config.serverKey, error)) {
        std::fprintf(stderr, "zigwalk-server: %s\n", error.c_str());
        return 2;
    }

    // Signals are taken by one thread that stops the server; the others never see them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // Must come before any thread is created, because new threads inherit the signal mask. A
    // thread with SIGTERM unblocked could take the signal and end the process before sigwait()
    // sees it.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection or pipe that the other side has closed now fails with an error
    // instead of killing the process.
    signal(SIGPIPE, SIG_IGN);

    // The game's replay check runs in worker processes of this executable, one per thread.
    std::unique_ptr<zws::RunVerifier> verifier;
    if (zws::gameVerifierNeedsWorkers()) {
        char self[4096];
        // readlink() does not add a terminating zero, so the path below is built from the length
        // it returned.
        const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
        if (n <= 0) {
            std::fprintf(stderr,
                         "zigwalk-server: cannot find its own executable for the verification workers\n");
            return 1;
        }
        verifier = std::make_unique<zws::ProcessVerifier>(
            std::vector<std::string>{std::string(self, size_t(n)), "--verify-worker", "--assets", assetsDir},
            config.verifyThreads, config.verifyTimeoutMs);
    } else {
        verifier = zws::makeGameVerifier(assetsDir);
    }
    // The verifier belongs to the server from here on and the local pointer is empty, which is why
    // the startup line asks server.verifier() for its description.
    zws::LeaderboardServer server(config, std::move(verifier));
    // Comes before the port file and the startup line, because with port 0 the real port is known
    // only once the socket is bound.
    if (!server.bind(error)) {
        std::fprintf(stderr, "zigwalk-server: %s\n", error.c_str());
        return 1;
    }
    if (!portFile.empty()) {
        // Written beside the target and then renamed, so a program polling for the port file never
        // reads a half-written one.
        const std::string temp = portFile + ".tmp";
        std::ofstream(temp) << server.port() << "\n";
        std::rename(temp.c_str(), portFile.c_str());
    }
    std::printf("zigwalk-server: listening on http://%s:%d (Redis %s:%d, verifier: %s)\n",
                config.host.c_str(), server.port(), config.redisHost.c_str(), config.redisPort,
                server.verifier().describe().c_str());
    // Output to a pipe is buffered in full, so without the flush a parent process waiting for this
    // line might not see it while the server runs.
    std::fflush(stdout);
    std::atomic<bool> stopping{false};
    // Waits for one signal, then for the server to be running, since stop() does nothing before
    // that. `stopping` ends the second wait when serve() has already returned and isRunning() may
    // never become true.
    std::thread stopper([&server, &stopping, stopSignals] {
        int received = 0;
        sigwait(&stopSignals, &received);
        // A signal before the server took its first connection must still stop it.
        while (!server.isRunning() && !stopping) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        server.stop();
    });
    server.serve();
    // serve() also returns when the socket fails; wake the signal thread so it can be joined.
    stopping = true;
    // The flag is set before the signal is sent, so the woken thread finds it and cannot stay in
    // its polling loop.
    pthread_kill(stopper.native_handle(), SIGTERM);
    // The thread holds references to `server` and `stopping`, so it has to finish before they go
    // out of scope.
    stopper.join();
    return 0;
}
