// Energy deduction number: "energyEffectNode.csb" with its "energyText" text.
#include "world/EnergyEffectNode.h"

#include <cstdio>

#include "engine/core/Log.h"
#include "engine/scenefile/SceneLoader.h"
#include "engine/ui/Text.h"

namespace {
constexpr const char* kSceneFile = "energyEffectNode.csb";
constexpr const char* kTextName = "energyText";
}  // namespace

EnergyEffectNode* EnergyEffectNode::create() {
    return eng::createNode<EnergyEffectNode>();
}

// Succeeds even when the scene file is missing, leaving both pointers null; setEnergy(),
// getEnergyText() and setOpacity() each check for that.
bool EnergyEffectNode::init() {
    eng::Node* root = eng::SceneLoader::createNode(kSceneFile);
    if (!root) {
        ENG_LOGE("EnergyEffectNode: cannot create the node: %s", kSceneFile);
        return true;  // an empty number still fades and removes itself
    }
    addChild(root);
    mEnergyRoot = root;
    mEnergyLabel = root->findDescendantByName(kTextName);
    if (!mEnergyLabel) ENG_LOGE("EnergyEffectNode: no %s in %s", kTextName, kSceneFile);
    return true;
}

void EnergyEffectNode::setEnergy(int amount) {
    auto* text = dynamic_cast<eng::ui::Text*>(mEnergyLabel);
    if (!text) return;
    // Room for any 32-bit int: "-2147483648" takes 11 characters and the terminator.
    char value[16];
    std::snprintf(value, sizeof value, "%d", amount);
    text->setString(value);
}

std::string EnergyEffectNode::getEnergyText() const {
    auto* text = dynamic_cast<eng::ui::Text*>(mEnergyLabel);
    return text ? text->getString() : std::string();
}

// A fade on this node arrives here at each step and is copied to the root's direct children, the
// root's own opacity being left alone. The same path lets EffectLayer restore a reused number with
// a single setOpacity(255).
void EnergyEffectNode::setOpacity(uint8_t opacity) {
    eng::Node::setOpacity(opacity);
    if (!mEnergyRoot) return;
    for (eng::Node* child : mEnergyRoot->getChildren()) child->setOpacity(opacity);
}
