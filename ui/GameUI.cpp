#include "ui/GameUI.h"

#include <string>

#include "engine/ui/Text.h"
#include "progression/GameManager.h"
#include "progression/UserGameData.h"

void GameUI::updateStarValue(eng::Node* node) {
    if (!node) return;
    auto* text = dynamic_cast<eng::ui::Text*>(node->getChildByName("value"));
    if (!text) return;
    const UserGameData* data = GameManager::instance()->getUserData();
    const int stars = data ? data->getTotalCoin() : 0;
    text->setString(std::to_string(stars));
}
