// The main screen and the dog selection drawn through GL from the shipped scene files and
// catalogues: pixel probes where the play button, the dog and shop buttons, the planet and the
// dog rows (owned, in use, price tags) must show; and the contrast of texts a player must read
// with what is drawn behind them (WCAG's ratio, at least 4.5:1).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "engine/io/FileUtils.h"
#include "engine/scenefile/SceneLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "platform/desktop/DesktopRatingPrompt.h"
#include "progression/DogManager.h"
#include "progression/GameManager.h"
#include "scenes/DogInfoLayer.h"
#include "scenes/DogSelectItemView.h"
#include "scenes/DogSelectionSceneLayer.h"
#include "scenes/DogSuggestionLayer.h"
#include "scenes/GmSceneLayer.h"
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

    double titleContrast(eng::ui::Button* button) {
        const std::string title = button->getTitleText();
        return textContrast(button, [button, title](bool on) { button->setTitleText(on ? title : ""); });
    }

    zwtest::DataDir mDir;
};

eng::ui::Button* buttonIn(eng::Node* root, const std::string& name) {
    return root ? dynamic_cast<eng::ui::Button*>(root->findDescendantByName(name)) : nullptr;
}

constexpr double kReadable = 4.5;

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

TEST_F(MenuRender, ButtonTitlesReadAgainstTheirButtons) {
    // A second owned dog, so the dog selection has a select button beside the in-use mark.
    DogManager::instance()->unlock(2);
    drawScene(DogSelectionSceneLayer::createScene());
    eng::Node* scene = eng::Director::instance().getRunningScene();
    auto* dogs = dynamic_cast<DogSelectionSceneLayer*>(scene->getChildren().front());
    ASSERT_NE(dogs, nullptr);
    struct Case {
        const char* what;
        eng::Node* row;
        const char* name;
    };
    for (const Case& c : {Case{"In use (grey)", dogs->getItem(0), "InUseBtn"},
                          Case{"Select (blue)", dogs->getItem(1), "selectBtn"}}) {
        eng::ui::Button* button = buttonIn(c.row, c.name);
        ASSERT_NE(button, nullptr) << c.what;
        EXPECT_GE(titleContrast(button), kReadable) << c.what;
    }
}

TEST_F(MenuRender, TheOffersNoThanksAndTheMainScreensPlayRead) {
    drawScene(MainSceneLayer::createScene());
    eng::Node* scene = eng::Director::instance().getRunningScene();
    eng::ui::Button* play = buttonIn(scene, "playButton");
    ASSERT_NE(play, nullptr);
    EXPECT_GE(titleContrast(play), kReadable) << "Play (green, the prices' green)";
    auto* offer = DogSuggestionLayer::create();
    ASSERT_NE(offer, nullptr);
    offer->setDog(3);
    offer->showAsDialog(scene);
    eng::ui::Button* no = buttonIn(offer, "closeButton");
    ASSERT_NE(no, nullptr);
    EXPECT_GE(titleContrast(no), kReadable) << "No thanks (grey)";
}

TEST_F(MenuRender, TheRatingPromptsAndTheDeveloperScreensButtonsRead) {
    drawScene(GmSceneLayer::createScene());
    eng::Node* scene = eng::Director::instance().getRunningScene();
    for (const char* name : {"addStar", "resetGmBtn"}) {  // yellow, grey
        eng::ui::Button* button = buttonIn(scene, name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_GE(titleContrast(button), kReadable) << name;
    }
    eng::DesktopRatingPrompt prompt;
    prompt.showPrompt(true);
    for (const char* name : {"rateNowButton", "rateLaterButton", "rateDeclineButton"}) {
        eng::ui::Button* button = buttonIn(scene, name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_GE(titleContrast(button), kReadable) << name;
    }
}

// Texts on the dialogs' pink ribbon and on the dialog card: the dog's name on its details' ribbon
// (white read at 2.3:1 there), the small texts of the dog's details and the update notice's
// message over the card's lightest part.
TEST_F(MenuRender, TheDogsNameOnItsRibbonAndTheUpdateNoticesMessageRead) {
    drawScene(MainSceneLayer::createScene());
    eng::Node* scene = eng::Director::instance().getRunningScene();
    struct Case {
        const char* what;
        std::function<eng::Node*()> open;  // shows the dialog over the main screen
        const char* name;
        const char* value;  // set on the text when not null
    };
    // The details of dog 1 over the main screen.
    const std::function<eng::Node*()> dogCard = [scene]() -> eng::Node* {
        auto* info = DogInfoLayer::create();
        if (!info) return nullptr;
        info->setDog(1);
        info->showAsDialog(scene);
        return info;
    };
    const Case cases[] = {
        {"the dog's name on the ribbon", dogCard, "dogNameText", nullptr},
        // The card's small texts: its panel is lighter than the lists' rows.
        {"a skill's section title on the dog's card", dogCard, "sectionTitle", nullptr},
        {"a skill's description on the dog's card", dogCard, "skillInfo", nullptr},
        {"the update notice's message",
         [scene]() -> eng::Node* {
             eng::Node* notice = eng::SceneLoader::createNode("UpdateNoticeLayer.csb");
             if (!notice) return nullptr;
             eng::SceneLoader::fitToSize(notice, eng::Director::instance().getVisibleSize());
             scene->addChild(notice, 100);
             return notice;
         },
         "messageText", "Faster start\nNew planet: Woofiter\nFixes"},
    };
    for (const Case& c : cases) {
        eng::Node* root = c.open();
        ASSERT_NE(root, nullptr) << c.what;
        auto* text = dynamic_cast<eng::ui::Text*>(root->findDescendantByName(c.name));
        ASSERT_NE(text, nullptr) << c.what;
        if (c.value) text->setString(c.value);
        redraw();  // lets the dialog's pop-in finish
        const std::string value = text->getString();
        ASSERT_FALSE(value.empty()) << c.what;
        EXPECT_GE(textContrast(text, [text, value](bool on) { text->setString(on ? value : ""); }), kReadable)
            << c.what;
        root->removeFromParent();
    }
}

}  // namespace
