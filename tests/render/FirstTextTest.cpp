// The first text a process draws shows on its first frame: a text widget from a scene file, and a
// label made the way the pause countdown makes its numbers (empty, then a number, fading in from 0).
#include <string>

#include "engine/actions/IntervalActions.h"
#include "engine/scenefile/SceneLoader.h"
#include "tests/render/RenderFixture.h"

using namespace eng;

class FirstText : public RenderFixture {
protected:
    // Bright pixels in the box around design point (160, 240).
    int inkAroundCentre() const {
        int ink = 0;
        for (int y = 180; y < 300; ++y)
            for (int x = 100; x < 220; ++x) ink += px(x, y).r > 40;
        return ink;
    }
};

TEST_F(FirstText, SceneFileTextDrawsOnItsFirstFrame) {
    Node* root = SceneLoader::createNodeFromString(
        R"({"format": "zigwalk-scene", "version": 1, "root": {"type": "Node", "size": [320, 480],
            "children": [{"type": "Text", "name": "t", "text": "3", "font": "Caviar_Dreams_Bold.ttf",
                          "fontSize": 80, "position": [160, 240], "color": [255, 255, 255]}]}})",
        "first.csb");
    ASSERT_NE(root, nullptr);
    Scene* scene = Scene::create();
    scene->addChild(root);
    drawScene(scene);
    if (HasFatalFailure()) return;
    EXPECT_GT(inkAroundCentre(), 50);
}

TEST_F(FirstText, CountdownLabelFadesInFromItsFirstFrames) {
    Scene* scene = Scene::create();
    Label* label = Label::createWithTTF("", "Caviar_Dreams_Bold.ttf", 80.f);
    ASSERT_NE(label, nullptr);
    label->setScale(0.5f);
    label->setPosition(160.f, 240.f);
    scene->addChild(label);
    Director& d = Director::instance();
    d.runWithScene(scene);
    mRenderer.setClearColor(Color4F(0.f, 0.f, 0.f, 1.f));
    label->setString("3");
    label->setOpacity(0);
    label->runAction(FadeIn::create(0.1f));
    int before = -1;
    for (int frame = 1; frame <= 8; ++frame) {
        mRenderer.captureNextFrame();
        d.drawFrame(1.f / 60.f);
        ASSERT_TRUE(mRenderer.hasCapture());
        const int ink = inkAroundCentre();
        if (frame >= 2) {
            EXPECT_GT(ink, 0) << "frame " << frame;
        }
        EXPECT_GE(ink, before) << "frame " << frame;
        before = ink;
    }
    EXPECT_EQ(label->getOpacity(), 255);
    EXPECT_GT(before, 50);
}
