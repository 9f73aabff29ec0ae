/*
 * Turns sprite sheets into named frames and hands them out by name. A sheet goes from file to
 * PlistValue, its texture is found or loaded through TextureCache, and
 * addSpriteFramesWithDictionary() checks and registers each entry. The cache and each frame hold
 * references, so a registered frame keeps its texture alive. Lookups try the registered names
 * first and may then load a single picture, which is registered as a frame too.
 */
#include "engine/render/SpriteFrame.h"

#include <cmath>
#include <vector>

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Plist.h"

namespace eng {

SpriteFrame* SpriteFrame::create(Texture* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                 const Size& originalSize) {
    if (!texture) return nullptr;
    auto* f = new SpriteFrame();
    f->mTexture = texture;
    f->mRect = rect;
    f->mRotated = rotated;
    f->mOffset = offset;
    // Both sides must be positive for the given size to count. With 0x0, or 64x0, the frame is
    // treated as untrimmed and takes the size of rect.
    f->mOriginalSize = originalSize.width > 0.f && originalSize.height > 0.f ? originalSize : rect.size;
    f->autorelease();
    return f;
}

SpriteFrameCache& SpriteFrameCache::instance() {
    static SpriteFrameCache cache;
    return cache;
}

namespace {

// Keeps the final slash so that a file name can be appended directly: "ui/sheet.plist" gives
// "ui/", and "sheet.plist" gives an empty string.
std::string directoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Fails when the key is absent, the text is malformed or the number of values is not count. Use
// out only after a true result.
bool readVec(const PlistValue& dict, const char* key, size_t count, std::vector<float>& out) {
    const PlistValue* v = dict.find(key);
    if (!v) return false;
    return parseFloatList(v->asString(), out) && out.size() == count;
}

}  // namespace

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    std::string full = FileUtils::instance().fullPathForFilename(plist);
    if (full.empty()) {
        ENG_LOGE("SpriteFrameCache: sheet not found: %s", plist.c_str());
        return false;
    }
    PlistValue root;
    if (!loadPlistFile(full, root)) return false;
    std::string textureName;
    if (const PlistValue* meta = root.find("metadata")) {
        textureName = meta->getString("textureFileName");
        if (textureName.empty()) textureName = meta->getString("realTextureFileName");
    }
    Texture* tex = nullptr;
    if (!textureName.empty()) {
        // Packers write the picture's name relative to the sheet.
        std::string beside = directoryOf(full) + textureName;
        // When no picture lies beside the sheet, the bare name goes to addImage(), which looks it
        // up through the search paths.
        tex = FileUtils::instance().isFileExist(beside) ? TextureCache::instance().addImage(beside)
                                                        : TextureCache::instance().addImage(textureName);
    } else {
        std::string png = full;
        size_t dot = png.rfind('.');
        // Without a texture name in the metadata, "ui/sheet.plist" leads to "ui/sheet.png".
        if (dot != std::string::npos) png = png.substr(0, dot);
        tex = TextureCache::instance().addImage(png + ".png");
    }
    if (!tex) {
        ENG_LOGE("SpriteFrameCache: no texture for sheet %s", plist.c_str());
        return false;
    }
    if (!addSpriteFramesWithDictionary(root, tex)) return false;
    // The key is the name as the caller wrote it, not the full path, so
    // isSpriteFramesWithFileLoaded() must be asked with the same spelling.
    mLoadedFiles[plist] = true;
    return true;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture* texture) {
    PlistValue root;
    // The texture is tested first, so a null one fails before the file is read.
    if (!texture || !loadPlistFile(plist, root)) return false;
    if (!addSpriteFramesWithDictionary(root, texture)) return false;
    mLoadedFiles[plist] = true;
    return true;
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    return mLoadedFiles.count(plist) != 0;
}

