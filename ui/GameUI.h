// Game-specific view helpers shared by several screens.
#pragma once

namespace eng {
class Node;
}

class GameUI {
public:
    // Writes the star balance into the node's child text named "value"; missing ones are ignored.
    static void updateStarValue(eng::Node* node);
    // Shows what the player must know about their saves (GameManager::takeSaveNotice), if anything,
    // as a fading text on parent; the first screen calls it whenever it is entered.
    static void showSaveNotice(eng::Node* parent);
};
