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
        for (int i = 0; i < 30; ++i) eng::Director::instance().drawFrame(1.f / 60.f);
    }
    void TearDown() override {
        if (!IsSkipped()) {
            AdManager::destroyInstance();
            GameManager::destroyInstance();
        }
        RenderFixture::TearDown();
    }

    void redraw() {
        mRenderer.captureNextFrame();
        eng::Director::instance().drawFrame(0.f);
        ASSERT_TRUE(mRenderer.hasCapture());
    }

    static double luminance(const eng::Color4B& c) {
        auto channel = [](int v) {
            const double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
    }

    // The frame drawn with the text and again without it: the pixels the text changed most are its
    // letters, the same pixels of the second frame what lies behind them. 0 when nothing changed.
    double textContrast(const eng::Node* node) {
        auto* shown = const_cast<eng::Node*>(node);
        if (auto* button = dynamic_cast<eng::ui::Button*>(shown)) {
            const std::string title = button->getTitleText();
            return textContrast(node, [button, title](bool on) { button->setTitleText(on ? title : ""); });
        }
        return textContrast(node, [shown](bool on) { shown->setVisible(on); });
    }
    double textContrast(const eng::Node* node, const std::function<void(bool)>& show) {
        redraw();
        const std::vector<uint8_t> with = mRenderer.getCapture();
        show(false);
        redraw();
        show(true);
        const std::vector<uint8_t>& without = mRenderer.getCapture();
        const eng::Size size = node->getContentSize();
        const eng::Vec2 a = node->convertToWorldSpace({0.f, 0.f});
        const eng::Vec2 b = node->convertToWorldSpace({size.width, size.height});
        const int x0 = std::clamp(static_cast<int>(std::min(a.x, b.x)), 0, kWidth - 1);
        const int x1 = std::clamp(static_cast<int>(std::max(a.x, b.x)), 0, kWidth - 1);
        const int y0 = std::clamp(static_cast<int>(std::min(a.y, b.y)), 0, kHeight - 1);
        const int y1 = std::clamp(static_cast<int>(std::max(a.y, b.y)), 0, kHeight - 1);
        auto at = [](const std::vector<uint8_t>& c, int x, int y) {
            const size_t i = (size_t(kHeight - 1 - y) * kWidth + size_t(x)) * 4;
            return eng::Color4B{c[i], c[i + 1], c[i + 2], 255};
        };
        struct Change {
            int amount;
            double text, behind;
        };
        std::vector<Change> changes;
        int most = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const eng::Color4B t = at(with, x, y), u = at(without, x, y);
                const int amount = std::abs(t.r - u.r) + std::abs(t.g - u.g) + std::abs(t.b - u.b);
                most = std::max(most, amount);
                changes.push_back({amount, luminance(t), luminance(u)});
            }
        if (most < 30) return 0.0;
        double text = 0.0, behind = 0.0;
        int n = 0;
        for (const Change& c : changes) {
            if (c.amount < most * 0.7) continue;
            text += c.text;
            behind += c.behind;
            ++n;
        }
        text /= n;
        behind /= n;
        return (std::max(text, behind) + 0.05) / (std::min(text, behind) + 0.05);
    }

    eng::Node* find(eng::Node* root, const std::string& name) {
        return root ? root->findDescendantByName(name) : nullptr;
    }
    void expectReadable(eng::Node* root, const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            eng::Node* node = find(root, name);
            ASSERT_NE(node, nullptr) << name;
            EXPECT_GE(textContrast(node), kReadable) << name;
        }
    }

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
    mScreen->updateEnergy(static_cast<int>(dog->getTotalEnergy() * 0.15f));
    EXPECT_GE(textContrast(energy), kReadable) << "on the empty part of the bar";
}

TEST_F(GameTextContrast, TheDialogsTitlesValuesAndButtons) {
    PauseDialog* pause = PauseDialog::create();
    ASSERT_NE(pause, nullptr);
    pause->showAsDialog(mScreen);
    for (int i = 0; i < 20; ++i) eng::Director::instance().drawFrame(1.f / 60.f);
    expectReadable(pause, {"titleText", "resumeButton", "homeButton"});
    pause->close();

    GameContinueDialog* offer = GameContinueDialog::create();
    ASSERT_NE(offer, nullptr);
    offer->showAsDialog(mScreen);
    for (int i = 0; i < 30; ++i) eng::Director::instance().drawFrame(1.f / 60.f);
    expectReadable(offer, {"titleText", "reviveText", "useAdText", "costText", "noButton"});
    offer->close();

    GameOverDialog* result = GameOverDialog::create();
    ASSERT_NE(result, nullptr);
    result->showAsDialog(mScreen);
    for (int i = 0; i < 30; ++i) eng::Director::instance().drawFrame(1.f / 60.f);
    expectReadable(result, {"titleText", "scoreText", "bestScoreText", "collectedCoinsText", "retryButton"});
    ASSERT_TRUE(find(result, "onemoreButton")->isVisible()) << "the headless videos fill";
    expectReadable(result, {"onemoreText"});

    // The video failure line crosses the result's title.
    RewardedVideo::showFailAlert(result);
    eng::Director::instance().drawFrame(1.f / 60.f);
    eng::Node* fail = nullptr;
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
