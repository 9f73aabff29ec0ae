#include "platform/web/WebServices.h"

#include <emscripten/fetch.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/services/Services.h"
#include "platform/headless/ClosedStore.h"
#include "platform/headless/HeadlessServices.h"

extern "C" {
int zw_web_open_url(const char* url);
int zw_web_share_picture(const char* path, const char* text);
int zw_web_is_touch_screen();
void zw_web_vibrate(int milliseconds);
void zw_web_keep_screen_on(int on);
}

namespace eng {

namespace {

constexpr const char* kPicturesDir = "/data/pictures";
constexpr const char* kSharePicture = "/orbipup_share.png";

class WebHttp : public HttpClient {
public:
    void send(const HttpRequest& request, Callback callback) override {
        auto* pending = new Pending{request, std::move(callback)};
        if (!isWebUrl(request.url)) {
            finish(pending, false, 0, "", "not an http or https URL");
            return;
        }
        emscripten_fetch_attr_t attr;
        emscripten_fetch_attr_init(&attr);
        std::strcpy(attr.requestMethod, pending->request.method == "POST" ? "POST" : "GET");
        if (pending->request.method == "POST") {
            attr.requestData = pending->request.body.data();
            attr.requestDataSize = pending->request.body.size();
        }
        // name, value, ..., nullptr; the texts live in the pending request until the fetch ends.
        for (const auto& header : pending->request.headers) {
            pending->headerTexts.push_back(header.first.c_str());
            pending->headerTexts.push_back(header.second.c_str());
        }
        pending->headerTexts.push_back(nullptr);
        attr.requestHeaders = pending->headerTexts.data();
        attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
        // The browser has no separate connect timeout: the total one covers it.
        attr.timeoutMSecs =
            static_cast<unsigned long>(request.totalTimeoutMs > 0 ? request.totalTimeoutMs : 10000);
        attr.userData = pending;
        attr.onsuccess = &WebHttp::onDone;
        attr.onerror = &WebHttp::onDone;
        if (!emscripten_fetch(&attr, request.url.c_str()))
            finish(pending, false, 0, "", "the fetch did not start");
    }

private:
    struct Pending {
        HttpRequest request;
        Callback callback;
        std::vector<const char*> headerTexts;
    };

    static void onDone(emscripten_fetch_t* fetch) {
        auto* pending = static_cast<Pending*>(fetch->userData);
        const long status = fetch->status;
        // Status 0: the transfer itself failed (no network, refused by CORS, timed out).
        const bool transferred = status != 0;
        std::string body, error;
        if (!transferred) {
            error = fetch->statusText[0] ? fetch->statusText : "no answer";
        } else if (fetch->numBytes > pending->request.maxBodyBytes) {
            error = "the answer is larger than " + std::to_string(pending->request.maxBodyBytes) + " bytes";
        } else if (fetch->data) {
            body.assign(fetch->data, size_t(fetch->numBytes));
        }
        emscripten_fetch_close(fetch);
        finish(pending, transferred && error.empty(), status, std::move(body), error);
    }

    // Answers on the main thread in a later frame, as the interface promises.
    static void finish(Pending* pending, bool ok, long status, std::string body, const std::string& error) {
        std::shared_ptr<Pending> owned(pending);
        HttpResponse response;
        response.succeeded = ok;
        response.statusCode = ok ? status : 0;
        response.body = std::move(body);
        response.error = error;
        response.tag = pending->request.tag;
        if (!ok) ENG_LOGW("HttpClient: %s: %s", pending->request.tag.c_str(), error.c_str());
        Director::instance().performInMainThread([owned, response]() { owned->callback(response); });
    }
};

class WebBridge : public NativeBridge {
public:
    bool callStatic(const std::string& className, const std::string& methodName, const std::string& signature,
                    const std::string& argument, std::string& result) override {
        result.clear();
        if (className == "com.kelvane.Zigwalk.util.DeviceHelper" && methodName == "getExternalPath" &&
            signature == "()Ljava/lang/String;") {
            FileUtils::createDirectories(kPicturesDir);
            result = kPicturesDir;
            return true;
        }
        if (className == "com.kelvane.Zigwalk.util.ShareHelper" && methodName == "shareScoreImage" &&
            signature == "()V") {
            const std::string path = std::string(kPicturesDir) + kSharePicture;
            if (!zw_web_share_picture(path.c_str(), "Zigwalk"))
                ENG_LOGW("ShareHelper: no picture to share at %s", path.c_str());
            return true;
        }
        return false;
    }
};

// The phone the page runs on: its pointer, its vibration (the Vibration API) and its screen
// (the Wake Lock API, let go while the page is hidden and taken again when it is shown).
class WebDevice : public DeviceService {
public:
    WebDevice() : mTouch(zw_web_is_touch_screen() != 0) {}
    bool isTouchScreen() const override { return mTouch; }
    void vibrate(int milliseconds) override {
        if (milliseconds > 0) zw_web_vibrate(milliseconds);
    }
    void keepScreenOn(bool on) override {
        if (on == mScreenOn) return;
        mScreenOn = on;
        zw_web_keep_screen_on(on ? 1 : 0);
    }

private:
    bool mTouch;
    bool mScreenOn = false;
};

}  // namespace

void installWebServices() {
    Services& s = Services::instance();
    if (!s.http()) s.setHttp(std::make_unique<WebHttp>());
    if (!s.bridge()) s.setBridge(std::make_unique<WebBridge>());
    if (!s.hasUrlOpener())
        s.setUrlOpener([](const std::string& url) { return zw_web_open_url(url.c_str()) != 0; });
    if (!s.device()) s.setDevice(std::make_unique<WebDevice>());
    // No payment backend in the browser: the store stays closed, nothing is sold or given.
    if (!s.purchase()) s.setPurchase(std::make_unique<ClosedStore>());
    HeadlessServices::installMissing();
    // No video provider fills in the browser: both report every placement not ready.
    if (HeadlessZoneVideo* video = HeadlessServices::zoneVideo()) video->setFill(false);
    if (HeadlessCachedVideo* video = HeadlessServices::cachedVideo()) video->setFill(false);
}

}  // namespace eng
