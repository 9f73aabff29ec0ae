// The developer's map chooser ("DebugMapLayer.csb"), a dialog over the developer screen: every
// loaded map as a button (five a row, by id); the chosen map is used for every run until reset.
#pragma once

#include "ui/ScreenLayer.h"

namespace eng::ui {
class ScrollView;
class Text;
}  // namespace eng::ui

class DebugMapView : public ScreenLayer {
public:
    static constexpr const char* kSceneFile = "DebugMapLayer.csb";
    static constexpr int kColumns = 5;
    static constexpr float kRowHeight = 20.f;
    static constexpr float kFirstRowOffset = 10.f;
    static constexpr float kFontSize = 15.f;

    static DebugMapView* create();
    bool init() override;

    void setupUI(eng::Node* root);
    void setupDebugMapList(eng::ui::ScrollView* scrollView);
    void setDebugMap(int mapID);
    void updateCurrentMap();

    eng::ui::Text* getCurrentMapText() const { return mCurrentMapText; }

private:
    eng::ui::Text* mCurrentMapText = nullptr;
};
