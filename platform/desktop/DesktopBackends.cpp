/*
 * Puts the TTF text rasteriser and the mixer audio in place, and takes them away again once the
 * label cache is emptied.
 */
#include "platform/desktop/DesktopBackends.h"

#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/nodes/Label.h"
#include "platform/desktop/MixerAudio.h"
#include "platform/headless/TtfTextRasterizer.h"

namespace eng {

void installDesktopBackends() {
    installTtfTextRasterizer();
    // A null mixer leaves the audio engine's current backend as it is.
    if (auto mixer = createMixerAudio())
        AudioEngine::instance().setBackend(std::move(mixer));
    else
        ENG_LOGW("desktop: no audio device; sounds are recorded, not played");
}

void uninstallDesktopBackends() {
    Label::purgeCache();
    AudioEngine::instance().setBackend(nullptr);
    uninstallTtfTextRasterizer();
}

}  // namespace eng
