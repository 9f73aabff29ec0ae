// A picture widget (a sprite-frame name or a file). Its size is the picture's unless set from
// outside, in which case the picture is stretched over it.
#pragma once

#include <string>

#include "engine/render/SpriteFrame.h"
#include "engine/ui/Widget.h"

namespace eng::ui {

class ImageView : public Widget {
public:
    static ImageView* create();
    static ImageView* create(const std::string& picture);
    // False (and the previous picture stays) when the picture cannot be found.
    bool loadTexture(const std::string& picture);
    const std::string& getPicture() const { return mPictureName; }
    void setContentSize(const Size& size) override;
    void draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity,
              const Color3B& color) override;

protected:
    std::string mPictureName;
    RefPtr<Node> mPicture;
    bool mSizeFromOutside = false;
    bool mSettingOwnSize = false;
};

// A horizontal progress bar: the left (or, from the right, the right) percent of its picture.
// The picture's whole frame is kept apart from the sprite that draws it, which shows only the cut.
class LoadingBar : public Widget {
public:
    enum class Direction { Left, Right };
    static LoadingBar* create();
    static LoadingBar* create(const std::string& picture, float percent = 0.f);
    bool loadTexture(const std::string& picture);
    const std::string& getPicture() const { return mPictureName; }
    // Clamped to 0 ... 100.
    void setPercent(float percent);
    float getPercent() const { return mPercent; }
    void setDirection(Direction d) { mDirection = d; }
    Direction getDirection() const { return mDirection; }
    void setContentSize(const Size& size) override;
    void draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity,
              const Color3B& color) override;

protected:
    std::string mPictureName;
    RefPtr<Node> mPicture;
    RefPtr<SpriteFrame> mWholeFrame;
    float mPercent = 100.f;
    Direction mDirection = Direction::Left;
    bool mSizeFromOutside = false;
    bool mSettingOwnSize = false;
};

}  // namespace eng::ui
