// The dog selection screen: one planet's team at a time, with arrows to the other teams.
#pragma once

#include "ui/ScreenLayer.h"

namespace eng {
class Scene;
}

class DogSelectionSceneLayer : public ScreenLayer {
public:
    static constexpr const char* kSceneFile = "DogSelectionScene.csb";

    static eng::Scene* createScene();
    static DogSelectionSceneLayer* create();
    // Pushes the screen opened at that planet's team (a click on a closed planet).
    static void pushAtPlanet(int planetID);
    bool init() override;

    void setEnterAtSpecificPlanet(int planetID);
    int getCurrentPlanetID() const { return mCurrentPlanetID; }

private:
    int mCurrentPlanetID = 1;
    bool mEnterAtSpecificPlanet = false;
};
