#include "platform/desktop/DesktopServices.h"

#include <SDL.h>

#include "engine/core/Log.h"
#include "engine/services/Services.h"
#include "platform/headless/HeadlessServices.h"

namespace eng {

void installDesktopServices() {
    // Web pages open in the desktop's browser (SDL starts xdg-open without a shell); Services
    // has already checked that the address is http(s).
    Services::instance().setUrlOpener([](const std::string& url) {
        if (SDL_OpenURL(url.c_str()) == 0) return true;
        ENG_LOGW("desktop: cannot open %s: %s", url.c_str(), SDL_GetError());
        return false;
    });
    HeadlessServices::installMissing();
}

void uninstallDesktopServices() {
    Services::reset();
}

}  // namespace eng
