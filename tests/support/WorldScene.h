// The game world on a scene of its own in a headless game, for cases that build a course's models
// by hand: `folders` are searched before the paths already set (fixtures over the shipped assets).
#pragma once

#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/nodes/Node.h"
#include "world/GameWorld.h"

namespace zwtest {

inline void searchFirst(const std::vector<std::string>& folders) {
    std::vector<std::string> paths = folders;
    for (const std::string& p : eng::FileUtils::instance().getSearchPaths()) paths.push_back(p);
    eng::FileUtils::instance().setSearchPaths(paths);
}

// Replaces the running scene with a new one holding GameWorld::instance(); the caller steps it.
inline eng::Scene* runWorldScene(const std::vector<std::string>& folders = {}) {
    if (!folders.empty()) searchFirst(folders);
    eng::Scene* scene = eng::Scene::create();
    eng::Director::instance().replaceScene(scene);
    scene->addChild(GameWorld::instance());
    return scene;
}

}  // namespace zwtest
