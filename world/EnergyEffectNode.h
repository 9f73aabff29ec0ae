// The energy deduction number shown when a line is drawn: the content of "energyEffectNode.csb"
// with its "energyText" text. Fading the node fades every child of the loaded content.
#pragma once

#include <string>

#include "engine/nodes/Node.h"

class EnergyEffectNode : public eng::Node {
public:
    static EnergyEffectNode* create();
    // Loads "energyEffectNode.csb"; without it the node stays empty but usable.
    bool init() override;

    // Shows "%d" of the amount.
    void setEnergy(int amount);
    std::string getEnergyText() const;

    // Passes the opacity on to every child of the loaded content.
    void setOpacity(uint8_t opacity) override;

    eng::Node* getEnergyLabel() const { return mEnergyLabel; }
    eng::Node* getEnergyRoot() const { return mEnergyRoot; }

private:
    eng::Node* mEnergyLabel = nullptr;  // inside mEnergyRoot
    eng::Node* mEnergyRoot = nullptr;   // a child of this node
};
