// The announcement of newly opened planets over the main screen: one planet at a time, each OK (or
// the back key) shows the next of the list in a new layer; after the last one the close callback
// gets the planet last shown.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/Ref.h"
#include "ui/ScreenLayer.h"

namespace eng {
class Timeline;
}

class UnlockPlanetLayer : public ScreenLayer {
public:
    static constexpr const char* kSceneFile = "UnlockPlanetLayer.csb";
    using PlanetCloseCallback = std::function<void(int planetID)>;

    static UnlockPlanetLayer* create();
    bool init() override;

    void setPlanetList(const std::vector<int>& planets);
    const std::vector<int>& getPlanetList() const { return mPlanets; }
    int getPlanetID() const { return mPlanetID; }
    void setParentLayer(eng::Node* parent) { mParentLayer = parent; }
    eng::Node* getParentLayer() const { return mParentLayer; }
    void setCloseCallback(PlanetCloseCallback cb) { mPlanetCloseCallback = std::move(cb); }
    eng::Timeline* getPlanetAction() const { return mPlanetAction.get(); }

    void updatePlanetVisual();
    void setPlanetCsb(const std::string& file, bool locked);
    void setPlanetCsbAnimationForLockState(bool locked);
    // The OK button: the next planet, or the close callback after the last.
    void onOk();

protected:
    void onBackKey() override { onOk(); }

private:
    eng::Node* mParentLayer = nullptr;  // the screen that owns the chain (it outlives it)
    std::vector<int> mPlanets;
    int mPlanetID = 0;
    eng::Node* mNameSprite = nullptr;
    eng::Node* mPlanetNode = nullptr;
    eng::Node* mMainPanel = nullptr;
    eng::RefPtr<eng::Node> mPlanetSceneNode;
    eng::RefPtr<eng::Timeline> mPlanetAction;
    PlanetCloseCallback mPlanetCloseCallback;
};
