/*
 * Shows one newly opened planet per layer, taken from the front of a list. Setting the list picks
 * the planet and loads its name picture and scene, so it has to follow init, which finds the nodes
 * they go into. OK drops that planet and opens a new layer for the rest, or gives the shown ID to
 * the close callback when none remain.
 */
#include "scenes/UnlockPlanetLayer.h"

#include <cstdio>

#include "engine/actions/IntervalActions.h"
#include "engine/scenefile/SceneLoader.h"
#include "engine/scenefile/Timeline.h"
#include "scenes/PlanetItemView.h"

UnlockPlanetLayer* UnlockPlanetLayer::create() {
    return eng::createNode<UnlockPlanetLayer>();
}

bool UnlockPlanetLayer::init() {
    if (!initWithSceneFile(kSceneFile)) return false;
    mMainPanel = findWidget<eng::Node>("mainPanel");
    mPlanetNode = findWidget<eng::Node>("planetNode");
    mNameSprite = findWidget<eng::Node>("nameSprite");
    bindButton("okBtn", [this] { onOk(); });
    if (mMainPanel) {
        mMainPanel->setScale(0.1f);
        mMainPanel->runAction(eng::ScaleTo::create(0.2f, 1.f));
    }
    return true;
}

void UnlockPlanetLayer::setPlanetList(const std::vector<int>& planets) {
    mPlanets = planets;
    mPlanetID = mPlanets.empty() ? 0 : mPlanets.front();
    updatePlanetVisual();
}

void UnlockPlanetLayer::updatePlanetVisual() {
    // An empty list leaves ID 0, which has no pictures to load.
    if (mPlanetID <= 0) return;
    char name[64];
    // The ID is padded to three digits: planet 7 gives planet/planet_007_name.png.
    std::snprintf(name, sizeof name, "planet/planet_%03d_name.png", mPlanetID);
    eng::setNodePicture(mNameSprite, name);
    std::snprintf(name, sizeof name, "planetGUI/planet_gui_%03d.csb", mPlanetID);
    setPlanetCsb(name, false);
}

void UnlockPlanetLayer::setPlanetCsb(const std::string& file, bool locked) {
    PlanetItemView::attachPlanetScene(mPlanetNode, file, locked, "UnlockPlanetLayer:", mPlanetSceneNode,
                                      mPlanetAction);
}

void UnlockPlanetLayer::setPlanetCsbAnimationForLockState(bool locked) {
    PlanetItemView::playLockState(mPlanetAction.get(), locked);
}

void UnlockPlanetLayer::onOk() {
    // A second press during closing would otherwise open the next planet twice.
    if (isClosing()) return;
    const int shown = mPlanetID;
    // The front entry is the planet on show: [4, 5] leaves [5] for the next layer.
    if (!mPlanets.empty()) mPlanets.erase(mPlanets.begin());
    if (mParentLayer) {
        if (!mPlanets.empty()) {
            UnlockPlanetLayer* next = UnlockPlanetLayer::create();
            if (next) {
                next->setPlanetList(mPlanets);
                next->setParentLayer(mParentLayer);
                next->setCloseCallback(mPlanetCloseCallback);
                next->showAsDialog(mParentLayer);
            }
        } else if (mPlanetCloseCallback) {
            PlanetCloseCallback callback = std::move(mPlanetCloseCallback);
            mPlanetCloseCallback = nullptr;
            callback(shown);
        }
    }
    close();
}
