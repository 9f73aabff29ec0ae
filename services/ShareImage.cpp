/*
 * Builds the score picture as a layer, renders it into a texture and writes that to a file. init()
 * loads the scene and looks up the dog sprite and the score text; setScore() should run before a
 * save so that the distance is in the render. saveImage() stores the texture in mRenderTexture,
 * and the deferred onSaveImageInAndroid() takes it out, writes it and reports through one of the
 * two callbacks. A missing sprite or text is logged and left out, not treated as an error.
 */
#include "services/ShareImage.h"

#include <cstdio>

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture.h"
#include "engine/scenefile/SceneLoader.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"
#include "progression/DogManager.h"
#include "services/DeviceHelper.h"

ShareImage* ShareImage::create() {
    return eng::createNode<ShareImage>();
}

bool ShareImage::init() {
    if (!eng::Layer::init()) return false;
    eng::Node* root = eng::SceneLoader::createNode(kSceneFile);
    if (!root) {
        ENG_LOGE("ShareImage: cannot load %s", kSceneFile);
        return false;
    }
    eng::SceneLoader::doLayout(root);
    // createRenderTexture() takes the texture's dimensions from this content size, so it has to
    // match the scene's root.
    setContentSize(root->getContentSize());
    // The space background sits under the scene file's own pictures.
    auto* background = eng::LayerColor::create(eng::Color4B(12, 14, 38, 255));
    background->setContentSize(root->getContentSize());
    addChild(background, -1);
    addChild(root);
    mCharacter = dynamic_cast<eng::Sprite*>(root->findDescendantByName("character"));
    mScoreText = dynamic_cast<eng::ui::Text*>(root->findDescendantByName("scoreText"));
    if (!mCharacter) ENG_LOGW("ShareImage: %s has no sprite named \"character\"", kSceneFile);
    if (!mScoreText) ENG_LOGW("ShareImage: %s has no text named \"scoreText\"", kSceneFile);
    setCharacter();
    return true;
}

void ShareImage::setCharacter() {
    if (!mCharacter) return;
    char name[64];
    // Dog 3, for example, gives "dog/dselect_dog3_unlock.png"; if that frame is not in the cache
    // the scene file's own picture stays.
    std::snprintf(name, sizeof name, "dog/dselect_dog%d_unlock.png",
                  DogManager::instance()->getSelectedDogID());
    if (eng::SpriteFrame* frame = eng::SpriteFrameCache::instance().getSpriteFrameByName(name)) {
        mCharacter->setSpriteFrame(frame);
    } else {
        ENG_LOGW("ShareImage: no picture %s", name);
    }
}

void ShareImage::setScore(int distance) {
    if (!mScoreText) return;
    char text[48];
    std::snprintf(text, sizeof text, "%d metres", distance);
    mScoreText->setString(text);
}

eng::RenderTexture* ShareImage::createRenderTexture() {
    const eng::Size& size = getContentSize();
    auto* texture = eng::RenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height));
    // Null is passed on as it is: saveImage() stores it, and the deferred step then reports the
    // failure.
    if (!texture || !texture->hasTarget()) return nullptr;
    texture->render(this, eng::Color4F(0.f, 0.f, 0.f, 0.f));
    return texture;
}

std::string ShareImage::getFilename() {
    std::string dir = DeviceHelper::getStoragePath();
    if (dir.empty()) {
        ENG_LOGE("ShareImage: no storage path");
        return "";
    }
    // A failure here is just logged; the path is still returned, and the write to it decides
    // between success and failure.
    if (!eng::FileUtils::createDirectories(dir)) ENG_LOGE("ShareImage: cannot create %s", dir.c_str());
    return dir + kFileName;
}

void ShareImage::saveToLocal() {
    saveImage(getFilename(), true);
}

void ShareImage::saveImage(const std::string& path, bool notify) {
    ENG_LOGD("ShareImage:saveImageInAndroid");
    setRenderTexture(createRenderTexture());
    // Deferred to the next frame; the lambda keeps the image alive until then.
    eng::RefPtr<ShareImage> self(this);
    eng::Director::instance().performInMainThread([self, path, notify] {
        ENG_LOGD("ShareImage:commandFunc try to save image in android");
        self->onSaveImageInAndroid(path, notify);
    });
}

void ShareImage::onSaveImageInAndroid(const std::string& path, bool notify) {
    if (!mRenderTexture) {
        ENG_LOGW("ShareImage.onSaveImageInAndroid: texture is nullptr");
        if (notify && mFailureCallback) mFailureCallback(path);
        return;
    }
    // The local reference keeps the texture alive through the callback while the member is already
    // cleared, so a callback sees getRenderTexture() as null and must take its own reference to
    // keep the texture longer.
    eng::RefPtr<eng::RenderTexture> texture = mRenderTexture;
    mRenderTexture = nullptr;
    // The file is written whole or not at all (a temporary file renamed into place).
    if (path.empty() || !texture->saveToFile(path, true)) {
        ENG_LOGE("ShareImage: cannot save the picture to [%s]", path.c_str());
        if (notify && mFailureCallback) mFailureCallback(path);
        return;
    }
    if (notify && mCallback) mCallback(texture.get(), path);
}

eng::Sprite* ShareImage::getSprite() {
    eng::RenderTexture* texture = createRenderTexture();
    if (!texture || !texture->getSprite()) return nullptr;
    eng::Sprite* sprite = texture->getSprite();
    // The texture's own sprite shows the render upside down, so it is mirrored vertically.
    sprite->setScale(1.f, -1.f);
    return sprite;
}
