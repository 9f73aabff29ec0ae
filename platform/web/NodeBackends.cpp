// The headless platform's picture and text backends for the node build of the wasm module
// (zigwalk-node.js): the same functions platform/headless declares, which SDL2_image and SDL2_ttf
// implement natively, here over stb (the web build's own decoders and rasteriser). The node build
// links this file in place of platform/headless/HeadlessTextures.cpp and TtfTextRasterizer.cpp, so
// HeadlessPlatform runs unchanged: null renderer, recorded sound, scripted services.
#include <stb/stb_image.h>

#include <climits>
#include <memory>

#include "engine/core/Log.h"
#include "engine/render/TextRasterizer.h"
#include "engine/render/Texture.h"
#include "platform/headless/HeadlessTextures.h"
#include "platform/headless/TtfTextRasterizer.h"
#include "platform/web/StbTextRasterizer.h"

namespace eng {

namespace {

// Pictures are measured, never uploaded: a PNG from its header, anything else stb reads (JPEG)
// from its own header, without decoding the pixels.
class NodeTextureBackend : public SizeOnlyTextureBackend {
public:
    bool createFromEncoded(const std::vector<uint8_t>& bytes, const std::string& nameForLog, int& width,
                           int& height, uint32_t& handle) override {
        handle = 0;
        if (readPngSize(bytes.data(), bytes.size(), width, height)) return true;
        int channels = 0;
        if (bytes.empty() || bytes.size() > size_t(INT_MAX) ||
            !stbi_info_from_memory(bytes.data(), int(bytes.size()), &width, &height, &channels)) {
            ENG_LOGE("Texture: cannot decode %s: %s", nameForLog.c_str(),
                     bytes.empty() ? "empty file" : stbi_failure_reason());
            return false;
        }
        return true;
    }
};

}  // namespace

void installHeadlessTextures() {
    TextureCache::instance().setBackend(std::make_unique<NodeTextureBackend>());
}

// Text is measured and rasterised by stb_truetype, as in the browser.
bool installTtfTextRasterizer() {
    installStbTextRasterizer();
    return true;
}

void uninstallTtfTextRasterizer() {
    TextRasterizer::setInstance(nullptr);
}

}  // namespace eng
