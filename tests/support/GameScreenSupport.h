// Opening the game screen in a headless test as the main screen's play button does, for a player
// who has had the tutorial, and finding it again in the running scene.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "actors/Enemy.h"
#include "engine/core/Director.h"
#include "progression/GameManager.h"
#include "scenes/GameSceneLayer.h"
#include "tests/support/HeadlessGame.h"
#include "world/GameMap.h"
#include "world/GameWorld.h"
#include "world/Player.h"

namespace zwtest {

// The window sizes players have, for tests that play a run at each of them: 320x480 is the design
// size drawn at 2x, the others are phones' (pixels).
struct PlayerWindow {
    const char* name;
    eng::Size pixels;
};

inline auto playerWindows() {
    return ::testing::Values(
        PlayerWindow{"W320x480", {640.f, 960.f}}, PlayerWindow{"W360x640", {360.f, 640.f}},
        PlayerWindow{"W360x780", {360.f, 780.f}}, PlayerWindow{"W720x1280", {720.f, 1280.f}});
}

inline std::string playerWindowName(const ::testing::TestParamInfo<PlayerWindow>& info) {
    return info.param.name;
}

// A headless game whose frame has the parameter's window size.
class PlayerWindowTest : public ::testing::TestWithParam<PlayerWindow> {
protected:
    static HeadlessGame::Options options() {
        HeadlessGame::Options o;
        o.framePixels = GetParam().pixels;
        return o;
    }
    HeadlessGame game{options()};
};

// The running scene's game screen, or nullptr.
inline GameSceneLayer* findGameScreen() {
    eng::Scene* scene = eng::Director::instance().getRunningScene();
    if (!scene) return nullptr;
    for (eng::Node* child : scene->getChildren())
        if (auto* screen = dynamic_cast<GameSceneLayer*>(child)) return screen;
    return nullptr;
}

// Pushes a new game screen over the running scene and steps until it runs; nullptr when it does not.
inline GameSceneLayer* openGameScreen(HeadlessGame& game) {
    GameManager::instance()->turnOffTutorial();
    eng::Director::instance().pushScene(GameSceneLayer::createScene());
    game.step(2);
    return findGameScreen();
}

// A monster just above the dog on the vertical line nearest to it: too near for any line, it hits
// the dog within a few frames (unless collisions are off).
inline void putMonsterOnTheDog(GameWorld* world) {
    Player* dog = world->getPlayer();
    if (!dog) return;
    const std::vector<int>& lines = world->getMap()->getVertLines();
    int line = 0;
    for (size_t i = 0; i < lines.size(); ++i)
        if (std::fabs(float(lines[i]) - dog->getPositionX()) <
            std::fabs(float(lines[line]) - dog->getPositionX()))
            line = static_cast<int>(i);
    world->addEnemyAtLine(Enemy::create(), line, dog->getPositionY() + 30.f);
}

}  // namespace zwtest
