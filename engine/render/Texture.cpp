/*
 * Loads pictures into textures through an exchangeable backend and shares them through a cache.
 * addImage() tries the cheap answers first: the name as a key, a remembered path, the full path,
 * then a remembered failure; only after these does it read and decode the file. The cache holds a
 * reference to each texture it loads, and a texture's destructor returns its handle to the current
 * backend. The default backend learns only a PNG's size and gives handle 0, meaning there is
 * nothing to free.
 */
#include "engine/render/Texture.h"

#include <sys/stat.h>

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/render/SpriteFrame.h"

namespace eng {
namespace {

// The size and modification time of a file, to tell whether it changed; false when it is gone.
bool fileStamp(const std::string& path, long long& size, long long& modifiedNs) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    size = static_cast<long long>(st.st_size);
    // Seconds and nanoseconds are joined in one number, so two writes within the same second can
    // still be told apart: 2 s and 5 ns give 2000000005.
    modifiedNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return true;
}

}  // namespace

Texture::~Texture() {
    if (mHandle) TextureCache::instance().getBackend().destroy(mHandle);
}

Texture* Texture::createWithPixels(const uint8_t* rgba, int width, int height) {
    if (!rgba || width <= 0 || height <= 0) {
        ENG_LOGE("Texture::createWithPixels: bad size %dx%d", width, height);
        return nullptr;
    }
    uint32_t handle = 0;
    if (!TextureCache::instance().getBackend().createFromPixels(rgba, width, height, handle)) return nullptr;
    auto* t = new Texture(width, height, handle);
    t->autorelease();
    return t;
}

bool Texture::isOpaque() const {
    // Handle 0 answers false, so a texture without backend pixels is never reported as opaque.
    return mHandle && TextureCache::instance().getBackend().isOpaque(mHandle);
}

bool Texture::updatePixels(const uint8_t* rgba, int width, int height) {
    if (!rgba || width <= 0 || height <= 0) return false;
    auto& backend = TextureCache::instance().getBackend();
    // A texture with handle 0 has no backend object to update, so one is requested from the new
    // pixels and stored in mHandle.
    if (mHandle) {
        if (!backend.updatePixels(mHandle, rgba, width, height)) return false;
    } else if (!backend.createFromPixels(rgba, width, height, mHandle)) {
        return false;
    }
    // The size changes only after the backend succeeded; a failed update leaves the old size in
    // place.
    mWidth = width;
    mHeight = height;
    return true;
}

bool readPngSize(const uint8_t* d, size_t n, int& width, int& height) {
    static const uint8_t kSig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // 24 bytes reach just past the height: 8 of signature, 4 of chunk length, 4 of chunk type,
    // then width and height of 4 each. Nothing after them is examined, so damaged picture data
    // goes unnoticed here.
    if (!d || n < 24) return false;
    for (int i = 0; i < 8; ++i)
        if (d[i] != kSig[i]) return false;
    if (d[12] != 'I' || d[13] != 'H' || d[14] != 'D' || d[15] != 'R') return false;
    // PNG stores numbers with the high byte first: 00 00 01 00 is 256.
    auto be32 = [&](size_t o) {
        return (uint32_t(d[o]) << 24) | (uint32_t(d[o + 1]) << 16) | (uint32_t(d[o + 2]) << 8) |
               uint32_t(d[o + 3]);
    };
    uint32_t w = be32(16), h = be32(20);
    // The upper limit keeps both values within int for the casts below.
    if (w == 0 || h == 0 || w > 0x7fffffff || h > 0x7fffffff) return false;
    width = int(w);
    height = int(h);
    return true;
}

bool SizeOnlyTextureBackend::createFromEncoded(const std::vector<uint8_t>& bytes,
                                               const std::string& nameForLog, int& width, int& height,
                                               uint32_t& handle) {
    handle = 0;
    if (readPngSize(bytes.data(), bytes.size(), width, height)) return true;
    ENG_LOGE("Texture: not a PNG picture: %s", nameForLog.c_str());
    return false;
}

bool SizeOnlyTextureBackend::createFromPixels(const uint8_t*, int, int, uint32_t& handle) {
    handle = 0;
    return true;
}

TextureCache& TextureCache::instance() {
    static TextureCache cache;
    return cache;
}

TextureCache::TextureCache() : mBackend(std::make_unique<SizeOnlyTextureBackend>()) {}

