// One layer of a parallax background: a transparent layer that slides by its own speed factors
// as the background scrolls, and jumps back by one section height so that its content repeats
// endlessly upward. Subclasses fill it with pictures (SpriteParallaxSubLayer) or scene files
// (CsbParallaxSubLayer).
#pragma once

#include "engine/core/Math.h"
#include "engine/nodes/LayerColor.h"

class ParallaxSubLayer : public eng::LayerColor {
public:
    using eng::LayerColor::init;
    static ParallaxSubLayer* create(const eng::Size& size, const eng::Vec2& speed);

    // A transparent layer of `size` moving by `speed` (x, y) times the scroll.
    virtual bool init(const eng::Size& size, const eng::Vec2& speed);
    virtual float getSpeedY() const { return mSpeedY; }
    virtual void setSpeedY(float speed) { mSpeedY = speed; }
    virtual float getSpeedX() const { return mSpeedX; }
    virtual void setSpeedX(float speed) { mSpeedX = speed; }
    // x: the layer moves left by x times its speed (no repetition).
    virtual void setScrollX(float x);
    // y: the layer slides down by y times its speed and jumps back by one section height.
    virtual void setScrollY(float y);
    virtual const eng::Vec2& getOriginOffset() const { return mOriginOffset; }
    virtual void setOriginOffset(const eng::Vec2& offset) { mOriginOffset = offset; }

    // The height that repeats (and its width).
    void defineSectionSize(const eng::Size& size) { mSectionSize = size; }
    const eng::Size& getSectionSize() const { return mSectionSize; }
    const eng::Size& getLayerSize() const { return mLayerSize; }
    void setInfiniteSetting(bool x, bool y) {
        mInfiniteX = x;
        mInfiniteY = y;
    }

    // Transparent: only what it holds is drawn.
    void draw(eng::Renderer& renderer, const eng::AffineTransform& transform, uint8_t opacity,
              const eng::Color3B& color) override {}

    ParallaxSubLayer() = default;  // use create(): reference counted

protected:
    ~ParallaxSubLayer() override = default;
    // create() of every kind of sub-layer: construct, init(size, speed), autorelease.
    template <class T>
    static T* createSized(const eng::Size& size, const eng::Vec2& speed) {
        T* layer = new T();
        if (!layer->init(size, speed)) {
            layer->release();
            return nullptr;
        }
        layer->autorelease();
        return layer;
    }
    // Copies needed to cover the layer's height plus one section, at least 1.
    int sectionCountFor(float sectionHeight) const;
    // Centres content `width` wide in the layer and makes that the origin offset.
    void centreHorizontally(float width);

    float mSpeedY = 0.f;
    float mSpeedX = 0.f;
    eng::Size mLayerSize;
    eng::Size mSectionSize;
    eng::Vec2 mOriginOffset;
    bool mInfiniteX = true;
    bool mInfiniteY = true;
};
