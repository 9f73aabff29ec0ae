// The desktop's text rasteriser and audio, installed when the window opens and removed before
// it closes. (Textures and programs come with the GL renderer.)
#pragma once

namespace eng {

// SDL2_ttf text and SDL2_mixer audio (the recording null audio when no device opens).
void installDesktopBackends();
void uninstallDesktopBackends();

}  // namespace eng
