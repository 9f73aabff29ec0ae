// zigwalk-server under load on this machine, loopback only, bounded in time: a private
// redis-server (AOF, fsync on every write) and the server's request handling in this process.
//
//   BM_BoardReads        clients reading boards (top 10 and around a player) paced to 2,000
//                        reads a second over a board of 10,000 players: p50/p99 latency
//   BM_Submissions       clients submitting signed runs: runs accepted per second, p50/p99
//   BM_RedisPerPlayer    Redis memory per player and per board entry in the server's own layout
//   BM_VerifyAlone       the game's replay check alone on one core (real autoplay replays)
//   BM_SubmissionsVerified  the same replays through the server and its 2 worker processes
//
// The replay check is the verifier this build links when it can check the runs the benchmark
// makes, else the tests' stand-in (then BM_Submissions measures everything but the simulation).
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "server/Crypto.h"
#include "server/ProcessVerifier.h"
#include "server/Redis.h"
#include "server/Store.h"
#include "tests/server/ServerHarness.h"
#if ZW_HAVE_REPLAY_VERIFIER
#include "replay/ReplayFormat.h"
#endif

namespace {

using Clock = std::chrono::steady_clock;

// Takes its samples by value, so sorting leaves the caller's order alone. The index is truncated:
// 1,200 samples at p = 0.50 give index 600, the 601st smallest. The clamp keeps p = 1 inside the
// vector, and no samples give 0.
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

// Reads one field out of the text reply of INFO. The colon in the search keeps longer names such
// as used_memory_peak from matching, 12 is the length of the searched text, and atoll stops at the
// end of the digits. A reply without the field counts as 0.
long long usedMemory(zws::RedisPool& pool) {
    const zws::RedisValue info = pool.run({"INFO", "memory"});
    const size_t at = info.text.find("used_memory:");
    return at == std::string::npos ? 0 : std::atoll(info.text.c_str() + at + 12);
}

// Players on the overall board with names, written straight into Redis in the server's layout.
std::vector<std::string> seedBoard(zws::RedisPool& pool, int players) {
    std::vector<std::string> ids;
    std::vector<zws::RedisPool::Command> batch;
    for (int i = 0; i < players; ++i) {
        char id[40];
        // The id is i + 1 as 32 hex digits, so player 0 ends in 1. BM_RedisPerPlayer builds its
        // ids the same way to reach the same players; change both together.
        std::snprintf(id, sizeof id, "%032x", i + 1);
        ids.push_back(id);
        // The product is taken before the remainder, so scores run from 100 to 5099: player 1000
        // gets 100 + 7000 % 5000 = 2100. They repeat every 5,000 players, so a board of 10,000 has
        // each score twice.
        batch.push_back({"ZADD", zws::Store::boardKey("overall"), std::to_string(100 + i * 7 % 5000), id});
        batch.push_back({"HSET", zws::Store::namesKey("overall"), id, "Player " + std::to_string(i)});
        // Two commands per player fill a batch every 500 players, which bounds what is held in
        // memory and sent at once.
        if (batch.size() >= 1000) {
            pool.pipeline(batch);
            batch.clear();
        }
    }
    pool.pipeline(batch);
    return ids;
}

// Reads follow a fixed timetable instead of running flat out, so the latencies describe a given
// load, not the most the server can take. Redis, the server and the seeded board are all ready
// before the clock starts.
void BM_BoardReads(benchmark::State& state) {
    const int clients = int(state.range(0));
    const double targetPerSecond = 2000.0;
    const double seconds = 3.0;
    zwstest::Redis redis;
    if (!redis.start()) {
        state.SkipWithError("no redis-server");
        return;
    }
    zws::ServerConfig config = zwstest::testConfig(redis);
    // Each client keeps one connection open for its whole run, so there is a thread for each of
    // them and four to spare.
    config.httpThreads = size_t(clients) + 4;
    config.readsPerAddress = 1LL << 40;
    zwstest::InProcessServer server(redis, config);
    zws::RedisPool pool("127.0.0.1", redis.port(), 2000, 1);
    const std::vector<std::string> ids = seedBoard(pool, 10000);

    std::vector<double> latencies;
    long long failures = 0;
    for (auto _ : state) {
        std::mutex mutex;
        std::vector<std::thread> threads;
        const auto start = Clock::now();
        for (int c = 0; c < clients; ++c)
            threads.emplace_back([&, c] {
                httplib::Client client("127.0.0.1", server.port());
                client.set_keep_alive(true);
                client.set_tcp_nodelay(true);
                // Seeding with the client's number gives each client its own sequence of players,
                // the same from run to run.
                std::mt19937 pick{unsigned(c)};
                // With 16 clients this is 16 / 2000 s = 8 ms. Client c starts c/16 of that later,
                // so client 3 reads at 1.5 ms, 9.5 ms and so on, and together the clients send one
                // read every 0.5 ms.
                const double interval =
                    double(clients) / targetPerSecond;  // seconds between this client's reads
                std::vector<double> mine;
                long long failed = 0;
                for (int i = 0;; ++i) {
                    const auto due =
                        start + std::chrono::duration<double>(interval * (i + double(c) / clients));
                    // The end is judged by the due time, not by the clock, so a slow server still
                    // gets the full number of reads, about 375 per client.
                    if (due - start > std::chrono::duration<double>(seconds)) break;
                    // Returns at once when the due time has passed, so a client that fell behind
                    // catches up. The latency below starts when the request is sent, not when it
                    // was due.
                    std::this_thread::sleep_until(due);
                    const std::string path =
                        i % 2 ? "/v1/leaderboards/overall/top?n=10"
                              : "/v1/leaderboards/overall/around/" + ids[pick() % ids.size()] + "?n=2";
                    const auto t0 = Clock::now();
                    auto r = client.Get(path.c_str());
                    mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                    // A request without any response gives an empty result, which must be tested
                    // before its status is read. Failed reads keep their latency in the samples.
                    if (!r || r->status != 200) ++failed;
                }
                // Each client merges its own samples once, after its last read, so the lock never
                // delays a timed request.
                std::lock_guard<std::mutex> lock(mutex);
                latencies.insert(latencies.end(), mine.begin(), mine.end());
                failures += failed;
            });
        for (std::thread& t : threads) t.join();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.counters["reads_per_s"] = double(latencies.size()) / (seconds * double(state.iterations()));
    state.counters["p50_ms"] = percentile(latencies, 0.50);
    state.counters["p99_ms"] = percentile(latencies, 0.99);
    state.counters["failed"] = double(failures);
}
// One iteration is already a full three-second run, so the library must not choose a count of its
// own. The manual time is what the loop passes to SetIterationTime.
BENCHMARK(BM_BoardReads)->Arg(16)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Unlike the paced reads, each client here sends its next run as soon as the last is answered, so
// the rate shows what the server can take: 8 clients make 1,200 runs.
void BM_Submissions(benchmark::State& state) {
    const int clients = int(state.range(0));
    const int perClient = 150;
    zwstest::Redis redis;
    if (!redis.start()) {
        state.SkipWithError("no redis-server");
        return;
    }
    zws::ServerConfig config = zwstest::testConfig(redis);
    config.httpThreads = size_t(clients) + 4;
    // hardware_concurrency may return 0 when the count is unknown; the maximum then still gives
    // one thread. Eight hardware threads give four.
    config.verifyThreads = std::max(1u, std::thread::hardware_concurrency() / 2);
    // A client waits for its answer before it sends again, so at most 8 runs are under way with 8
    // clients, and 16 places cannot fill up.
    config.verifyQueue = size_t(clients) * 2;
    config.runsPerAddress = 1LL << 40;
    config.runsPerInstall = 1LL << 40;
    zwstest::InProcessServer server(redis, config);
    std::vector<double> latencies;
    long long accepted = 0, other = 0;
    double elapsed = 0.0;
    for (auto _ : state) {
        std::mutex mutex;
        std::vector<std::thread> threads;
        const auto start = Clock::now();
        for (int c = 0; c < clients; ++c)
            threads.emplace_back([&, c] {
                httplib::Client client("127.0.0.1", server.port());
                client.set_keep_alive(true);
                client.set_tcp_nodelay(true);
                zwstest::Install install;
                std::vector<double> mine;
                long long ok = 0, bad = 0;
                for (int i = 0; i < perClient; ++i) {
                    // Distances rise from 100 to 249, so each run of a client goes further than
                    // its last. The replay and the body must be given the same value. The text
                    // made of client and run, such as "3-17", keeps any two replays from being
                    // equal.
                    const long distance = 100 + i;
                    const std::string body = install.runBody(
                        zwstest::testReplay(1 + i % 4, distance, std::to_string(c) + "-" + std::to_string(i)),
                        distance);
                    // The signature covers the exact bytes that are posted, so the body must not
                    // change after this. Building and signing it happen before t0 and stay out of
                    // the latency.
                    httplib::Headers headers{{"X-Zigwalk-Signature", install.sign(body)}};
                    const auto t0 = Clock::now();
                    auto r = client.Post("/v1/runs", headers, body, "application/json");
                    mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                    (r && r->status == 200 ? ok : bad)++;
                }
                std::lock_guard<std::mutex> lock(mutex);
                latencies.insert(latencies.end(), mine.begin(), mine.end());
                accepted += ok;
                other += bad;
            });
        for (std::thread& t : threads) t.join();
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(elapsed);
    }
    // The accepted runs add up over iterations while elapsed holds just the last one, so this rate
    // relies on the single iteration set at registration.
    state.counters["runs_per_s"] = double(accepted) / elapsed;
    state.counters["p50_ms"] = percentile(latencies, 0.50);
    state.counters["p99_ms"] = percentile(latencies, 0.99);
    state.counters["refused"] = double(other);
}
BENCHMARK(BM_Submissions)->Arg(8)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Measures by difference: memory of the empty store, then with the overall board, then with the
// rest of what a run leaves. Taking the first figure away removes what Redis uses for itself.
void BM_RedisPerPlayer(benchmark::State& state) {
    const int players = int(state.range(0));
    zwstest::Redis redis;
    if (!redis.start()) {
        state.SkipWithError("no redis-server");
        return;
    }
    zws::RedisPool pool("127.0.0.1", redis.port(), 5000, 1);
    // Sealed once and stored for every player, since only its length matters to the memory figure.
    const std::string sealed = zws::seal(std::string(32, 'k'), std::string(32, 's'), "player");
    long long boardBytes = 0, playerBytes = 0;
    for (auto _ : state) {
        // Empties the store so the starting figure holds no earlier keys; this Redis was started
        // for this benchmark alone.
        pool.run({"FLUSHALL"});
        const long long before = usedMemory(pool);
        seedBoard(pool, players);
        const long long afterBoard = usedMemory(pool);
        // The rest of what an accepted run leaves: a planet board entry, the player hash, the run.
        std::vector<zws::RedisPool::Command> batch;
        for (int i = 0; i < players; ++i) {
            char id[40];
            std::snprintf(id, sizeof id, "%032x", i + 1);
            // The same formula as in seedBoard, so the best distance in a player's hash agrees
            // with the score on the overall board.
            const std::string d = std::to_string(100 + i * 7 % 5000);
            batch.push_back({"ZADD", zws::Store::boardKey("planet-1"), d, id});
            batch.push_back({"HSET", zws::Store::namesKey("planet-1"), id, "Player " + std::to_string(i)});
            batch.push_back({"HSET", zws::Store::playerKey(id), "key", sealed, "name",
                             "Player " + std::to_string(i), "best:overall", d, "best:planet-1", d});
            // Hashing the id gives each player a run key of its own with 64 hex digits in it. One
            // shared key would be overwritten and leave a single run to measure.
            batch.push_back(
                {"SET", zws::Store::runKey(zws::toHex(zws::sha256(id))),
                 std::string("{\"accepted\":true,\"duplicate\":false,\"player\":\"") + id +
                     "\",\"distance\":" + d +
                     ",\"planet\":1,\"boards\":[{\"board\":\"overall\",\"best\":1,\"rank\":1},{\"board\":"
                     "\"planet-1\",\"best\":1,\"rank\":1}]}"});
            // Four commands per player here, so a batch goes out every 250 players.
            if (batch.size() >= 1000) {
                pool.pipeline(batch);
                batch.clear();
            }
        }
        pool.pipeline(batch);
        const long long after = usedMemory(pool);
        // Whole bytes per player, rounded down. The second figure is also taken from the empty
        // store, so it already contains the first and the two must not be added.
        boardBytes = (afterBoard - before) / players;
        playerBytes = (after - before) / players;
    }
    state.counters["bytes_per_board_entry"] = double(boardBytes);
    state.counters["bytes_per_player_one_run"] = double(playerBytes);
}
BENCHMARK(BM_RedisPerPlayer)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

#if ZW_HAVE_REPLAY_VERIFIER
// Real replays: one autoplay run per seed, then copies that differ only in the ghost's track (a
// different hash, the same run to check), so every submission is checked.
std::vector<std::pair<std::string, long>> realReplays(int copies) {
    std::vector<std::pair<std::string, long>> out;
    for (unsigned seed : {3u, 21u}) {
        // mkdtemp writes the final name into its argument, so this has to be a writable array and
        // not a string literal.
        char pattern[] = "/tmp/zw-bench-XXXXXX";
        const std::string dir = ::mkdtemp(pattern) ? pattern : "";
        const std::string command = std::string(ZW_GAME_BINARY) + " --headless --autoplay --seed " +
                                    std::to_string(seed) + " --data-dir " + dir + " > /dev/null 2>&1";
        // A seed whose game run fails is left out, as is one whose replay does not decode, so the
        // list can be shorter than two times the copies, or empty.
        if (std::system(command.c_str()) != 0) continue;
        std::ifstream in(dir + "/replays/last.zwr", std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        const std::string file = bytes.str();
        replay::Replay r;
        if (!replay::decodeReplay(reinterpret_cast<const uint8_t*>(file.data()), file.size(), r).ok())
            continue;
        for (int i = 0; i < copies; ++i) {
            replay::Replay copy = r;
            // Each copy starts from the untouched original and gains one point: copy 5 of seed 21
            // ends in (5, 21). The pair differs for every copy and seed, and the outcome stays as
            // it was, so the original distance still holds.
            copy.track.push_back({float(i), float(seed)});
            const std::vector<uint8_t> encoded = replay::encodeReplay(copy);
            out.emplace_back(std::string(encoded.begin(), encoded.end()), long(r.outcome.distance));
        }
        std::system(("rm -rf " + dir).c_str());
    }
    return out;
}

// The game's replay check alone, in this process on one core: the figure the server is held to.
void BM_VerifyAlone(benchmark::State& state) {
    // One copy per seed is enough, because the loop goes round the list: with both replays
    // present, 20 iterations check each ten times.
    const auto replays = realReplays(1);
    std::unique_ptr<zws::RunVerifier> verifier = zws::makeGameVerifier(ZW_SOURCE_ASSETS);
    size_t i = 0, checked = 0;
    for (auto _ : state) {
        const auto& r = replays[i++ % replays.size()];
        // Only replays that pass are counted. One that is refused still takes time, so it lowers
        // the rate.
        if (verifier->verify(r.first, r.second).ok) ++checked;
    }
    // kIsRate divides the count by the measured time, which is wall time because of UseRealTime at
    // registration.
    state.counters["runs_per_s_per_core"] = benchmark::Counter(double(checked), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VerifyAlone)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

// Real replays submitted through the server, checked by its worker processes (one per core given).
void BM_SubmissionsVerified(benchmark::State& state) {
    const int workers = int(state.range(0));
    // Two clients per worker let one run wait while another is checked, so a worker need not idle
    // until the next request arrives.
    const int clients = workers * 2;
    // With 2 workers this asks for 40 copies of each of the two seeds, up to 80 runs in all.
    const auto replays = realReplays(20 * workers);
    zwstest::Redis redis;
    if (!redis.start() || replays.empty()) {
        state.SkipWithError("no redis-server or no replays");
        return;
    }
    zws::ServerConfig config = zwstest::testConfig(redis);
    config.httpThreads = size_t(clients) + 4;
    // One verifying thread for each worker process, so all the workers can be busy at the same
    // time.
    config.verifyThreads = size_t(workers);
    config.verifyQueue = size_t(clients) * 2;
    config.runsPerAddress = 1LL << 40;
    config.runsPerInstall = 1LL << 40;
    auto verifier = std::make_unique<zws::ProcessVerifier>(
        std::vector<std::string>{ZW_SERVER_BINARY, "--verify-worker", "--assets", ZW_SOURCE_ASSETS},
        size_t(workers), 60000);
    // The server takes ownership of the verifier here; the local pointer is empty afterwards.
    zwstest::InProcessServer server(redis, config, std::move(verifier));
    // The workers boot the game on their first run: warm them up first.
    {
        // The warm-up has its own install and comes before the clock starts, so it enters neither
        // the latencies nor the accepted count.
        zwstest::Install warm;
        for (int w = 0; w < workers; ++w) zwstest::submit(server.url(), warm, "warm-up", 1);
    }
    std::vector<double> latencies;
    // Shared by all clients and never reset, so a second iteration would find no replays left: the
    // case depends on its single iteration.
    std::atomic<size_t> next{0};
    long long accepted = 0;
    double elapsed = 0.0;
    for (auto _ : state) {
        std::mutex mutex;
        std::vector<std::thread> threads;
        const auto start = Clock::now();
        for (int c = 0; c < clients; ++c)
            threads.emplace_back([&] {
                httplib::Client client("127.0.0.1", server.port());
                client.set_keep_alive(true);
                client.set_tcp_nodelay(true);
                // Waits up to 60 s for an answer, so that a slow check is not taken for a failed
                // request.
                client.set_read_timeout(60, 0);
                zwstest::Install install;
                std::vector<double> mine;
                long long ok = 0;
                // The atomic increment hands each index to exactly one client, so no replay is
                // sent twice and a faster client simply takes more. A client stops at its first
                // index past the end.
                for (size_t i; (i = next++) < replays.size();) {
                    const std::string body = install.runBody(replays[i].first, replays[i].second);
                    httplib::Headers headers{{"X-Zigwalk-Signature", install.sign(body)}};
                    const auto t0 = Clock::now();
                    auto r = client.Post("/v1/runs", headers, body, "application/json");
                    mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                    if (r && r->status == 200) ++ok;
                }
                std::lock_guard<std::mutex> lock(mutex);
                latencies.insert(latencies.end(), mine.begin(), mine.end());
                accepted += ok;
            });
        for (std::thread& t : threads) t.join();
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(elapsed);
    }
    // Dividing by the workers as well as the time gives the figure to set beside BM_VerifyAlone:
    // 80 runs accepted in 10 s by 2 workers are 4 per second per core. It assumes that each worker
    // has a core to itself.
    state.counters["runs_per_s_per_core"] = double(accepted) / elapsed / workers;
    state.counters["accepted"] = double(accepted);
    state.counters["p50_ms"] = percentile(latencies, 0.50);
    state.counters["p99_ms"] = percentile(latencies, 0.99);
}
BENCHMARK(BM_SubmissionsVerified)->Arg(2)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
