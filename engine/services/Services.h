// The platform services the game talks to, installed by the platform before the application
// launches: the purchase service, the two video providers, game services, the rating prompt, the
// native bridge, the HTTP client, the URL opener and the device (touch, vibration, screen on). Each slot may
// be empty (an unsupported service): callers check for nullptr and log.
//
// The headless platform fills every empty slot with its scriptable backends
// (platform/headless/HeadlessServices.h); the desktop platform with the real local ones. A test
// installs its own before launching to override one.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/services/DeviceService.h"
#include "engine/services/GameServices.h"
#include "engine/services/HttpClient.h"
#include "engine/services/NativeBridge.h"
#include "engine/services/PurchaseService.h"
#include "engine/services/RatingPromptService.h"
#include "engine/services/VideoAdService.h"

namespace eng {

// Opens a URL in the user's browser or store app. Returns false (with a log line) when no opener
// is installed or the URL is not http/https: nothing else is ever handed to the platform.
using UrlOpener = std::function<bool(const std::string& url)>;

class Services {
public:
    static Services& instance();
    // Drops every installed service (tests, process exit).
    static void reset();

    PurchaseService* purchase() const { return mPurchase.get(); }
    ZoneVideoService* zoneVideo() const { return mZoneVideo.get(); }
    CachedVideoService* cachedVideo() const { return mCachedVideo.get(); }
    GameServices* gameServices() const { return mGameServices.get(); }
    RatingPromptService* ratingPrompt() const { return mRatingPrompt.get(); }
    NativeBridge* bridge() const { return mBridge.get(); }
    HttpClient* http() const { return mHttp.get(); }
    DeviceService* device() const { return mDevice.get(); }
    bool hasUrlOpener() const { return static_cast<bool>(mUrlOpener); }

    void setPurchase(std::unique_ptr<PurchaseService> s) { mPurchase = std::move(s); }
    void setZoneVideo(std::unique_ptr<ZoneVideoService> s) { mZoneVideo = std::move(s); }
    void setCachedVideo(std::unique_ptr<CachedVideoService> s) { mCachedVideo = std::move(s); }
    void setGameServices(std::unique_ptr<GameServices> s) { mGameServices = std::move(s); }
    void setRatingPrompt(std::unique_ptr<RatingPromptService> s) { mRatingPrompt = std::move(s); }
    void setBridge(std::unique_ptr<NativeBridge> s) { mBridge = std::move(s); }
    void setHttp(std::unique_ptr<HttpClient> s) { mHttp = std::move(s); }
    void setDevice(std::unique_ptr<DeviceService> s) { mDevice = std::move(s); }
    void setUrlOpener(UrlOpener opener) { mUrlOpener = std::move(opener); }

    // Checks the URL (http/https only) and hands it to the installed opener.
    bool openURL(const std::string& url);

private:
    Services() = default;
    std::unique_ptr<PurchaseService> mPurchase;
    std::unique_ptr<ZoneVideoService> mZoneVideo;
    std::unique_ptr<CachedVideoService> mCachedVideo;
    std::unique_ptr<GameServices> mGameServices;
    std::unique_ptr<RatingPromptService> mRatingPrompt;
    std::unique_ptr<NativeBridge> mBridge;
    std::unique_ptr<HttpClient> mHttp;
    std::unique_ptr<DeviceService> mDevice;
    UrlOpener mUrlOpener;
};

}  // namespace eng
