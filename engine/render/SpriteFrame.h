// Sprite frames (a rectangle of a texture, possibly rotated or trimmed in a packed sheet) and the
// cache that reads sprite sheets: XML property lists as common texture packers export them
// (formats 0 to 3: "frames" with frame/offset/rotated/sourceSize or textureRect/spriteOffset/
// textureRotated/spriteSourceSize, and "metadata" with textureFileName or realTextureFileName).
// A frame name no sheet registered falls back to the picture file of that name, so code can ask
// for "ui_caution.png" whether it is packed or not.
#pragma once

#include <string>
#include <unordered_map>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/Texture.h"

namespace eng {

class PlistValue;

class SpriteFrame : public Ref {
public:
    // rect: the frame's area in the texture in pixels (origin top-left), in the unrotated size of
    // the picture; rotated: stored turned 90 degrees clockwise in the sheet; offset: the trimmed
    // rectangle's centre relative to the original's centre (y up); originalSize: before trimming.
    static SpriteFrame* create(Texture* texture, const Rect& rect, bool rotated = false,
                               const Vec2& offset = Vec2::ZERO, const Size& originalSize = Size::ZERO);

    Texture* getTexture() const { return mTexture.get(); }
    const Rect& getRect() const { return mRect; }
    bool isRotated() const { return mRotated; }
    const Vec2& getOffset() const { return mOffset; }
    const Size& getOriginalSize() const { return mOriginalSize; }

private:
    RefPtr<Texture> mTexture;
    Rect mRect;
    bool mRotated = false;
    Vec2 mOffset;
    Size mOriginalSize;
};

class SpriteFrameCache {
public:
    static SpriteFrameCache& instance();

    // Registers every frame of a sheet. The texture is the sheet's metadata textureFileName,
    // resolved next to the plist first, else the plist's name with ".png". False (with a log
    // line) when the file or its texture cannot be read; already registered names are replaced.
    bool addSpriteFramesWithFile(const std::string& plist);
    // The same with an explicit texture.
    bool addSpriteFramesWithFile(const std::string& plist, Texture* texture);
    bool addSpriteFramesWithDictionary(const PlistValue& root, Texture* texture);
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;

    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // A registered frame, else the whole picture of the file of that name (registered on the way);
    // nullptr when neither exists.
    SpriteFrame* getSpriteFrameByName(const std::string& name);
    // Only frames registered from sheets or by hand; no file fallback.
    SpriteFrame* findSpriteFrame(const std::string& name) const;
    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFrames();

private:
    SpriteFrameCache() = default;
    std::unordered_map<std::string, RefPtr<SpriteFrame>> mFrames;
    std::unordered_map<std::string, bool> mLoadedFiles;
};

}  // namespace eng
