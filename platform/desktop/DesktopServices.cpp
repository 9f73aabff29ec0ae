#include "platform/desktop/DesktopServices.h"

#include <SDL.h>

#include "engine/core/Log.h"
#include "engine/services/Services.h"
#include "platform/desktop/CurlHttpClient.h"
#include "platform/desktop/DesktopBridge.h"
#include "platform/desktop/DesktopRatingPrompt.h"
#include "platform/desktop/DesktopVideos.h"
#include "platform/desktop/LocalLeaderboard.h"
#include "platform/desktop/LocalTestStore.h"
#include "platform/desktop/OnlineLeaderboard.h"
#include "platform/headless/HeadlessServices.h"

namespace eng {

void installDesktopServices(const std::string& serverURL) {
    Services& s = Services::instance();
    if (!s.purchase()) s.setPurchase(std::make_unique<LocalTestStore>());
    const DesktopVideoSettings videos = DesktopVideoSettings::load();
    if (!s.cachedVideo()) s.setCachedVideo(std::make_unique<DesktopCachedVideo>(videos));
    if (!s.zoneVideo()) s.setZoneVideo(std::make_unique<DesktopZoneVideo>(videos));
    // With a server the boards are online (the local one stays for when it cannot be reached).
    if (!s.gameServices()) {
        if (serverURL.empty())
            s.setGameServices(std::make_unique<LocalLeaderboard>());
        else
            s.setGameServices(
                std::make_unique<OnlineLeaderboard>(serverURL, std::make_unique<LocalLeaderboard>()));
    }
    if (!s.ratingPrompt()) s.setRatingPrompt(std::make_unique<DesktopRatingPrompt>());
    if (!s.bridge()) s.setBridge(std::make_unique<DesktopBridge>());
    if (!s.http()) s.setHttp(std::make_unique<CurlHttpClient>());
    // Web pages open in the desktop's browser (SDL starts xdg-open without a shell); Services
    // has already checked that the address is http(s).
    if (!s.hasUrlOpener()) {
        s.setUrlOpener([](const std::string& url) {
            if (SDL_OpenURL(url.c_str()) == 0) return true;
            ENG_LOGW("desktop: cannot open %s: %s", url.c_str(), SDL_GetError());
            return false;
        });
    }
    // Anything the desktop has no backend of its own for.
    HeadlessServices::installMissing();
}

void uninstallDesktopServices() {
    Services::reset();
}

}  // namespace eng
