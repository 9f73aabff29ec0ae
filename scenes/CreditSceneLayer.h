// The credits screen ("CreditScene.csb"): who made the game, the version, the game's two social
// pages, and the hidden way into developer mode: seven taps on the version open a secret panel
// where the configured developer code (GameConfig "developerCode") switches developer mode on.
#pragma once

#include <string>

#include "ui/ScreenLayer.h"

class SpaceParallaxLayer;
namespace eng {
class Scene;
namespace ui {
class Button;
class TextField;
}  // namespace ui
}  // namespace eng

class CreditSceneLayer : public ScreenLayer {
public:
    static constexpr const char* kSceneFile = "CreditScene.csb";
    // After the fourth tap on the version: "taps" on a touch screen, "clicks" with a mouse.
    static constexpr const char* kMoreClicksAlert = "3 more clicks!";
    static constexpr const char* kMoreTapsAlert = "3 more taps!";
    static constexpr const char* kUnlockedAlert = "Gm mode unlocked";
    static constexpr const char* kWrongCodeAlert = "Don't tell the secret to other";
    // The tap that announces the rest, and the taps after which the panel opens.
    static constexpr int kAnnounceClick = 4;
    static constexpr int kSecretClicks = 7;
    static constexpr float kBackgroundSpeed = 100.f;

    static eng::Scene* createScene();
    // kMoreTapsAlert or kMoreClicksAlert, for the device's pointer.
    static const char* moreClicksAlert();
    static CreditSceneLayer* create();
    bool init() override;
    void onEnter() override;
    // The background's scroll.
    void update(float dt) override;

    void setupUI(eng::Node* root);
    void setupButtonListener(eng::Node* mainPanel);
    void updateVersion();
    void attemptToShowSecret();
    void showSecretPanel();
    void hideSecretPanel();
    // The text typed into the secret field (empty without the field).
    std::string getInputSecret() const;
    void checkSecret();
    void gotoFacebook();
    void gotoTwitter();

    int getClickCount() const { return mClickCount; }
    bool isSecretPanelShown() const;

protected:
    // The back key closes the secret panel first.
    void onBackKey() override;

private:
    void showAlert(const std::string& text, float y);

    SpaceParallaxLayer* mBackground = nullptr;  // a child
    eng::Node* mSecretPanel = nullptr;
    eng::ui::TextField* mSecretTextField = nullptr;
    eng::ui::Button* mVersionButton = nullptr;
    eng::ui::Button* mConfirmButton = nullptr;
    eng::ui::Button* mSecretBackButton = nullptr;
    eng::ui::Button* mBackButton = nullptr;
    int mClickCount = 0;
};
