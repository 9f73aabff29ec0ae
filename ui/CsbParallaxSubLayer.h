// A parallax layer that repeats a scene file (a field of space objects) upward without end; it
// also takes pictures the way SpriteParallaxSubLayer does.
#pragma once

#include <string>

#include "ui/SpriteParallaxSubLayer.h"

class CsbParallaxSubLayer : public SpriteParallaxSubLayer {
public:
    static CsbParallaxSubLayer* create(const eng::Size& size, const eng::Vec2& speed);

    // The scene file once to measure its section, then enough copies stacked upward to cover the
    // layer plus a section. A file that cannot be loaded leaves the layer empty (logged).
    void setupCsbByName(const std::string& csbName);
    // Loads `count` copies stacked upward from y = 0 by their heights.
    void addCsbToLayer(const std::string& csbName, int count);
    void setScrollY(float y) override;

    CsbParallaxSubLayer() = default;  // use create(): reference counted

protected:
    ~CsbParallaxSubLayer() override = default;
};
