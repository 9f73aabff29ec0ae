// The star shop: the store's star packs as rows, a purchase behind a progress panel and its outcome
// in an alert. A full screen (createScene) or a dialog layer over another screen (create).
#pragma once

#include "ui/ScreenLayer.h"

namespace eng {
class Scene;
}

class CoinShopSceneLayer : public ScreenLayer {
public:
    static constexpr const char* kSceneFile = "CoinShopScene.csb";

    static eng::Scene* createScene();
    static CoinShopSceneLayer* create();
    bool init() override;
    // Opens the full-screen shop because `missing` more stars are needed, and says so.
    static void pushForMissingStars(int missing);

    bool getIsDialogMode() const { return mDialogMode; }
    void setIsDialogMode(bool on) { mDialogMode = on; }

private:
    bool mDialogMode = true;
};
