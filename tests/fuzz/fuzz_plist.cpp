// libFuzzer target: the XML property-list reader and the readers built on it (sprite sheets,
// particle files) on arbitrary text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/Ref.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/render/Plist.h"
#include "engine/render/SpriteFrame.h"

namespace {
// The texture is made on the first call and kept for the whole process, so the inputs share one
// 256 by 256 sheet.
eng::Texture* sheetTexture() {
    static eng::Texture* t = new eng::Texture(256, 256, 0);
    return t;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    eng::PlistValue root;
    std::string err;
    // Text that is refused ends the run here, so the readers below start from a parsed root.
    if (!eng::parsePlist(text, root, err)) return 0;
    eng::SpriteFrameCache::instance().addSpriteFramesWithDictionary(root, sheetTexture());
    // The frame cache is shared between inputs, so it is emptied before the next one.
    eng::SpriteFrameCache::instance().removeSpriteFrames();
    if (eng::ParticleSystem* ps = eng::ParticleSystem::createWithDictionary(root, "fuzz", "")) {
        // Thirty steps of 1/30 s make up one second of particle time.
        for (int i = 0; i < 30; ++i) ps->update(1.f / 30.f);
    }
    std::vector<float> floats;
    eng::parseFloatList(root.getString("frame"), floats);
    eng::AutoreleasePool::instance().clear();
    return 0;
}
