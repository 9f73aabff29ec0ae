// Broken copies of the game screen's scene files (a widget missing, one of the wrong kind, a file
// that does not parse) in front of the shipped ones: the screen and its dialogs leave that part out
// with a log line and a whole run still plays through pause, the continue offer and the result with
// the back key, the run written into the records once.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/scenefile/SceneLoader.h"
#include "progression/GameManager.h"
#include "progression/UserGameData.h"
#include "scenes/GameSceneLayer.h"
#include "tests/support/GameScreenSupport.h"
#include "tests/support/HeadlessGame.h"
#include "world/GameWorld.h"

namespace {

constexpr int kSecond = 60;

std::string readAsset(const std::string& file) {
    std::ifstream in(std::string(ZW_SOURCE_ASSETS) + "/animation/" + file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The node named `name` gets another name: the screen finds no such widget.
std::function<std::string(std::string)> without(std::vector<std::string> names) {
    return [names](std::string text) {
        for (const std::string& name : names)
            text = std::regex_replace(text, std::regex("\"name\": \"" + name + "\""),
                                      "\"name\": \"" + name + "Gone\"");
        return text;
    };
}

// The node named `name` becomes a node of another type.
std::function<std::string(std::string)> retyped(const std::string& name, const std::string& type) {
    return [name, type](std::string text) {
        return std::regex_replace(text, std::regex("\"type\": \"\\w+\",(\\s*)\"name\": \"" + name + "\""),
                                  "\"type\": \"" + type + "\",$1\"name\": \"" + name + "\"");
    };
}

std::string truncated(std::string text) {
    return text.substr(0, text.size() / 2);
}

struct BrokenCase {
    const char* name;
    const char* file;
    std::function<std::string(std::string)> edit;
    const char* logged;  // a fragment of the line that tells what was left out
};
void PrintTo(const BrokenCase& c, std::ostream* out) {
    *out << c.name;
}

class GameScreenBrokenSceneTest : public ::testing::TestWithParam<BrokenCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(game.booted());
        const BrokenCase& c = GetParam();
        dir = std::filesystem::temp_directory_path() / ("zw-broken-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        const std::string original = readAsset(c.file);
        ASSERT_FALSE(original.empty()) << c.file;
        const std::string broken = c.edit(original);
        ASSERT_NE(broken, original) << "the case changes nothing in " << c.file;
        std::ofstream(dir / c.file) << broken;
        std::vector<std::string> paths{dir.string() + "/"};
        for (const std::string& p : eng::FileUtils::instance().getSearchPaths()) paths.push_back(p);
        eng::FileUtils::instance().setSearchPaths(paths);
        eng::SceneLoader::purgeCache();
        GameManager::instance()->setDebugProperty("noCollision", 1);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    void back() {
        game.pressBack();
        game.step(ScreenLayer::kDoubleTapFrames + 1);
    }

    zwtest::HeadlessGame game;
    std::filesystem::path dir;
};

TEST_P(GameScreenBrokenSceneTest, TheScreenLeavesThePartOutAndARunStillPlaysThrough) {
    const BrokenCase& c = GetParam();
    GameSceneLayer* screen = zwtest::openGameScreen(game);
    ASSERT_NE(screen, nullptr);
    GameWorld* world = GameWorld::instance();
    game.step(kSecond);
    EXPECT_EQ(world->getState(), GameWorld::State::Running);

    back();  // pause
    EXPECT_EQ(world->getState(), GameWorld::State::Pause);
    back();  // resume (without a pause dialog the run resumed by itself)
    ASSERT_TRUE(game.platform().stepUntil([&] { return world->getState() == GameWorld::State::Running; },
                                          5 * kSecond));

    world->handleGameOver();
    game.step(2 * kSecond);
    back();  // give up (without an offer the run ended by itself)
    UserGameData* user = GameManager::instance()->getUserData();
    ASSERT_TRUE(game.platform().stepUntil([&] { return user->getPlayCount() == 1; }, 3 * kSecond));
    game.step(kSecond);
    back();  // home from the result (without a result a new run has started)
    game.step(kSecond);
    EXPECT_FALSE(eng::Director::instance().isEnding());
    EXPECT_EQ(user->getPlayCount(), 1);
    EXPECT_TRUE(game.log().contains(c.logged)) << "no line with: " << c.logged;
}

INSTANTIATE_TEST_SUITE_P(
    Copies, GameScreenBrokenSceneTest,
    ::testing::Values(
        BrokenCase{"NoWorldParent", "GameScene.csb", without({"worldParent"}), "wordParent is null"},
        BrokenCase{"EnergyBarIsAText", "GameScene.csb", retyped("energyBar", "Text"),
                   "\"energyBar\" is not a"},
        BrokenCase{"NoHudTexts", "GameScene.csb",
                   without({"distanceText", "unitText", "coinText", "energyText", "pauseButton",
                            "distanceBar", "tapHintPanel", "uiPanel"}),
                   "has no"},
        BrokenCase{"PauseWithoutResume", "PauseDialog.csb", without({"resumeButton", "homeButton"}),
                   "mResumeButton is null"},
        BrokenCase{"PauseUnreadable", "PauseDialog.csb", truncated, "cannot show the pause dialog"},
        BrokenCase{"OfferWithoutButtons", "GameContinueDialog.csb",
                   [](std::string text) {
                       return retyped("costText", "Sprite")(without({"useStarButton", "mainPanel"})(text));
                   },
                   "has no"},
        BrokenCase{"OfferUnreadable", "GameContinueDialog.csb", truncated, "cannot show the continue offer"},
        BrokenCase{"ResultWithoutButtons", "GameOverDialog.csb",
                   [](std::string text) {
                       return retyped("scoreText", "Sprite")(without(
                           {"retryButton", "exitButton", "shareButton", "starBtn", "playerModelNode"})(text));
                   },
                   "mOKButton is null"},
        BrokenCase{"ResultUnreadable", "GameOverDialog.csb", truncated, "cannot show the game-over dialog"}),
    [](const ::testing::TestParamInfo<BrokenCase>& info) { return info.param.name; });

TEST(GameScreenBrokenScene, AnUnreadableGameSceneMakesNoScreenAndThePlayButtonStaysPut) {
    zwtest::HeadlessGame game;
    ASSERT_TRUE(game.booted());
    const auto dir =
        std::filesystem::temp_directory_path() / ("zw-broken-scene-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "GameScene.csb") << truncated(readAsset("GameScene.csb"));
    std::vector<std::string> paths{dir.string() + "/"};
    for (const std::string& p : eng::FileUtils::instance().getSearchPaths()) paths.push_back(p);
    eng::FileUtils::instance().setSearchPaths(paths);
    eng::SceneLoader::purgeCache();
    EXPECT_EQ(GameSceneLayer::createScene(), nullptr);
    game.step(30);
    game.tapNode("playButton");
    game.step(30);
    EXPECT_EQ(zwtest::findGameScreen(), nullptr);
    EXPECT_FALSE(eng::Director::instance().isEnding());
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

}  // namespace
