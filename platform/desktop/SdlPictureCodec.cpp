#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

#include "engine/core/Log.h"
#include "platform/desktop/PictureCodec.h"

namespace eng {

bool decodePicture(const std::vector<uint8_t>& bytes, const std::string& nameForLog, int& width, int& height,
                   std::vector<uint8_t>& tight) {
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    SDL_Surface* s = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!s) {
        ENG_LOGE("Texture: cannot decode %s: %s", nameForLog.c_str(), IMG_GetError());
        return false;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!rgba) {
        ENG_LOGE("Texture: cannot convert %s: %s", nameForLog.c_str(), SDL_GetError());
        return false;
    }
    width = rgba->w;
    height = rgba->h;
    // Rows may be padded; copy them tight.
    tight.resize(size_t(width) * size_t(height) * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < height; ++y)
        std::memcpy(tight.data() + size_t(y) * size_t(width) * 4,
                    static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * size_t(rgba->pitch),
                    size_t(width) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

bool encodePng(const std::string& path, const uint8_t* rgba, int width, int height) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba), width, height, 32,
                                                        width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        ENG_LOGE("savePng: %s", SDL_GetError());
        return false;
    }
    int rc = IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    if (rc != 0) {
        ENG_LOGE("savePng: cannot write %s: %s", path.c_str(), IMG_GetError());
        return false;
    }
    return true;
}

}  // namespace eng
