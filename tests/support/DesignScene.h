// A scene of its own at the game's design size (320 points wide, fixed width), run and drawn once:
// the stage of unit cases that build models and layers without a game around them.
#pragma once

#include "engine/core/Director.h"
#include "engine/core/Ref.h"
#include "engine/nodes/Node.h"

namespace zwtest {

inline eng::RefPtr<eng::Scene> runDesignScene() {
    eng::Director& director = eng::Director::instance();
    director.setDesignResolutionSize(320, 480, eng::ResolutionPolicy::FixedWidth);
    eng::RefPtr<eng::Scene> scene = eng::Scene::create();
    director.runWithScene(scene.get());
    director.drawFrame(0.f);
    return scene;
}

}  // namespace zwtest
