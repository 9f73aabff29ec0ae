// Opening the game screen in a headless test as the main screen's play button does, for a player
// who has had the tutorial, and finding it again in the running scene.
#pragma once

#include "engine/core/Director.h"
#include "progression/GameManager.h"
#include "scenes/GameSceneLayer.h"
#include "tests/support/HeadlessGame.h"

namespace zwtest {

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

}  // namespace zwtest
