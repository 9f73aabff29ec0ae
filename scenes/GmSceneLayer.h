// The developer screen ("GmScene.csb"), reached from the main screen once developer mode is on: a
// scrolling list of buttons that reset or grant progress (stars, records, tutorial, planets, dogs),
// switch run debugging on or off ("noCollision", "noBackground") and choose a fixed map for runs.
#pragma once

#include "ui/ScreenLayer.h"

namespace eng {
class Scene;
namespace ui {
class Button;
}
}  // namespace eng

class GmSceneLayer : public ScreenLayer {
public:
    static constexpr const char* kSceneFile = "GmScene.csb";
    static constexpr const char* kNoCollision = "noCollision";
    static constexpr const char* kNoBackground = "noBackground";
    static constexpr int kAddedStars = 1000;
    static constexpr const char* kRecordClearedAlert = "Player Record is cleared";
    // Space above the first row of buttons.
    static constexpr float kListTopMargin = 10.f;

    static eng::Scene* createScene();
    static GmSceneLayer* create();
    bool init() override;
    void onEnter() override;

    void setupUI();
    void showDebugMapView();
    void showPlayerRecord();
    void clearPlayerRecord();
    void showDogSelectDialog();
    void toggleCollision();
    void updateCollisionButton();
    void toggleBackground();
    void updateBackgroundButton();
    void addStars();
    void resetStars();

protected:
    void onViewSizeChanged() override;
    // The back key closes the record console first.
    void onBackKey() override;

private:
    void fitScrollContent();

    eng::ui::Button* mCollisionButton = nullptr;
    eng::ui::Button* mBackgroundButton = nullptr;
};
