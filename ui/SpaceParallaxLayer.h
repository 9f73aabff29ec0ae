// The game's space background behind every screen: a tall background picture (a planet's surface,
// then its sky repeating), a layer of space objects and three star fields, each slower the farther
// it is. It builds its layers the first time it enters the scene. It scrolls by itself at a
// steady speed when its update runs (menus: setAutoScroll, or scheduleUpdate), or is scrolled from
// outside (the run: the game world scrolls it with the camera).
#pragma once

#include <string>

#include "ui/ParallaxLayer.h"

class SpriteParallaxSubLayer;

class SpaceParallaxLayer : public ParallaxLayer {
public:
    static constexpr float kDefaultSpeed = 80.f;
    static constexpr const char* kBackgroundFolder = "lowres";

    static SpaceParallaxLayer* create();
    // A menu screen's background: a new layer drifting at `speed`, behind `parent`'s own content.
    static SpaceParallaxLayer* addDrifting(eng::Node* parent, float speed = kDefaultSpeed);
    bool init(const eng::Color4B& color, const eng::Size& size) override;

    virtual const std::string& getBg1() const { return mBg1; }
    virtual void setBg1(const std::string& bg) { mBg1 = bg; }
    virtual const std::string& getBg2() const { return mBg2; }
    virtual void setBg2(const std::string& bg) { mBg2 = bg; }
    virtual int getSpaceObjectID() const { return mSpaceObjectID; }
    virtual void setSpaceObjectID(int id) { mSpaceObjectID = id; }
    virtual float getSpeed() const { return mSpeed; }
    virtual void setSpeed(float speed) { mSpeed = speed; }

    // Picture names (in "lowres") and the space objects' number; takes effect only before the
    // layer first enters the scene.
    void setBackground(const std::string& bg1, const std::string& bg2, int spaceObjectID);
    void setBackgroundTint(const eng::Color3B& colour);
    bool isSetUp() const { return mSetUp; }
    SpriteParallaxSubLayer* getBackgroundLayer() const { return mBackgroundLayer; }

    // Scrolls on by itself from where it stands (true) or waits to be scrolled from outside.
    void setDrifting(bool on);

    void onEnter() override;
    // The layer's own colour, unless the background pictures hide all of it.
    void draw(eng::Renderer& renderer, const eng::AffineTransform& transform, uint8_t opacity,
              const eng::Color3B& color) override;
    // The steady scroll: speed points per second.
    void update(float dt) override;

    SpaceParallaxLayer() = default;  // use create(): reference counted

protected:
    ~SpaceParallaxLayer() override = default;
    void setupLayers();

    std::string mBg1;
    std::string mBg2;
    int mSpaceObjectID = 1;
    float mSpeed = kDefaultSpeed;
    float mScrollTotal = 0.f;
    SpriteParallaxSubLayer* mBackgroundLayer = nullptr;  // a sub-layer
    bool mSetUp = false;
};
