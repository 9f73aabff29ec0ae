// The desktop's HTTP client: libcurl on one worker thread, one request after another. Answers are
// posted to the main thread (Director::performInMainThread), so the frame loop never waits for the
// network. Each request keeps its limits: only http and https (redirects included, at most 3), the
// connect and total timeouts, and the body cap (a bigger answer fails as "answer too large").
// Destroying the client abandons the transfer under way and drops answers not yet delivered.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/services/HttpClient.h"

namespace eng {

class CurlHttpClient : public HttpClient {
public:
    CurlHttpClient();
    ~CurlHttpClient() override;
    void send(const HttpRequest& request, Callback callback) override;

    // Runs one request on the calling thread (the worker's body; tests use it directly).
    static HttpResponse perform(const HttpRequest& request, const std::atomic<bool>* cancel = nullptr);

private:
    struct Job {
        HttpRequest request;
        Callback callback;
    };
    void run();

    std::mutex mMutex;
    std::condition_variable mWake;
    std::deque<Job> mJobs;
    std::atomic<bool> mStop{false};
    std::thread mThread;
    std::shared_ptr<int> mAlive = std::make_shared<int>(0);
};

}  // namespace eng
