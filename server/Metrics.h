// Counters and latency histograms an operator or a load balancer reads from GET /metrics, in the
// Prometheus text format. Every figure is updated with atomics from the request threads.
#pragma once

#include <array>
#include <atomic>
#include <string>

namespace zws {

class Metrics {
public:
    enum Route { Runs, Top, Around, Name, Version, Health, MetricsRoute, Other, RouteCount };
    static const char* routeName(Route r);

    // One answered request: its route, status code and time taken.
    void request(Route route, int status, double seconds);
    void verification(bool ok, double seconds);
    void rateLimited() { ++mRateLimited; }
    void overloaded() { ++mOverloaded; }
    void duplicate() { ++mDuplicates; }

    // `redisErrors`, `verifyQueue`: read from their owners at the time of the scrape.
    std::string render(long long redisErrors, size_t verifyQueue, size_t verifyThreads) const;

    // Bucket upper bounds in seconds (the last one is +Inf).
    static constexpr std::array<double, 12> kBuckets = {0.0005, 0.001, 0.002, 0.005, 0.01, 0.025,
                                                        0.05,   0.1,   0.25,  0.5,   1.0,  2.5};

private:
    struct Histogram {
        std::array<std::atomic<long long>, kBuckets.size() + 1> counts{};
        std::atomic<long long> count{0};
        std::atomic<long long> sumMicros{0};
        void add(double seconds);
        void render(std::string& out, const std::string& name, const std::string& labels) const;
    };
    static constexpr int kStatusClasses = 6;  // 0: other, 1xx..5xx
    std::array<std::array<std::atomic<long long>, kStatusClasses>, RouteCount> mRequests{};
    std::array<Histogram, RouteCount> mLatency;
    std::atomic<long long> mVerified{0}, mRefused{0};
    Histogram mVerifyTime;
    std::atomic<long long> mRateLimited{0}, mOverloaded{0}, mDuplicates{0};
};

}  // namespace zws
