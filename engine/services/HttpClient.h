// What the game needs of an HTTP client: one request at a time (a GET, or a POST with a body),
// answered on the main thread, never blocking the frame loop. Backends enforce the request's limits: only
// http and https URLs, a connect and a total timeout, and a cap on the body (a bigger answer is a failure,
// not a cut body).
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace eng {

struct HttpRequest {
    std::string url;
    std::string tag;             // for the log
    std::string method = "GET";  // or "POST" (with body; never redirected)
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    long connectTimeoutMs = 5000;
    long totalTimeoutMs = 10000;
    size_t maxBodyBytes = 64 * 1024;
};

struct HttpResponse {
    bool succeeded = false;  // the transfer completed (any status code)
    long statusCode = 0;
    std::string body;
    std::string error;  // why it failed, for the log
    std::string tag;
    long retryAfterSeconds = 0;  // the answer's Retry-After in seconds, 0 when none
};

class HttpClient {
public:
    using Callback = std::function<void(const HttpResponse&)>;
    virtual ~HttpClient() = default;
    // The callback runs once, on the main thread, in a later frame.
    virtual void send(const HttpRequest& request, Callback callback) = 0;
};

// "http://..." or "https://..." (letters of the scheme in any case), with something after it.
bool isWebUrl(const std::string& url);

}  // namespace eng