bool SpriteFrameCache::addSpriteFramesWithDictionary(const PlistValue& root, Texture* texture) {
    const PlistValue* frames = root.find("frames");
    if (!frames || !frames->isDict() || !texture) {
        ENG_LOGE("SpriteFrameCache: sheet has no frames dictionary");
        return false;
    }
    int format = 0;
    if (const PlistValue* meta = root.find("metadata")) format = meta->getInt("format", 0);
    // Checked before the loop, so an unsupported sheet registers no frames at all. A sheet without
    // metadata counts as format 0.
    if (format < 0 || format > 3) {
        ENG_LOGE("SpriteFrameCache: unsupported sheet format %d", format);
        return false;
    }
    const float texW = float(texture->getPixelsWide()), texH = float(texture->getPixelsHigh());
    int added = 0, skipped = 0;
    for (const auto& entry : frames->dict()) {
        const PlistValue& f = entry.second;
        if (!f.isDict()) {
            ++skipped;
            continue;
        }
        Rect rect;
        bool rotated = false;
        Vec2 offset;
        Size original;
        std::vector<float> v;
        // Format 0 stores each number under its own key and has no rotation. The later formats
        // pack them into strings such as "{{2,2},{30,50}}", which give four floats.
        if (format == 0) {
            rect = Rect(float(f.getDouble("x")), float(f.getDouble("y")), float(f.getDouble("width")),
                        float(f.getDouble("height")));
            offset = Vec2(float(f.getDouble("offsetX")), float(f.getDouble("offsetY")));
            original = Size(float(f.getDouble("originalWidth")), float(f.getDouble("originalHeight")));
        } else {
            const bool f3 = format == 3;
            if (!readVec(f, f3 ? "textureRect" : "frame", 4, v)) {
                ++skipped;
                continue;
            }
            rect = Rect(v[0], v[1], v[2], v[3]);
            // Offset and source size are optional: if one is missing or malformed, its default
            // stays and the frame is still accepted. Only the rectangle is required.
            if (readVec(f, f3 ? "spriteOffset" : "offset", 2, v)) offset = Vec2(v[0], v[1]);
            if (readVec(f, f3 ? "spriteSourceSize" : "sourceSize", 2, v)) original = Size(v[0], v[1]);
            if (format >= 2) rotated = f.getBool(f3 ? "textureRotated" : "rotated");
        }
        // The sheet rectangle of a rotated frame is the picture's size turned.
        float sheetW = rotated ? rect.size.height : rect.size.width;
        float sheetH = rotated ? rect.size.width : rect.size.height;
        // A rotated 30x50 picture at (100,0) covers 50x30 in the sheet, so 150 is compared with
        // the texture width. The extra half pixel tolerates small rounding differences in the
        // sheet's numbers.
        if (rect.size.width <= 0.f || rect.size.height <= 0.f || rect.origin.x < 0.f || rect.origin.y < 0.f ||
            rect.origin.x + sheetW > texW + 0.5f || rect.origin.y + sheetH > texH + 0.5f) {
            ENG_LOGW("SpriteFrameCache: frame %s lies outside its texture; skipped", entry.first.c_str());
            ++skipped;
            continue;
        }
        // A negative original size is read by its magnitude. Left as -64, the width would make
        // create() discard the whole original size and use that of rect.
        original.width = std::fabs(original.width);
        original.height = std::fabs(original.height);
        addSpriteFrame(SpriteFrame::create(texture, rect, rotated, offset, original), entry.first);
        ++added;
    }
    if (skipped) ENG_LOGW("SpriteFrameCache: %d frames skipped", skipped);
    // A partly usable sheet succeeds: 7 frames added and 3 skipped give true. An empty frames
    // dictionary is also true, while a sheet whose entries were all skipped is false.
    return added > 0 || skipped == 0;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    // Replacing a name releases only the cache's reference; whoever still holds the old frame
    // keeps it unchanged.
    if (frame) mFrames[name] = frame;
}

SpriteFrame* SpriteFrameCache::findSpriteFrame(const std::string& name) const {
    auto it = mFrames.find(name);
    return it == mFrames.end() ? nullptr : it->second.get();
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) {
    if (SpriteFrame* f = findSpriteFrame(name)) return f;
    if (name.empty() || !FileUtils::instance().isFileExist(name)) {
        ENG_LOGE("SpriteFrameCache: no frame named %s", name.c_str());
        return nullptr;
    }
    Texture* tex = TextureCache::instance().addImage(name);
    if (!tex) return nullptr;
    // No original size is passed, so create() uses the full picture size.
    SpriteFrame* f = SpriteFrame::create(tex, Rect(Vec2::ZERO, tex->getContentSize()));
    // Registered under the requested name, so the next call finds it without touching the file
    // system.
    addSpriteFrame(f, name);
    return f;
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    // The sheet's loaded mark stays, since mLoadedFiles does not record which frames came from
    // which file.
    mFrames.erase(name);
}

void SpriteFrameCache::removeSpriteFrames() {
    mFrames.clear();
    // Cleared together with the frames, so that no sheet is reported as loaded while its frames
    // are gone.
    mLoadedFiles.clear();
}

}  // namespace eng
