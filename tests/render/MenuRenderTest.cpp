// The main screen and the dog selection drawn through GL from the shipped scene files and
// catalogues: pixel probes where the play button, the dog and shop buttons, the planet and the
// dog rows (owned, in use, price tags) must show.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/AppDelegate.h"
#include "engine/io/FileUtils.h"
#include "progression/GameManager.h"
#include "scenes/DogSelectionSceneLayer.h"
#include "scenes/MainSceneLayer.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/ProgressionTestEnv.h"

namespace {

class MenuRender : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        if (IsSkipped()) return;
        eng::FileUtils::instance().setAssetsRoot(ZW_SOURCE_ASSETS);
        eng::FileUtils::instance().setSearchPaths({""});
        setupSearchPath();
        GameManager::instance()->setup();
    }
    void TearDown() override {
        if (!IsSkipped()) GameManager::destroyInstance();
        RenderFixture::TearDown();
    }

    zwtest::DataDir mDir;
};

// Which of a colour's channels stand out, loosely: the art may be retouched, the hues stay.
::testing::AssertionResult looks(const eng::Color4B& c, const char* want) {
    const int r = c.r, g = c.g, b = c.b;
    bool ok = false;
    const std::string w = want;
    if (w == "green") ok = g > r + 40 && g > b + 40;
    if (w == "orange") ok = r > 200 && g > 110 && g < 210 && b < 130;
    if (w == "yellow") ok = r > 200 && g > 180 && b < 150;
    if (w == "blue-violet") ok = b > r + 30 && b > g + 30;
    if (w == "light grey") ok = r > 160 && g > 160 && b > 160 && std::abs(r - g) < 40;
    if (ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << r << "," << g << "," << b << ") is not " << want;
}

TEST_F(MenuRender, TheMainScreenShowsPlayTheDogAndShopButtonsAndTheFirstPlanet) {
    drawScene(MainSceneLayer::createScene());
    EXPECT_TRUE(looks(px(100, 90), "green")) << "play button";
    EXPECT_TRUE(looks(px(30, 30), "orange")) << "dog button";
    EXPECT_TRUE(looks(px(290, 30), "yellow")) << "star shop button";
    EXPECT_TRUE(looks(px(130, 264), "orange")) << "Barkury";
    EXPECT_TRUE(looks(px(160, 470), "blue-violet")) << "top panel";
}

TEST_F(MenuRender, TheDogSelectionShowsTheTeamWithTheDogInUseAndPrices) {
    drawScene(DogSelectionSceneLayer::createScene());
    EXPECT_TRUE(looks(px(160, 470), "blue-violet")) << "top panel";
    EXPECT_TRUE(looks(px(247, 345), "light grey")) << "the first dog's in-use mark";
    for (int row = 1; row < 5; ++row)
        EXPECT_TRUE(looks(px(296, 270 - (row - 1) * 75), "yellow")) << "price of row " << row;
}

}  // namespace
