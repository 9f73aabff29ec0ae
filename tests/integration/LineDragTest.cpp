// Drawing lines in a real run, at the window sizes players have: a drag released on the next
// vertical line, or a few points short of it, makes the line, rightward and leftward alike; one
// released well short of it makes none and costs nothing.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Director.h"
#include "progression/GameManager.h"
#include "scenes/QuickRunScene.h"
#include "tests/support/GameScreenSupport.h"
#include "tests/support/HeadlessGame.h"
#include "world/GameMap.h"
#include "world/GameWorld.h"
#include "world/MapLine.h"
#include "world/Player.h"

namespace {

class LineDragTest : public zwtest::PlayerWindowTest {};

// The end of the newest slope the player drew, or (0, 0) when there is none.
eng::Vec2 newestUserSlopeEnd(GameWorld* world) {
    eng::Vec2 end = eng::Vec2::ZERO;
    for (MapLine* line : world->getMap()->getHoriLines())
        if (line->getType() == MapLine::Type::UserSlope) end = line->getEndPoint();
    return end;
}

TEST_P(LineDragTest, AReleaseOnTheLineOrJustShortOfItMakesTheLineBothWays) {
    ASSERT_TRUE(game.booted());
    QuickRunScene::loadCourse();
    GameManager::instance()->setDebugProperty("noCollision", 1);
    ASSERT_NE(zwtest::openGameScreen(game), nullptr);
    GameWorld* world = GameWorld::instance();
    ASSERT_EQ(world->getState(), GameWorld::State::Running);
    game.step(30);

    const float height = eng::Director::instance().getVisibleSize().height;
    struct Case {
        float fromX, toX;
        bool makesLine;
    } cases[] = {
        {115.f, 205.f, true},                                // released on the line
        {205.f, 115.f, true},                                // the same leftward
        {115.f, 205.f - 5.f, true},                          // a few points short
        {205.f, 115.f + 5.f, true},                          //
        {115.f, 205.f - GameMap::kDropReach + 0.5f, true},   // at the edge of the reach
        {205.f, 115.f + GameMap::kDropReach - 0.5f, true},   //
        {25.f, 115.f - GameMap::kDropReach - 10.f, false},   // well short: no line
        {295.f, 205.f + GameMap::kDropReach + 10.f, false},  //
    };
    float y = height * 0.55f;
    for (const auto& c : cases) {
        const std::string what = std::to_string(c.fromX) + " -> " + std::to_string(c.toX);
        world->getPlayer()->resetPlayerEnergy();
        const int drawn = world->getLineNumberDrawn();
        game.drag({c.fromX, y}, {c.toX, y + 30.f}, 6);
        game.step(2);
        EXPECT_EQ(world->getLineNumberDrawn(), drawn + (c.makesLine ? 1 : 0)) << what;
        if (c.makesLine) {
            const float target =
                c.toX > c.fromX ? c.fromX + GameMap::kVertLineSpacing : c.fromX - GameMap::kVertLineSpacing;
            EXPECT_FLOAT_EQ(newestUserSlopeEnd(world).x, target) << what << ": ends on the next line";
        }
        y += 8.f;  // one above the other, so no two lines share an end
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, LineDragTest, zwtest::playerWindows(), zwtest::playerWindowName);

}  // namespace
