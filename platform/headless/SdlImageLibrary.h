// SDL2_image, opened when the first picture is decoded or encoded instead of linked: it brings the
// TIFF, WebP and JPEG libraries (and theirs) that runs which never decode a picture (headless
// games, tool modes, --help) would load at launch.
#pragma once

#include <SDL.h>

#include <string>

namespace eng {

struct SdlImageLibrary {
    SDL_Surface* (*loadRW)(SDL_RWops* source, int freeSource) = nullptr;  // IMG_Load_RW
    int (*savePngRW)(SDL_Surface* surface, SDL_RWops* destination,
                     int freeDestination) = nullptr;  // IMG_SavePNG_RW
    std::string error;  // why the library or a function is missing ("" when both are there)
};

// Opened and looked up once, on first use (thread-safe).
const SdlImageLibrary& sdlImage();

}  // namespace eng
