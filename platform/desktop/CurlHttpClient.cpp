/*
 * Runs HTTP requests through libcurl on a worker thread and hands each answer back on the main
 * thread. send() queues a job under the mutex, and run() takes jobs in order, calls perform() for
 * each and posts the callback through the Director. perform() sets up a curl handle from the
 * function table that curlApi() loads, and curl calls onData, onHeader and onProgress back with a
 * Transfer on perform()'s stack. The stop flag is shared with the transfer under way, so shutting
 * down can cut it short.
 */
#include "platform/desktop/CurlHttpClient.h"

#include <curl/curl.h>
#include <dlfcn.h>
#include <strings.h>

#include <cstdlib>
#include <string>
#include <type_traits>

#include "engine/core/Director.h"
#include "engine/core/Log.h"

namespace eng {

namespace {

// State of one request, reached by the callbacks through their user pointer. curl calls them
// inside easyPerform on the same thread, so no lock is needed, except that the cancel flag is
// atomic because another thread sets it.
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
    // The check comes before the append, so the body stays within the limit: with a limit of 100
    // and 90 bytes held, a block of 20 is refused, while a block of 10 still fits.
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
        // curl's header data has no terminating zero, so the value is copied into a string before
        // strtol reads it. "Retry-After: 120" and its line end leave " 120" plus the line end
        // after the 12 characters of the name, which gives 120.
        const std::string value(data + sizeof kName - 1, bytes - (sizeof kName - 1));
        char* end = nullptr;
        const long seconds = std::strtol(value.c_str(), &end, 10);
        if (seconds > 0 && seconds < 86400) transfer->retryAfter = seconds;
    }
    return bytes;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* transfer = static_cast<Transfer*>(user);
    // A nonzero result makes curl abort the transfer. Without a cancel flag it runs until it
    // finishes or times out.
    return transfer->cancel && transfer->cancel->load() ? 1 : 0;
}

// libcurl is opened when the first request is made, not linked: it brings some thirty libraries
// of its own (TLS, LDAP, Kerberos, SSH, ...) that every launch would load, though most launches
// never make a request. The functions used, looked up once; `error` says why they are missing.
struct CurlApi {
    CURLcode (*globalInit)(long) = nullptr;
    CURL* (*easyInit)() = nullptr;
    CURLcode (*easySetopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easyPerform)(CURL*) = nullptr;
    CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...) = nullptr;
    void (*easyCleanup)(CURL*) = nullptr;
    const char* (*easyStrerror)(CURLcode) = nullptr;
    curl_slist* (*slistAppend)(curl_slist*, const char*) = nullptr;
    void (*slistFreeAll)(curl_slist*) = nullptr;
    std::string error;
};

// The static is initialised once, even when several threads arrive together, and a failure is kept
// too: later requests get the same error with no new attempt. The library stays open because the
// pointers are used until the process ends.
const CurlApi& curlApi() {
    static const CurlApi api = [] {
        CurlApi a;
        void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            const char* why = dlerror();
            a.error = std::string("libcurl cannot be loaded: ") + (why ? why : "unknown reason");
            return a;
        }
        auto find = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
            // Only the first missing name is kept, and any error here also skips the global
            // initialisation below.
            if (!fn && a.error.empty()) a.error = std::string("libcurl lacks ") + name;
        };
        find(a.globalInit, "curl_global_init");
        find(a.easyInit, "curl_easy_init");
        find(a.easySetopt, "curl_easy_setopt");
        find(a.easyPerform, "curl_easy_perform");
        find(a.easyGetinfo, "curl_easy_getinfo");
        find(a.easyCleanup, "curl_easy_cleanup");
        find(a.easyStrerror, "curl_easy_strerror");
        find(a.slistAppend, "curl_slist_append");
        find(a.slistFreeAll, "curl_slist_free_all");
        if (a.error.empty() && a.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            a.error = "curl_global_init failed";
        return a;
    }();
    return api;
}

}  // namespace

CurlHttpClient::CurlHttpClient() {
    // Started in the body, when every member exists: mThread is declared before mAlive, which
    // run() reads.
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
            // Stop is tested before the queue, so jobs still waiting are dropped without their
            // callbacks being called.
            if (mStop) return;
            job = std::move(mJobs.front());
            mJobs.pop_front();
        }
        // The lock is released by now, so send() can queue more while a transfer runs.
        HttpResponse response = perform(job.request, &mStop);
        // Shutting down (the director may already be gone): the answer is dropped.
        if (mStop || !Director::hasInstance()) return;
        // The posted function may run after the client is gone, so it holds a weak pointer instead
        // of the client itself; once mAlive is destroyed the callback is skipped.
        std::weak_ptr<int> alive = mAlive;
        Callback callback = std::move(job.callback);
        Director::instance().performInMainThread([alive, callback, response] {
            if (!alive.expired() && callback) callback(response);
        });
    }
}

