// Small helpers of the menu screen tests: finding a screen of a kind in the running scene, tapping
// a widget of one layer (names repeat across rows and pages), setting the star balance.
#pragma once

#include <string>

#include "engine/nodes/Node.h"
#include "progression/GameManager.h"
#include "progression/UserGameData.h"
#include "tests/support/HeadlessGame.h"

namespace zwtest {

// Depth-first: the first node of kind T at or below `node` (visible or not).
template <class T>
T* findOfKind(eng::Node* node) {
    if (!node) return nullptr;
    if (auto* typed = dynamic_cast<T*>(node)) return typed;
    for (eng::Node* child : node->getChildren()) {
        if (T* found = findOfKind<T>(child)) return found;
    }
    return nullptr;
}

// Taps the centre of `root`'s descendant named `name`; false when there is none.
inline bool tapIn(HeadlessGame& game, eng::Node* root, const std::string& name) {
    eng::Node* node = root ? root->findDescendantByName(name) : nullptr;
    if (!node) return false;
    game.tap(HeadlessGame::centreOf(node));
    return true;
}

inline void setStars(int stars) {
    UserGameData* user = GameManager::instance()->getUserData();
    user->addCoin(stars - user->getTotalCoin());
}

inline int stars() {
    return GameManager::instance()->getUserData()->getTotalCoin();
}

}  // namespace zwtest
