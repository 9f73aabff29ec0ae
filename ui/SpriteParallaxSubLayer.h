// A parallax layer of pictures: an optional first picture that scrolls away once (a planet's
// surface), then one picture repeated upward without end (a star field with gaps, a tiling sky).
#pragma once

#include <string>
#include <vector>

#include "ui/ParallaxSubLayer.h"

namespace eng {
class Sprite;
}

class SpriteParallaxSubLayer : public ParallaxSubLayer {
public:
    static SpriteParallaxSubLayer* create(const eng::Size& size, const eng::Vec2& speed);

    // The first picture once, then enough copies of the repeating one to cover the layer plus a
    // section; both scaled. A missing picture counts as size 0 and is left out.
    void setupParallax(const std::string& firstPicture, const std::string& repeatPicture, float scale);
    // Copies of one picture `gap` points apart (no first picture); a missing one leaves it empty.
    void setSpriteByName(const std::string& picture, float scale, float gap);
    // Up to the first picture's height the layer moves down one for one (times its speed); beyond
    // it the sections repeat.
    void setScrollY(float y) override;
    float getStartHeight() const { return mStartHeight; }

    // Whether the pictures, as they stand now, hide all of `area` (in the parent's coordinates)
    // under opaque pixels: every picture fully opaque, shown at full opacity with the usual blend,
    // and together covering the area. What lies beneath then need not be drawn.
    bool coversOpaquely(const eng::Rect& area) const;

    void setTintColor(const eng::Color3B& colour);
    void setOpacity(uint8_t opacity) override;

    SpriteParallaxSubLayer() = default;  // use create(): reference counted

protected:
    ~SpriteParallaxSubLayer() override = default;
    void clearPictures();
    // Adds a picture anchored at its bottom-left at (0, y); nullptr when it cannot be loaded.
    eng::Sprite* addPicture(const std::string& picture, float scale, float y);

    float mStartHeight = 0.f;
    std::vector<eng::Sprite*> mPictures;  // children
};