HttpResponse CurlHttpClient::perform(const HttpRequest& request, const std::atomic<bool>* cancel) {
    HttpResponse response;
    response.tag = request.tag;
    // Tested first, so a refused URL does not cause libcurl to be loaded.
    if (!isWebUrl(request.url)) {
        response.error = "not an http or https URL";
        return response;
    }
    const CurlApi& api = curlApi();
    if (!api.error.empty()) {
        response.error = api.error;
        ENG_LOGW("CurlHttpClient: %s [%s]: %s", request.tag.c_str(), request.url.c_str(), api.error.c_str());
        return response;
    }
    CURL* curl = api.easyInit();
    if (!curl) {
        response.error = "curl_easy_init failed";
        return response;
    }
    Transfer transfer;
    transfer.limit = request.maxBodyBytes;
    transfer.cancel = cancel;
    api.easySetopt(curl, CURLOPT_URL, request.url.c_str());
    // Any other method is sent as a GET, and its body is ignored.
    const bool post = request.method == "POST";
    if (post) {
        api.easySetopt(curl, CURLOPT_POST, 1L);
        // curl keeps this pointer without copying, so request.body must stay unchanged until
        // easyPerform returns. The explicit size lets the body contain zero bytes.
        api.easySetopt(curl, CURLOPT_POSTFIELDS, request.body.data());
        api.easySetopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    } else {
        api.easySetopt(curl, CURLOPT_HTTPGET, 1L);
    }
    curl_slist* headers = nullptr;
    for (const auto& header : request.headers)
        headers = api.slistAppend(headers, (header.first + ": " + header.second).c_str());
    // curl would otherwise wait for a "100 Continue" before a larger body.
    if (post) headers = api.slistAppend(headers, "Expect:");
    if (headers) api.easySetopt(curl, CURLOPT_HTTPHEADER, headers);
    api.easySetopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    api.easySetopt(curl, CURLOPT_HEADERDATA, &transfer);
#if LIBCURL_VERSION_NUM >= 0x075500
    api.easySetopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    api.easySetopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
    api.easySetopt(curl, CURLOPT_PROTOCOLS, CURLPROTO_HTTP | CURLPROTO_HTTPS);
    api.easySetopt(curl, CURLOPT_REDIR_PROTOCOLS, CURLPROTO_HTTP | CURLPROTO_HTTPS);
#endif
    // A signed body goes to the address it was signed for, nowhere else.
    api.easySetopt(curl, CURLOPT_FOLLOWLOCATION, post ? 0L : 1L);
    api.easySetopt(curl, CURLOPT_MAXREDIRS, 3L);
    api.easySetopt(curl, CURLOPT_CONNECTTIMEOUT_MS, request.connectTimeoutMs);
    api.easySetopt(curl, CURLOPT_TIMEOUT_MS, request.totalTimeoutMs);
    // Keeps curl from using signals for timeouts, which is unsafe in a program with several
    // threads.
    api.easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Refuses an answer whose announced length is over the cap before its body arrives; onData
    // covers answers that announce none.
    api.easySetopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBodyBytes));
    api.easySetopt(curl, CURLOPT_WRITEFUNCTION, onData);
    api.easySetopt(curl, CURLOPT_WRITEDATA, &transfer);
    // Progress calls are off by default; without this line onProgress would not run and cancelling
    // would have no effect.
    api.easySetopt(curl, CURLOPT_NOPROGRESS, 0L);
    api.easySetopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    api.easySetopt(curl, CURLOPT_XFERINFODATA, &transfer);
    api.easySetopt(curl, CURLOPT_USERAGENT, "Zigwalk");
    CURLcode code = api.easyPerform(curl);
    long status = 0;
    api.easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    api.easyCleanup(curl);
    // The handle refers to this list, so it is freed only after the cleanup. A null list is
    // accepted.
    api.slistFreeAll(headers);
    // Tested before the general error, because stopping in onData reaches here as a plain write
    // error.
    if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        response.error = "answer too large";
    } else if (code != CURLE_OK) {
        response.error = api.easyStrerror(code);
    } else {
        // Success means that an HTTP answer arrived, whatever its status: a 404 or 503 also ends
        // here, so callers must check statusCode.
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
