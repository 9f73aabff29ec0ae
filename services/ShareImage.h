// The score picture that the game-over dialog shares: a space background, "ShareImage.csb" with the
// selected dog ("character") and the distance ("scoreText", "%d metres"), rendered off screen and
// saved as a PNG with alpha at the storage path + "/orbipup_share.png".
//
// The save is deferred to the next frame (the image keeps itself alive until then); the callback
// gets (render texture, file path) once the file is written whole. When nothing could be written
// (no storage path, no render targets as with the headless renderer, a full disk) the failure
// callback gets the path instead, and no file is left half-written at it.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Ref.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/RenderTexture.h"

namespace eng {
class Sprite;
namespace ui {
class Text;
}
}  // namespace eng

class ShareImage : public eng::Layer {
public:
    using Callback = std::function<void(eng::RenderTexture*, const std::string&)>;
    using FailureCallback = std::function<void(const std::string& path)>;
    static constexpr const char* kSceneFile = "ShareImage.csb";
    static constexpr const char* kFileName = "/orbipup_share.png";

    static ShareImage* create();
    bool init() override;

    void setCharacter();
    void setScore(int distance);
    void setCallback(Callback cb) { mCallback = std::move(cb); }
    void setFailureCallback(FailureCallback cb) { mFailureCallback = std::move(cb); }

    eng::RenderTexture* getRenderTexture() const { return mRenderTexture.get(); }
    void setRenderTexture(eng::RenderTexture* texture) { mRenderTexture = texture; }

    eng::RenderTexture* createRenderTexture();
    // The storage path (created when missing) + "/orbipup_share.png"; empty without a storage path.
    std::string getFilename();
    void saveToLocal();
    void saveImage(const std::string& path, bool notify);
    void onSaveImageInAndroid(const std::string& path, bool notify);
    // A fresh render of the picture, the right way up.
    eng::Sprite* getSprite();

private:
    eng::ui::Text* mScoreText = nullptr;
    eng::Sprite* mCharacter = nullptr;
    Callback mCallback;
    FailureCallback mFailureCallback;
    eng::RefPtr<eng::RenderTexture> mRenderTexture;
};
