#include "platform/desktop/CurlHttpClient.h"

#include <curl/curl.h>
#include <strings.h>

#include <cstdlib>

#include "engine/core/Director.h"
#include "engine/core/Log.h"

namespace eng {

namespace {

struct Transfer {
    std::string body;
    long retryAfter = 0;
    size_t limit = 0;
    bool tooLarge = false;
    const std::atomic<bool>* cancel = nullptr;
};

size_t onData(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    if (transfer->body.size() + bytes > transfer->limit) {
        transfer->tooLarge = true;
        return 0;  // makes curl stop with a write error
    }
    transfer->body.append(data, bytes);
    return bytes;
}

// Only Retry-After is read (in seconds; the date form counts as none).
size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    static const char kName[] = "retry-after:";
    if (bytes > sizeof kName - 1 && strncasecmp(data, kName, sizeof kName - 1) == 0) {
        const std::string value(data + sizeof kName - 1, bytes - (sizeof kName - 1));
        char* end = nullptr;
        const long seconds = std::strtol(value.c_str(), &end, 10);
        if (seconds > 0 && seconds < 86400) transfer->retryAfter = seconds;
    }
    return bytes;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* transfer = static_cast<Transfer*>(user);
    return transfer->cancel && transfer->cancel->load() ? 1 : 0;
}

void initialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

CurlHttpClient::CurlHttpClient() {
    initialiseCurlOnce();
    mThread = std::thread([this] { run(); });
}

CurlHttpClient::~CurlHttpClient() {
    mStop = true;
    mWake.notify_all();
    if (mThread.joinable()) mThread.join();
}

void CurlHttpClient::send(const HttpRequest& request, Callback callback) {
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mJobs.push_back({request, std::move(callback)});
    }
    mWake.notify_one();
}

void CurlHttpClient::run() {
    while (true) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mMutex);
            mWake.wait(lock, [this] { return mStop || !mJobs.empty(); });
            if (mStop) return;
            job = std::move(mJobs.front());
            mJobs.pop_front();
        }
        HttpResponse response = perform(job.request, &mStop);
        // Shutting down (the director may already be gone): the answer is dropped.
        if (mStop || !Director::hasInstance()) return;
        std::weak_ptr<int> alive = mAlive;
        Callback callback = std::move(job.callback);
        Director::instance().performInMainThread([alive, callback, response] {
            if (!alive.expired() && callback) callback(response);
        });
    }
}

HttpResponse CurlHttpClient::perform(const HttpRequest& request, const std::atomic<bool>* cancel) {
    initialiseCurlOnce();
    HttpResponse response;
    response.tag = request.tag;
    if (!isWebUrl(request.url)) {
        response.error = "not an http or https URL";
        return response;
    }
    CURL* curl = curl_easy_init();
    if (!curl) {
        response.error = "curl_easy_init failed";
        return response;
    }
    Transfer transfer;
    transfer.limit = request.maxBodyBytes;
    transfer.cancel = cancel;
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    const bool post = request.method == "POST";
    if (post) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    } else {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }
    curl_slist* headers = nullptr;
    for (const auto& header : request.headers)
        headers = curl_slist_append(headers, (header.first + ": " + header.second).c_str());
    // curl would otherwise wait for a "100 Continue" before a larger body.
    if (post) headers = curl_slist_append(headers, "Expect:");
    if (headers) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS, CURLPROTO_HTTP | CURLPROTO_HTTPS);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS, CURLPROTO_HTTP | CURLPROTO_HTTPS);
#endif
    // A signed body goes to the address it was signed for, nowhere else.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, post ? 0L : 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 3L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, request.connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, request.totalTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBodyBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Zigwalk");
    CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    curl_slist_free_all(headers);
    if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        response.error = "answer too large";
    } else if (code != CURLE_OK) {
        response.error = curl_easy_strerror(code);
    } else {
        response.succeeded = true;
        response.statusCode = status;
        response.body = std::move(transfer.body);
        response.retryAfterSeconds = transfer.retryAfter;
    }
    if (!response.succeeded)
        ENG_LOGW("CurlHttpClient: %s [%s]: %s", request.tag.c_str(), request.url.c_str(),
                 response.error.c_str());
    return response;
}

}  // namespace eng
