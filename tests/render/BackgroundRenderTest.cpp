// The space background drawn through GL from the shipped pictures: its own colour is left out
// where the opaque background picture hides it, and shows wherever the picture does not (faded or
// hidden), over a white clear colour so that a colour left out by mistake would show. The space
// objects and star layers are hidden, so that the probes see the picture and the colour alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "engine/io/FileUtils.h"
#include "tests/render/RenderFixture.h"
#include "ui/SpaceParallaxLayer.h"
#include "ui/SpriteParallaxSubLayer.h"

namespace {

class BackgroundRender : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        if (IsSkipped()) return;
        eng::FileUtils::instance().setAssetsRoot(ZW_SOURCE_ASSETS);
        eng::FileUtils::instance().setSearchPaths({""});
        setupSearchPath();
    }

    // One frame of the background (scrolled to `scroll`) in `colour`, its picture at `opacity`,
    // over a white clear colour.
    std::vector<uint8_t> draw(const eng::Color3B& colour, uint8_t opacity, float scroll) {
        eng::Scene* scene = eng::Scene::create();
        SpaceParallaxLayer* background = SpaceParallaxLayer::create();
        scene->addChild(background);
        eng::Director& d = eng::Director::instance();
        d.runWithScene(scene);
        d.drawFrame(0.f);  // sets its layers up
        EXPECT_NE(background->getBackgroundLayer(), nullptr);
        if (!background->getBackgroundLayer()) return {};
        // Only the colour and the background picture: the space objects and stars would cover probes.
        for (const auto& sub : background->getSubLayers())
            if (sub.get() != background->getBackgroundLayer()) sub->setVisible(false);
        background->setColor(colour);
        background->getBackgroundLayer()->setOpacity(opacity);
        background->setScrollY(scroll);
        mRenderer.setClearColor(eng::Color4F(1.f, 1.f, 1.f, 1.f));
        mRenderer.captureNextFrame();
        d.drawFrame(0.f);
        EXPECT_TRUE(mRenderer.hasCapture());
        return mRenderer.getCapture();
    }

    // The pixel at (x, y) from the top-left of a capture.
    static eng::Color4B at(const std::vector<uint8_t>& c, int x, int y) {
        const size_t i = (size_t(y) * kWidth + size_t(x)) * 4;
        return {c[i], c[i + 1], c[i + 2], c[i + 3]};
    }
};

TEST_F(BackgroundRender, TheLayerColourShowsOnlyWhereThePictureDoesNotHideIt) {
    const eng::Color3B red{255, 0, 0}, black{0, 0, 0};
    for (float scroll : {0.f, 1600.f, 12345.f}) {
        SCOPED_TRACE(scroll);
        // Hidden by the opaque picture: the frame is the same in any colour (and never the white
        // clear colour).
        const std::vector<uint8_t> inBlack = draw(black, 255, scroll), inRed = draw(red, 255, scroll);
        ASSERT_EQ(inBlack.size(), size_t(kWidth) * kHeight * 4);
        EXPECT_TRUE(inBlack == inRed) << "the colour showed through the opaque picture";
        // Where the picture is faded or gone, the colour lies beneath it.
        const std::vector<uint8_t> fadedBlack = draw(black, 128, scroll), fadedRed = draw(red, 128, scroll);
        const std::vector<uint8_t> goneRed = draw(red, 0, scroll);
        ASSERT_EQ(fadedRed.size(), inBlack.size());
        ASSERT_EQ(goneRed.size(), inBlack.size());
        for (int y : {5, kHeight / 2, kHeight - 5}) {
            for (int x : {5, kWidth / 2, kWidth - 5}) {
                SCOPED_TRACE(testing::Message() << x << "," << y);
                EXPECT_TRUE(near(at(goneRed, x, y), eng::Color4B(255, 0, 0, 255), 40))
                    << "the colour is missing";
                const eng::Color4B faded = at(fadedBlack, x, y), fadedOnRed = at(fadedRed, x, y);
                EXPECT_NEAR(int(fadedOnRed.r) - int(faded.r), 127, 3)
                    << "half the red shows under the faded picture";
                EXPECT_NEAR(fadedOnRed.g, faded.g, 1);
                const eng::Color4B whole = at(inBlack, x, y);
                EXPECT_FALSE(whole.r == 255 && whole.g == 255 && whole.b == 255) << "the clear colour showed";
            }
        }
    }
}

}  // namespace
