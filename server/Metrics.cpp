/*
 * Counts requests and replay checks as they happen and writes the totals out as Prometheus text on
 * demand. Request threads add to atomics without a lock, and render loads them one by one, so a
 * scrape taken under load can show figures a few events apart. Histogram buckets are stored
 * separately and summed up only when rendered.
 */
#include "server/Metrics.h"

#include <cstdio>

namespace zws {

const char* Metrics::routeName(Route r) {
    // In the order of the Route enum, which indexes it; a new route needs its name at the same
    // place.
    static const char* names[] = {"runs", "top", "around", "name", "version", "healthz", "metrics", "other"};
    return names[r];
}

// A time goes into the first bucket whose bound is not below it: 0.003 s passes 0.0005, 0.001 and
// 0.002 and lands in 0.005, index 3. Above 2.5 s the loop ends at index 12, the +Inf slot.
void Metrics::Histogram::add(double seconds) {
    size_t i = 0;
    while (i < kBuckets.size() && seconds > kBuckets[i]) ++i;
    ++counts[i];
    ++count;
    // The sum is kept in whole microseconds, so an integer atomic can hold it; a fraction of a
    // microsecond is dropped.
    sumMicros += static_cast<long long>(seconds * 1e6);
}

void Metrics::Histogram::render(std::string& out, const std::string& name, const std::string& labels) const {
    char line[256];
    long long cumulative = 0;
    const std::string sep = labels.empty() ? "" : ",";
    for (size_t i = 0; i <= kBuckets.size(); ++i) {
        // Prometheus buckets are cumulative: stored counts 2, 0, 3 are written as 2, 2, 5, and the
        // +Inf line holds the total.
        cumulative += counts[i].load();
        if (i < kBuckets.size())
            std::snprintf(line, sizeof line, "%s_bucket{%s%sle=\"%g\"} %lld\n", name.c_str(), labels.c_str(),
                          sep.c_str(), kBuckets[i], cumulative);
        else
            std::snprintf(line, sizeof line, "%s_bucket{%s%sle=\"+Inf\"} %lld\n", name.c_str(),
                          labels.c_str(), sep.c_str(), cumulative);
        out += line;
    }
    // Without labels the sum and count lines carry no braces, while bucket lines have them for le.
    const std::string braces = labels.empty() ? "" : "{" + labels + "}";
    std::snprintf(line, sizeof line, "%s_sum%s %.6f\n%s_count%s %lld\n", name.c_str(), braces.c_str(),
                  double(sumMicros.load()) / 1e6, name.c_str(), braces.c_str(), count.load());
    out += line;
}

void Metrics::request(Route route, int status, double seconds) {
    // Status 404 counts in class 4; a code outside 100 to 599 goes to class 0, "other".
    const int cls = status >= 100 && status < 600 ? status / 100 : 0;
    ++mRequests[route][size_t(cls)];
    mLatency[route].add(seconds);
}

void Metrics::verification(bool ok, double seconds) {
    ++(ok ? mVerified : mRefused);
    mVerifyTime.add(seconds);
}

std::string Metrics::render(long long redisErrors, size_t verifyQueue, size_t verifyThreads) const {
    std::string out;
    char line[1024];
    out += "# HELP zw_requests_total Requests answered, by route and status class.\n";
    out += "# TYPE zw_requests_total counter\n";
    static const char* classes[] = {"other", "1xx", "2xx", "3xx", "4xx", "5xx"};
    for (int r = 0; r < RouteCount; ++r)
        for (int c = 0; c < kStatusClasses; ++c) {
            const long long n = mRequests[size_t(r)][size_t(c)].load();
            // A route and class not seen yet gets no line, which keeps the output short.
            if (!n) continue;
            std::snprintf(line, sizeof line, "zw_requests_total{route=\"%s\",status=\"%s\"} %lld\n",
                          routeName(Route(r)), classes[c], n);
            out += line;
        }
    out += "# HELP zw_request_seconds Time to answer a request, by route.\n";
    out += "# TYPE zw_request_seconds histogram\n";
    for (int r = 0; r < RouteCount; ++r)
        if (mLatency[size_t(r)].count.load())
            mLatency[size_t(r)].render(out, "zw_request_seconds",
                                       std::string("route=\"") + routeName(Route(r)) + "\"");
    out +=
        "# HELP zw_verifications_total Replays checked, by result.\n# TYPE zw_verifications_total counter\n";
    std::snprintf(
        line, sizeof line,
        "zw_verifications_total{result=\"verified\"} %lld\nzw_verifications_total{result=\"refused\"} "
        "%lld\n",
        mVerified.load(), mRefused.load());
    out += line;
    out += "# HELP zw_verify_seconds Time to check one replay.\n# TYPE zw_verify_seconds histogram\n";
    mVerifyTime.render(out, "zw_verify_seconds", "");
    // All six figures share the 1024 bytes of line, and snprintf cuts what does not fit, so a
    // longer list needs a larger buffer.
    std::snprintf(line, sizeof line,
                  "# TYPE zw_redis_errors_total counter\nzw_redis_errors_total %lld\n"
                  "# TYPE zw_rate_limited_total counter\nzw_rate_limited_total %lld\n"
                  "# TYPE zw_overloaded_total counter\nzw_overloaded_total %lld\n"
                  "# TYPE zw_duplicate_runs_total counter\nzw_duplicate_runs_total %lld\n"
                  "# TYPE zw_verify_queue gauge\nzw_verify_queue %zu\n"
                  "# TYPE zw_verify_threads gauge\nzw_verify_threads %zu\n",
                  redisErrors, mRateLimited.load(), mOverloaded.load(), mDuplicates.load(), verifyQueue,
                  verifyThreads);
    out += line;
    return out;
}

}  // namespace zws
