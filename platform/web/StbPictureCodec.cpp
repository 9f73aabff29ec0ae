// Pictures in the web build: stb's decoders (Debian's libstb-dev, header-only) instead of
// SDL2_image. Also the home of stb_image's implementation, whose inflater the zlib interface in
// compat/ uses.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STB_IMAGE_WRITE_IMPLEMENTATION

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <climits>
#include <cstring>

#include "engine/core/Log.h"
#include "platform/desktop/PictureCodec.h"

namespace eng {

bool decodePicture(const std::vector<uint8_t>& bytes, const std::string& nameForLog, int& width, int& height,
                   std::vector<uint8_t>& rgba) {
    if (bytes.empty() || bytes.size() > size_t(INT_MAX)) {
        ENG_LOGE("Texture: cannot decode %s: %s", nameForLog.c_str(),
                 bytes.empty() ? "empty file" : "too large");
        return false;
    }
    int channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), int(bytes.size()), &width, &height, &channels, 4);
    if (!pixels) {
        ENG_LOGE("Texture: cannot decode %s: %s", nameForLog.c_str(), stbi_failure_reason());
        return false;
    }
    rgba.assign(pixels, pixels + size_t(width) * size_t(height) * 4);
    stbi_image_free(pixels);
    return true;
}

bool encodePng(const std::string& path, const uint8_t* rgba, int width, int height) {
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba, width * 4)) {
        ENG_LOGE("savePng: cannot write %s", path.c_str());
        return false;
    }
    return true;
}

}  // namespace eng