void TextureCache::setBackend(std::unique_ptr<TextureBackend> backend) {
    // The textures go while the old backend is still installed, because their destructors pass
    // their handles to getBackend().
    mTextures.clear();
    mFailures.clear();  // another backend may read what this one could not
    // Frames point at textures of the old backend; they are read again on next use.
    SpriteFrameCache::instance().removeSpriteFrames();
    mBackend = backend ? std::move(backend) : std::make_unique<SizeOnlyTextureBackend>();
}

Texture* TextureCache::addImage(const std::string& name) {
    if (name.empty()) return nullptr;
    // Matches full paths and the keys given to addImageData().
    auto byName = mTextures.find(name);
    if (byName != mTextures.end()) return byName->second.get();
    // A name met before under the same search paths, its texture still loaded: no path lookup
    // (sprites are created with every stretch and every line drawn, and a lookup allocates).
    const unsigned generation = FileUtils::instance().getResolutionGeneration();
    auto known = mResolvedNames.find(name);
    if (known != mResolvedNames.end() && known->second.generation == generation) {
        // A remembered name can outlive its texture, since removing textures leaves mResolvedNames
        // alone; hence the check that the path is still loaded.
        auto it = mTextures.find(known->second.full);
        if (it != mTextures.end()) return it->second.get();
    }
    std::string full = FileUtils::instance().fullPathForFilename(name);
    if (full.empty()) {
        ENG_LOGE("TextureCache::addImage: file not found: %s", name.c_str());
        return nullptr;
    }
    // Different names can resolve to the same file. They share one texture, and the new name is
    // remembered for the shortcut above.
    auto it = mTextures.find(full);
    if (it != mTextures.end()) {
        mResolvedNames[name] = {full, generation};
        return it->second.get();
    }
    // A picture that would not decode is not decoded again on every use (a header that claims a
    // huge size costs a huge allocation each time) until the file or the search paths change.
    Failure now;
    now.generation = FileUtils::instance().getResolutionGeneration();
    // Taken before the file is read: if the file is replaced in between, the recorded stamp is the
    // older one, and the next call tries again.
    const bool stamped = fileStamp(full, now.size, now.modifiedNs);
    auto failed = mFailures.find(full);
    if (failed != mFailures.end()) {
        const Failure& then = failed->second;
        if (stamped && then.size == now.size && then.modifiedNs == now.modifiedNs &&
            then.generation == now.generation)
            return nullptr;
        mFailures.erase(failed);
    }
    std::vector<uint8_t> bytes = FileUtils::instance().getDataFromFile(full);
    // An empty read is not recorded as a failure, so the next call reads the file again.
    if (bytes.empty()) {
        ENG_LOGE("TextureCache::addImage: cannot read %s", full.c_str());
        return nullptr;
    }
    int w = 0, h = 0;
    uint32_t handle = 0;
    if (!mBackend->createFromEncoded(bytes, full, w, h, handle)) {
        // Without a stamp a later change could not be noticed, so such a failure is not
        // remembered.
        if (stamped) mFailures[full] = now;
        return nullptr;
    }
    RefPtr<Texture> tex(new Texture(w, h, handle));
    tex->release();  // the RefPtr holds the only reference
    tex->setPath(full);
    mTextures[full] = tex;
    mResolvedNames[name] = {full, generation};
    return tex.get();
}

// A key already present wins and the bytes are not looked at; to replace a picture, remove its
// texture first. Failures are not remembered here.
Texture* TextureCache::addImageData(const std::vector<uint8_t>& bytes, const std::string& key) {
    auto it = mTextures.find(key);
    if (it != mTextures.end()) return it->second.get();
    int w = 0, h = 0;
    uint32_t handle = 0;
    if (bytes.empty() || !mBackend->createFromEncoded(bytes, key, w, h, handle)) return nullptr;
    RefPtr<Texture> tex(new Texture(w, h, handle));
    tex->release();
    mTextures[key] = tex;
    return tex.get();
}

// Looks up the exact key without resolving it. Pictures from addImage() are stored under their
// full path, so a shorter name may find nothing.
Texture* TextureCache::getTextureForKey(const std::string& key) const {
    auto it = mTextures.find(key);
    if (it != mTextures.end()) return it->second.get();
    return nullptr;
}

// Searches by pointer, as the key is not known here. erase() returns the next position, because
// the erased iterator is no longer valid.
void TextureCache::removeTexture(Texture* texture) {
    for (auto it = mTextures.begin(); it != mTextures.end();) {
        if (it->second.get() == texture)
            it = mTextures.erase(it);
        else
            ++it;
    }
}

void TextureCache::removeAllTextures() {
    // Drops only the cache's references; a texture still held by a sprite frame lives on, but the
    // next addImage() loads the file anew.
    mTextures.clear();
    mFailures.clear();
}

}  // namespace eng
