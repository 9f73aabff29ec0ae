// Sharing a score whose picture cannot be written (here: the headless renderer has no render
// targets, as a device without them): the game-over dialog's share button tells the player, and
// nothing is handed to the platform's share function.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Director.h"
#include "engine/nodes/Label.h"
#include "platform/headless/HeadlessServices.h"
#include "progression/GameManager.h"
#include "scenes/GameSceneLayer.h"
#include "scenes/QuickRunScene.h"
#include "tests/support/GameScreenSupport.h"
#include "tests/support/HeadlessGame.h"
#include "ui/ScreenLayer.h"
#include "world/GameWorld.h"

namespace {

bool showsLabel(const eng::Node* node, const std::string& text) {
    if (!node) return false;
    if (auto* label = dynamic_cast<const eng::Label*>(node); label && label->getString() == text) return true;
    for (eng::Node* child : node->getChildren())
        if (showsLabel(child, text)) return true;
    return false;
}

TEST(ShareFailureTest, APictureThatCannotBeWrittenIsNotSharedAndThePlayerIsTold) {
    zwtest::HeadlessGame game;
    ASSERT_TRUE(game.booted());
    QuickRunScene::loadCourse();
    GameManager::instance()->setDebugProperty("noCollision", 1);
    GameSceneLayer* screen = zwtest::openGameScreen(game);
    ASSERT_NE(screen, nullptr);
    game.step(60);
    GameWorld::instance()->handleGameOver();
    ASSERT_TRUE(game.platform().stepUntil([&] { return screen->getContinueDialog() != nullptr; }, 180));
    game.step(20);
    ASSERT_TRUE(game.tapNode("noButton"));
    ASSERT_TRUE(game.platform().stepUntil([&] { return screen->getGameOverDialog() != nullptr; }, 180));
    game.step(20);

    ASSERT_TRUE(game.tapNode("shareButton"));
    game.step(ScreenLayer::kDoubleTapFrames + 2);
    EXPECT_TRUE(showsLabel(game.runningScene(), GameManager::kShareFailedText));
    EXPECT_TRUE(game.log().contains("could not save the picture"));
    EXPECT_FALSE(game.log().contains("file saved"));
    EXPECT_EQ(eng::HeadlessServices::bridge()->shares(), 0);
}

}  // namespace
