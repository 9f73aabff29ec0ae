/*
 * Measures encoded pictures for the texture cache without creating a texture. The PNG header is
 * tried first, and only when that fails is the picture decoded through sdlImage() to read its
 * size.
 */
#include "platform/headless/HeadlessTextures.h"

#include <SDL.h>

#include <memory>

#include "engine/core/Log.h"
#include "engine/render/Texture.h"
#include "platform/headless/SdlImageLibrary.h"

namespace eng {

namespace {

class HeadlessTextureBackend : public SizeOnlyTextureBackend {
public:
    bool createFromEncoded(const std::vector<uint8_t>& bytes, const std::string& nameForLog, int& width,
                           int& height, uint32_t& handle) override {
        handle = 0;
        if (readPngSize(bytes.data(), bytes.size(), width, height)) return true;
        // Other formats: decode to a surface only (no video subsystem or GL needed).
        const SdlImageLibrary& image = sdlImage();
        if (!image.error.empty()) {
            ENG_LOGE("Texture: cannot decode %s: %s", nameForLog.c_str(), image.error.c_str());
            return false;
        }
        // The stream reads bytes in place without copying them, and the 1 makes loadRW close it
        // even when decoding fails. Only the surface is left to free, once its size is read.
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
        SDL_Surface* s = rw ? image.loadRW(rw, 1) : nullptr;
        if (!s) {
            ENG_LOGE("Texture: cannot decode %s: %s", nameForLog.c_str(), SDL_GetError());
            return false;
        }
        width = s->w;
        height = s->h;
        SDL_FreeSurface(s);
        return true;
    }
};

}  // namespace

void installHeadlessTextures() {
    TextureCache::instance().setBackend(std::make_unique<HeadlessTextureBackend>());
}

}  // namespace eng
