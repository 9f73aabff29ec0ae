#include "platform/desktop/DesktopBackends.h"

#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/core/UrlOpener.h"
#include "engine/nodes/Label.h"
#include "platform/desktop/MixerAudio.h"
#include "platform/headless/TtfTextRasterizer.h"

#include <SDL.h>

namespace eng {

void installDesktopBackends() {
    installTtfTextRasterizer();
    if (auto mixer = createMixerAudio())
        AudioEngine::instance().setBackend(std::move(mixer));
    else
        ENG_LOGW("desktop: no audio device; sounds are recorded, not played");
    // Web pages open in the desktop's browser (SDL starts it without a shell).
    UrlOpener::setHandler([](const std::string& url) {
        if (SDL_OpenURL(url.c_str()) == 0) return true;
        ENG_LOGW("desktop: cannot open %s: %s", url.c_str(), SDL_GetError());
        return false;
    });
}

void uninstallDesktopBackends() {
    UrlOpener::setHandler(nullptr);
    Label::purgeCache();
    AudioEngine::instance().setBackend(nullptr);
    uninstallTtfTextRasterizer();
}

}  // namespace eng
