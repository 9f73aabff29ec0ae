// Textures and the cache that loads them by asset name.
//
// A Texture is a picture the backend can draw: its size in pixels (one pixel is one design point)
// and the backend's handle. Pixels are kept with premultiplied alpha on every backend, so blending
// is One / OneMinusSrcAlpha and scaled or filtered edges never show dark fringes.
//
// Loading goes through a pluggable TextureBackend: the desktop backend decodes with SDL2_image and
// uploads to GL; the headless one (platform/headless/HeadlessTextures) only learns sizes. Without
// any backend installed the cache still reads PNG sizes from the file header, so game code gets
// correct content sizes in every configuration.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace eng {

class TextureBackend;

class Texture : public Ref {
public:
    int getPixelsWide() const { return mWidth; }
    int getPixelsHigh() const { return mHeight; }
    Size getContentSize() const { return {float(mWidth), float(mHeight)}; }
    // The backend's object (a GL texture name); 0 when the backend draws nothing.
    uint32_t getHandle() const { return mHandle; }
    bool hasPremultipliedAlpha() const { return true; }
    // The full path it was loaded from ("" for generated textures).
    const std::string& getPath() const { return mPath; }
    // Render-target textures store their rows bottom-up; sprites flip their texture coordinates.
    bool isFlippedVertically() const { return mFlippedVertically; }
    // Every pixel fully opaque, as far as the backend knows (false where it does not decode).
    bool isOpaque() const;

    // A texture from RGBA bytes (straight alpha, top row first), e.g. rasterised text.
    static Texture* createWithPixels(const uint8_t* rgba, int width, int height);
    // Replaces the pixels (and size) of this texture; cheaper than a new one for changing text.
    bool updatePixels(const uint8_t* rgba, int width, int height);

    // For backends.
    Texture(int width, int height, uint32_t handle) : mWidth(width), mHeight(height), mHandle(handle) {}
    void setBackendData(int width, int height, uint32_t handle) {
        mWidth = width;
        mHeight = height;
        mHandle = handle;
    }
    void setPath(const std::string& path) { mPath = path; }
    void setFlippedVertically(bool on) { mFlippedVertically = on; }

protected:
    ~Texture() override;

private:
    int mWidth = 0;
    int mHeight = 0;
    uint32_t mHandle = 0;
    std::string mPath;
    bool mFlippedVertically = false;
};

// What a platform provides to turn pictures into textures.
class TextureBackend {
public:
    virtual ~TextureBackend() = default;
    // An encoded picture (PNG, JPEG ...) already read into memory; nameForLog is for messages.
    // Returns false (after logging) when it cannot be decoded.
    virtual bool createFromEncoded(const std::vector<uint8_t>& bytes, const std::string& nameForLog,
                                   int& width, int& height, uint32_t& handle) = 0;
    // Straight-alpha RGBA, top row first.
    virtual bool createFromPixels(const uint8_t* rgba, int width, int height, uint32_t& handle) = 0;
    // Replaces the content of an existing handle (which may change size).
    virtual bool updatePixels(uint32_t handle, const uint8_t* rgba, int width, int height) { return true; }
    virtual void destroy(uint32_t handle) {}
    // Whether every pixel of the handle's texture is fully opaque; false when unknown.
    virtual bool isOpaque(uint32_t handle) const { return false; }
    // Writes straight-alpha RGBA (top row first) as a PNG file.
    virtual bool savePng(const std::string& path, const uint8_t* rgba, int width, int height) {
        return false;
    }
};

// Size of a PNG from its header (signature + IHDR); false when it is not a PNG.
bool readPngSize(const uint8_t* data, size_t size, int& width, int& height);

// Backend used until a platform installs one: reads PNG sizes and draws nothing.
class SizeOnlyTextureBackend : public TextureBackend {
public:
    bool createFromEncoded(const std::vector<uint8_t>& bytes, const std::string& nameForLog, int& width,
                           int& height, uint32_t& handle) override;
    bool createFromPixels(const uint8_t* rgba, int width, int height, uint32_t& handle) override;
};

class TextureCache {
public:
    static TextureCache& instance();

    // The backend textures are created with (the cache owns it). nullptr restores the size-only one.
    // Textures already cached are dropped from the cache (their owners keep them), and so are
    // the sprite frames registered with SpriteFrameCache.
    void setBackend(std::unique_ptr<TextureBackend> backend);
    TextureBackend& getBackend() { return *mBackend; }

    // By asset name (through FileUtils' search paths) or absolute path; nullptr with a log line
    // when the file is missing or cannot be decoded. The same file gives the same texture. A file
    // that failed to decode is not decoded again (nor logged again) until it changes (size or
    // modification time) or the search paths do.
    Texture* addImage(const std::string& name);
    // A texture decoded from bytes, cached under key (embedded particle pictures).
    Texture* addImageData(const std::vector<uint8_t>& bytes, const std::string& key);
    Texture* getTextureForKey(const std::string& nameOrKey) const;
    void removeTexture(Texture* texture);
    void removeAllTextures();
    size_t size() const { return mTextures.size(); }

private:
    TextureCache();
    std::unique_ptr<TextureBackend> mBackend;
    std::unordered_map<std::string, RefPtr<Texture>> mTextures;  // by full path or key

    // A file that did not decode, as it was then.
    struct Failure {
        long long size = 0;
        long long modifiedNs = 0;
        unsigned generation = 0;  // FileUtils::getResolutionGeneration() at the time
    };
    std::unordered_map<std::string, Failure> mFailures;  // by full path
    struct Resolved {
        std::string full;
        unsigned generation = 0;  // FileUtils' resolution generation it was found under
    };
    std::unordered_map<std::string, Resolved> mResolvedNames;  // addImage's names, by name
};

}  // namespace eng
