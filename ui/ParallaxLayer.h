// A parallax background: a full-screen colour layer holding ParallaxSubLayers and passing one
// scroll position to all of them (each moves by its own speed factors). Setting its position
// scrolls it instead of moving it; setLayerPosition moves it. With an auto-scroll speed set before
// it enters the scene it schedules its own per-frame update (which subclasses use to scroll). The
// update stops while the layer is off the scene (a screen pushed over it) and starts again when it
// comes back, however it was started.
#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "engine/nodes/LayerColor.h"

class ParallaxSubLayer;

class ParallaxLayer : public eng::LayerColor {
public:
    using eng::LayerColor::init;
    static ParallaxLayer* create(const eng::Color4B& color, const eng::Size& size);
    // The visible size, grey.
    static ParallaxLayer* create();
    virtual bool init(const eng::Color4B& color, const eng::Size& size);

    // Kept, appended and added as a child; nullptr is ignored.
    void addSubLayer(ParallaxSubLayer* sub);
    const std::vector<eng::RefPtr<ParallaxSubLayer>>& getSubLayers() const { return mSubLayers; }

    virtual void setScrollY(float y);
    virtual void setScrollX(float x);
    float getScrollY() const { return mScrollY; }
    float getScrollX() const { return mScrollX; }
    // Scrolls by p.y; the layer stays where it is.
    void setPosition(const eng::Vec2& p) override;
    // Really moves the layer.
    void setLayerPosition(const eng::Vec2& p);

    void setAutoScroll(float speed) { mAutoScroll = speed; }
    float getAutoScroll() const { return mAutoScroll; }
    bool isUpdateScheduled() const { return mUpdateScheduled; }
    // Whether its own update runs, or will again when the layer is back on the scene.
    bool isSelfUpdating() const { return mUpdateScheduled || mResumeUpdate; }

    void onEnter() override;
    void onExit() override;

    ParallaxLayer() = default;  // use create(): reference counted

protected:
    ~ParallaxLayer() override;
    // Starts or stops the layer's own update; off the scene it takes effect when the layer enters.
    void setSelfUpdate(bool on);
    // create() of every kind of parallax layer: construct, init(color, size), autorelease.
    template <class T>
    static T* createWith(const eng::Color4B& color, const eng::Size& size) {
        T* layer = new T();
        if (!layer->init(color, size)) {
            layer->release();
            return nullptr;
        }
        layer->autorelease();
        return layer;
    }

    std::vector<eng::RefPtr<ParallaxSubLayer>> mSubLayers;
    float mScrollY = 0.f;
    float mScrollX = 0.f;
    float mAutoScroll = 0.f;
    bool mUpdateScheduled = false;
    bool mResumeUpdate = false;  // the update ran when the layer left the scene (or was asked for meanwhile)
};
