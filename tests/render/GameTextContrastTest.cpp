// Texts a player must read on the game screen and its dialogs, drawn through GL from the shipped
// scene files: each reaches WCAG's 4.5:1 against what is drawn behind it (the energy numbers on
// their bar, the dialogs' titles, values and button titles, the video failure line over the
// result's title).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "engine/io/FileUtils.h"
#include "engine/nodes/Label.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "platform/headless/HeadlessServices.h"
#include "progression/GameManager.h"
#include "progression/UserGameData.h"
#include "scenes/GameContinueDialog.h"
#include "scenes/GameOverDialog.h"
#include "scenes/GameSceneLayer.h"
#include "scenes/PauseDialog.h"
#include "scenes/QuickRunScene.h"
#include "scenes/RewardedVideo.h"
#include "services/AdManager.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/ProgressionTestEnv.h"
#include "world/GameWorld.h"
#include "world/Player.h"

namespace {

constexpr double kReadable = 4.5;

class GameTextContrast : public RenderFixture {
protected:
    // The base fixture goes first because it can skip the test; everything after that needs its
    // renderer. The asset paths are set before the managers and the course are loaded, and the
    // screen is created last, on top of that state.
    void SetUp() override {
        RenderFixture::SetUp();
        if (IsSkipped()) return;
        eng::FileUtils::instance().setAssetsRoot(ZW_SOURCE_ASSETS);
        eng::FileUtils::instance().setSearchPaths({""});
        setupSearchPath();
        // Videos that fill, so the result offers its video choices.
        eng::HeadlessServices::installMissing();
        GameManager::instance()->setup();
        AdManager::instance()->init();
        GameManager::instance()->turnOffTutorial();
        QuickRunScene::loadCourse();
        GameManager::instance()->setDebugProperty("noCollision", 1);
        mScreen = GameSceneLayer::create();
        ASSERT_NE(mScreen, nullptr);
        eng::Scene* scene = eng::Scene::create();
        scene->addChild(mScreen);
        drawScene(scene);
        // Thirty steps of 1/60 s give the screen half a second of game time before a test measures
        // anything; the energy test then requires the world to be Running.
        for (int i = 0; i < 30; ++i) eng::Director::instance().drawFrame(1.f / 60.f);
    }
    // Undoes SetUp in reverse: AdManager, then GameManager, then the base fixture. A skipped test
    // returned from SetUp before touching either manager, so there is nothing to destroy.
    void TearDown() override {
        if (!IsSkipped()) {
            AdManager::destroyInstance();
            GameManager::destroyInstance();
        }
        RenderFixture::TearDown();
    }

    using RenderFixture::textContrast;
    // A label's contrast (hidden for the second frame) or a button title's (emptied).
    double textContrast(const eng::Node* node) {
        // Measuring switches the node's text off, so the const of the parameter has to be cast
        // away here.
        auto* shown = const_cast<eng::Node*>(node);
        if (auto* button = dynamic_cast<eng::ui::Button*>(shown)) {
            // Copied before measuring: once the callback has emptied the button, its title could
            // no longer be read back to restore it.
            const std::string title = button->getTitleText();
            // Only the title goes, so the button's own face stays as the background. Hiding the
            // whole button would compare the title with whatever lies behind the button.
            return textContrast(node, [button, title](bool on) { button->setTitleText(on ? title : ""); });
        }
        return textContrast(node, [shown](bool on) { shown->setVisible(on); });
    }

    // A null root gives null, so the caller's check fails instead of the lookup crashing.
    eng::Node* find(eng::Node* root, const std::string& name) {
        return root ? root->findDescendantByName(name) : nullptr;
    }
    // A missing node ends the helper at that name, while a low contrast is recorded and the
    // remaining names are still measured.
    void expectReadable(eng::Node* root, const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            eng::Node* node = find(root, name);
            ASSERT_NE(node, nullptr) << name;
            EXPECT_GE(textContrast(node), kReadable) << name;
        }
    }

    // As a member it exists before SetUp starts the managers and outlives their destruction in
    // TearDown.
    zwtest::DataDir mDir;
    GameSceneLayer* mScreen = nullptr;
};

TEST_F(GameTextContrast, TheEnergyNumbersOnAFullAndAnAlmostEmptyBar) {
    GameWorld* world = GameWorld::instance();
    ASSERT_EQ(world->getState(), GameWorld::State::Running);
    eng::Node* energy = find(mScreen, "energyText");
    ASSERT_NE(energy, nullptr);
    EXPECT_GE(textContrast(energy), kReadable) << "on the full bar";
    Player* dog = world->getPlayer();
    ASSERT_NE(dog, nullptr);
    // 15% of the total, cut to a whole number: a total of 200 gives 30. The value goes straight to
    // the screen, not to the player.
    mScreen->updateEnergy(static_cast<int>(dog->getTotalEnergy() * 0.15f));
    EXPECT_GE(textContrast(energy), kReadable) << "on the empty part of the bar";
}

TEST_F(GameTextContrast, TheDialogsTitlesValuesAndButtons) {
    PauseDialog* pause = PauseDialog::create();
    ASSERT_NE(pause, nullptr);
    pause->showAsDialog(mScreen);
    for (int i = 0; i < 20; ++i) eng::Director::instance().drawFrame(1.f / 60.f);
    expectReadable(pause, {"titleText", "resumeButton", "homeButton"});
    // Closed before the next dialog opens, so that one is not measured on top of this one.
    pause->close();

    GameContinueDialog* offer = GameContinueDialog::create();
    ASSERT_NE(offer, nullptr);
    offer->showAsDialog(mScreen);
    for (int i = 0; i < 30; ++i) eng::Director::instance().drawFrame(1.f / 60.f);
    expectReadable(offer, {"titleText", "reviveText", "useAdText", "costText", "noButton"});
    offer->close();

    GameOverDialog* result = GameOverDialog::create();
    ASSERT_NE(result, nullptr);
    // This dialog stays open to the end of the test, since the failure line is measured over it.
    result->showAsDialog(mScreen);
    for (int i = 0; i < 30; ++i) eng::Director::instance().drawFrame(1.f / 60.f);
    expectReadable(result, {"titleText", "scoreText", "bestScoreText", "collectedCoinsText", "retryButton"});
    ASSERT_TRUE(find(result, "onemoreButton")->isVisible()) << "the headless videos fill";
    expectReadable(result, {"onemoreText"});

    // The video failure line crosses the result's title.
    RewardedVideo::showFailAlert(result);
    eng::Director::instance().drawFrame(1.f / 60.f);
    eng::Node* fail = nullptr;
    // A std::function because the lambda calls itself for each child. The walk does not stop at a
    // match, so the last label with the text wins.
    std::function<void(eng::Node*)> look = [&](eng::Node* node) {
        if (auto* label = dynamic_cast<eng::Label*>(node);
            label && label->getString() == RewardedVideo::kFailText)
            fail = label;
        for (eng::Node* child : node->getChildren()) look(child);
    };
    look(result);
    ASSERT_NE(fail, nullptr);
    EXPECT_GE(textContrast(fail), kReadable) << "the video failure line";
}

}  // namespace
