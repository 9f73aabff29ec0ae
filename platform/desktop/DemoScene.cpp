// The renderer demo: one screen that uses every drawing node, for looking at (zigwalk --demo,
// with --screenshot for a picture) and for counting draw calls in the benchmark. Pictures come
// from the game's assets when they are there, otherwise from textures made here.
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/DrawNode.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "platform/desktop/DesktopPlatform.h"

namespace eng {

namespace {

Texture* checkerTexture() {
    const int n = 64;
    std::vector<uint8_t> px(size_t(n) * n * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            uint8_t* p = &px[(size_t(y) * n + size_t(x)) * 4];
            bool on = ((x / 8) + (y / 8)) % 2 == 0;
            p[0] = on ? 255 : 40;
            p[1] = on ? 200 : 90;
            p[2] = on ? 60 : 200;
            p[3] = 255;
        }
    return Texture::createWithPixels(px.data(), n, n);
}

// A filled sector from bearing a0 to a1 (degrees, 0 up, clockwise), as the game's progress rings.
void drawPie(DrawNode* node, float radius, float a0, float a1, const Color4F& color) {
    float range = a1 - a0;
    int segments = int(range * 0.5f);
    if (segments <= 4) segments = 5;
    std::vector<Vec2> pts{Vec2::ZERO};
    for (int i = 0; i <= segments; ++i) {
        float b = degreesToRadians(a0 + range * float(i) / float(segments));
        pts.emplace_back(radius * std::sin(b), radius * std::cos(b));
    }
    node->drawPolygon(pts, color, 0.f, color);
}

Node* pieAt(Texture* tex, float percent, const Vec2& at) {
    DrawNode* stencil = DrawNode::create();
    drawPie(stencil, 200.f, 0.f, percent * 3.6f, Color4F(1, 0, 0, 1));
    ClippingNode* clip = ClippingNode::create(stencil);
    clip->setContentSize({100, 100});
    clip->setPosition(at);
    Sprite* s = Sprite::createWithTexture(tex);
    s->setScale(0.9f);
    clip->addChild(s);
    return clip;
}

class DemoApp : public Application {
public:
    bool applicationDidFinishLaunching() override {
        Director& d = Director::instance();
        d.setDesignResolutionSize(320.f, 480.f, ResolutionPolicy::FixedWidth);
        for (const char* p : {"fonts", "res", "spritesheet", "background"})
            FileUtils::instance().addSearchPath(p);
        d.runWithScene(createRenderDemoScene());
        return true;
    }
};

}  // namespace

Scene* createRenderDemoScene() {
    Director& d = Director::instance();
    const Size vs = d.getVisibleSize();
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(18, 24, 48, 255), vs.width, vs.height));

    Texture* checker = checkerTexture();
    // A translucent colour layer over part of the screen.
    LayerColor* band = LayerColor::create(Color4B(255, 90, 120, 110), vs.width, 70.f);
    band->setPosition(0.f, vs.height - 150.f);
    scene->addChild(band);

    // Sprites: plain, rotated and scaled, half transparent, flipped.
    const float top = vs.height - 60.f;
    for (int i = 0; i < 4; ++i) {
        Sprite* s = Sprite::createWithTexture(checker);
        s->setPosition(50.f + 72.f * float(i), top);
        s->setScale(0.8f);
        s->setRotation(float(i) * 22.5f);
        if (i == 2) s->setOpacity(128);
        if (i == 3) s->setFlippedX(true);
        scene->addChild(s);
    }
    // Pictures and a sheet frame from the assets, when present.
    if (Sprite* caution = Sprite::create("ui_caution.png")) {
        caution->setScale(40.f / std::max(1.f, caution->getContentSize().height));
        caution->setPosition(40.f, top - 95.f);
        scene->addChild(caution);
    }
    if (SpriteFrameCache::instance().addSpriteFramesWithFile("item.plist")) {
        if (Sprite* item = Sprite::createWithSpriteFrameName("alert_1.png")) {
            item->setPosition(100.f, top - 95.f);
            item->setScale(0.7f);
            scene->addChild(item);
        }
    }

    // Text: a wrapped, centred paragraph and a number that changes every frame.
    Label* title = Label::createWithTTF("Renderer demo: sprites, text, particles, clipped pies and layers",
                                        "fonts/default.ttf", 18.f, Size(220.f, 0.f), TextHAlignment::Center);
    title->setTextColor(Color4B(255, 240, 200, 255));
    title->setPosition(vs.width * 0.5f, top - 170.f);
    scene->addChild(title);
    Label* counter = Label::createWithTTF("0 m", "Caviar_Dreams_Bold.ttf", 28.f);
    counter->setPosition(vs.width * 0.5f, 40.f);
    scene->addChild(counter);
    scene->schedule(
        [counter](float) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%llu m",
                          static_cast<unsigned long long>(Director::instance().getTotalFrames()));
            counter->setString(buf);
        },
        "demo.counter");

    // Pies clipped by the stencil at 0, 50 and 100 percent.
    const float pieY = vs.height * 0.5f;
    scene->addChild(pieAt(checker, 0.f, {60.f, pieY}));
    scene->addChild(pieAt(checker, 50.f, {160.f, pieY}));
    scene->addChild(pieAt(checker, 100.f, {260.f, pieY}));

    // Draw node shapes.
    DrawNode* shapes = DrawNode::create();
    shapes->drawSegment({20.f, 110.f}, {300.f, 150.f}, 3.f, Color4F(0.43f, 1.f, 0.99f, 1.f));
    shapes->drawDot({40.f, 180.f}, 10.f, Color4F(1.f, 0.8f, 0.2f, 1.f));
    const Vec2 tri[3] = {{80.f, 165.f}, {120.f, 195.f}, {100.f, 165.f}};
    shapes->drawPolygon(tri, 3, Color4F(0.3f, 0.9f, 0.3f, 0.8f), 2.f, Color4F(1.f, 1.f, 1.f, 1.f));
    scene->addChild(shapes);

    // Particles: a looping one and a burst that restarts.
    if (ParticleSystem* magnet = ParticleSystem::create("particle_magnet.plist")) {
        magnet->setPosition(230.f, 200.f);
        scene->addChild(magnet);
    }
    if (ParticleSystem* burst = ParticleSystem::create("particle_explode.plist")) {
        burst->setPosition(160.f, 200.f);
        scene->addChild(burst);
        burst->schedule([burst](float) { burst->resetSystem(); }, 1.f, "demo.burst");
    }
    return scene;
}

int runDesktopDemo(const DesktopOptions& options) {
    DemoApp app;
    DesktopOptions o = options;
    if (o.title == "Zigwalk") o.title = "Zigwalk renderer demo";
    return runDesktop(app, o);
}

}  // namespace eng
