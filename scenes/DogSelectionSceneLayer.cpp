#include "scenes/DogSelectionSceneLayer.h"

#include "engine/core/Director.h"

eng::Scene* DogSelectionSceneLayer::createScene() {
    return wrapInScene(create());
}

DogSelectionSceneLayer* DogSelectionSceneLayer::create() {
    return eng::createNode<DogSelectionSceneLayer>();
}

void DogSelectionSceneLayer::pushAtPlanet(int planetID) {
    DogSelectionSceneLayer* layer = create();
    if (!layer) return;
    layer->setEnterAtSpecificPlanet(planetID);
    layer->pushAsScreen();
}

bool DogSelectionSceneLayer::init() {
    if (!initWithSceneFile(kSceneFile)) return false;
    bindButton("backBtn", [this] { close(); });
    return true;
}

void DogSelectionSceneLayer::setEnterAtSpecificPlanet(int planetID) {
    mEnterAtSpecificPlanet = true;
    mCurrentPlanetID = planetID;
}
