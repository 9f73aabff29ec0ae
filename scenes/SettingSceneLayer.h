// The settings screen ("Option.csb"): music and sound effects on or off (at once, and kept across
// restarts), the ghost of the planet's best run drawn with the next runs (off until turned on),
// the tutorial once more at the start of the next run, and the way to the credits.
#pragma once

#include "ui/ScreenLayer.h"

namespace eng {
class Scene;
namespace ui {
class Button;
}
}  // namespace eng

class SettingSceneLayer : public ScreenLayer {
public:
    static constexpr const char* kSceneFile = "Option.csb";
    static constexpr float kBackgroundSpeed = 100.f;
    static constexpr const char* kTutorialAlert = "The tutorial plays at the start of your next run";
    static constexpr float kTutorialNoticeHeight = 0.83f;  // a fraction of the visible height

    static eng::Scene* createScene();
    static SettingSceneLayer* create();
    bool init() override;
    void onEnter() override;

    void setupUI();
    void setupListener();
    void toggleMusic();
    void toggleSoundEffect();
    void toggleGhost();
    // The tutorial button's fading line, on a backing so the drifting stars never eat a letter.
    void showTutorialNotice();

    // The buttons that show the current state of each switch.
    eng::ui::Button* getMusicButton() const { return mMusicButton; }
    eng::ui::Button* getSoundEffectButton() const { return mSEButton; }
    eng::ui::Button* getGhostButton() const { return mGhostButton; }

private:
    // Shows the ON or the OFF button of a panel and returns it.
    static eng::ui::Button* showState(eng::Node* panel, bool on);

    eng::Node* mMusicPanel = nullptr;
    eng::Node* mSEPanel = nullptr;
    eng::Node* mGhostPanel = nullptr;
    eng::ui::Button* mMusicButton = nullptr;
    eng::ui::Button* mSEButton = nullptr;
    eng::ui::Button* mGhostButton = nullptr;
    eng::ui::Button* mCreditButton = nullptr;
    eng::ui::Button* mBackButton = nullptr;
    eng::ui::Button* mTutorialButton = nullptr;
};
