#include "platform/desktop/CurlHttpClient.h"

#include <curl/curl.h>

#include "engine/core/Director.h"
#include "engine/core/Log.h"

namespace eng {

namespace {

struct Transfer {
    std::string body;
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
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS, CURLPROTO_HTTP | CURLPROTO_HTTPS);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS, CURLPROTO_HTTP | CURLPROTO_HTTPS);
#endif
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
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
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Zigwalk update check");
    CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        response.error = "answer too large";
    } else if (code != CURLE_OK) {
        response.error = curl_easy_strerror(code);
    } else {
        response.succeeded = true;
        response.statusCode = status;
        response.body = std::move(transfer.body);
    }
    if (!response.succeeded)
        ENG_LOGW("CurlHttpClient: %s [%s]: %s", request.tag.c_str(), request.url.c_str(),
                 response.error.c_str());
    return response;
}

}  // namespace eng
