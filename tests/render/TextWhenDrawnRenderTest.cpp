// Texts whose pictures the GL renderer has made when they are first drawn look exactly like texts
// rasterised when they were set, and a text set during an update shows in that very frame.
#include <string>
#include <vector>

#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "tests/render/RenderFixture.h"

using namespace eng;

namespace {

class TextWhenDrawnRender : public RenderFixture {
protected:
    void TearDown() override {
        Label::setRasterWhenDrawn(true);  // as the renderer's init left it
        RenderFixture::TearDown();
    }

    // A screen of texts like the game's: counters, a centred title, a wrapped notice, on a backing.
    Scene* texts(const std::string& distance) {
        Scene* scene = Scene::create();
        scene->addChild(LayerColor::create(Color4B(40, 30, 90, 255), float(kWidth), float(kHeight)));
        auto add = [&](Label* l, float x, float y) {
            l->setPosition(x, y);
            scene->addChild(l);
            return l;
        };
        add(Label::createWithTTF(distance, "Caviar_Dreams_Bold.ttf", 22.f), 160.f, 440.f);
        add(Label::createWithTTF("x 1250", "Caviar_Dreams_Bold.ttf", 15.5f), 60.3f, 400.6f);
        add(Label::createWithTTF("Star shop", "Caviar_Dreams_Bold.ttf", 30.f, Size::ZERO,
                                 TextHAlignment::Center),
            160.f, 300.f)
            ->setTextColor(Color4B(255, 220, 120, 255));
        add(Label::createWithTTF("Not enough energy! Collect some more potions on your way up.",
                                 "Caviar_Dreams_Bold.ttf", 16.f, Size(200.f, 0.f), TextHAlignment::Center),
            160.f, 180.f);
        add(Label::createWithTTF("two\nlines", "Caviar_Dreams_Bold.ttf", 18.f), 80.f, 80.f);
        return scene;
    }
};

TEST_F(TextWhenDrawnRender, PicturesMadeWhenDrawnMatchThoseMadeWhenSet) {
    Label::setRasterWhenDrawn(false);
    Label::purgeCache();
    drawScene(texts("1234 m"));
    const std::vector<uint8_t> atOnce = mRenderer.getCapture();

    Label::setRasterWhenDrawn(true);
    Label::purgeCache();
    drawScene(texts("1234 m"));
    EXPECT_TRUE(mRenderer.getCapture() == atOnce);

    // A text changed before the frame draws shows in that frame, as if the screen had been made
    // with it.
    Label::purgeCache();
    Scene* scene = texts("1 m");
    drawScene(scene);
    for (Node* child : scene->getChildren()) {
        if (auto* label = dynamic_cast<Label*>(child); label && label->getString() == "1 m") {
            label->setString("1233 m");
            label->setString("1234 m");
        }
    }
    redraw();
    EXPECT_TRUE(mRenderer.getCapture() == atOnce);
}

}  // namespace
