// A development screen for trying the world's rules by hand (`zigwalk --quick-run`): the game world
// with distance, energy and stars as plain labels, a pause button and the P key, keys 1 to 6 for
// every item effect, free revives, and plain texts for the continue offer and the end of the run
// (which goes through the same record update as the game screen). Tests of the world use it as a
// light host. The game itself runs on GameSceneLayer.
#pragma once

#include <functional>
#include <string>

#include "app/AppDelegate.h"
#include "engine/nodes/Node.h"
#include "world/GameWorldUI.h"

namespace eng {
class DrawNode;
class Label;
}  // namespace eng
class GameWorld;

class QuickRunScene : public eng::Scene, public GameWorldUI {
public:
    static QuickRunScene* create();
    // What the development screen's application loads before the screen: the level configuration,
    // the selected planet's cycles and every map file, as the main screen does.
    static void loadCourse();
    bool init() override;
    void onEnter() override;
    void onExit() override;

    // --- GameWorldUI
    eng::Node* getUINode() override { return this; }
    void showPauseDialog() override;
    void closePauseDialog() override;
    void showInGameUI() override;
    void hideInGameUI() override;
    void updateCoins(bool animated) override;
    void showContinueOffer(bool allowVideo, std::function<void(GameContinueOption)> decide) override;
    void showCapsuleButton(int effectType) override;
    void hideCapsuleButton() override;

    // The capsule button and the C key: sets off the dog's effect while the button shows.
    void pressCapsuleButton();
    // Keys 1 to 6: the dog gets that item effect with a typical capsule value, so every effect can
    // be played before the maps and suits give them.
    void giveItemEffect(int type);
    // Each run starts with this effect, and the capsule button is pressed a second later
    // (`zigwalk --quick-run-effect TYPE`); 0: none.
    void setStartEffect(int type) { mStartEffect = type; }
    eng::Label* getCapsuleButton() const { return mCapsuleButton; }
    // The run ended for good and the screen waits for a tap to start the next.
    bool isRunOver() const { return mRunOver; }

    // The pause button and the P key: pause while running, resume while paused.
    void togglePause();
    // After the run ended: a new one.
    void startNewRun();

    eng::Label* getDistanceLabel() const { return mDistanceLabel; }
    eng::Label* getEnergyLabel() const { return mEnergyLabel; }
    eng::Label* getStarLabel() const { return mStarLabel; }
    eng::Label* getMessageLabel() const { return mMessageLabel; }
    eng::Label* getPauseButton() const { return mPauseButton; }
    bool isContinueOfferShown() const { return static_cast<bool>(mDecide); }
    // Answers a shown continue offer (the R and G keys, the message tap).
    void answerContinueOffer(GameContinueOption option) override;

    QuickRunScene() = default;  // use create(): reference counted

protected:
    ~QuickRunScene() override = default;

    void onWorldEvent(int event, float value);
    void onKey(int key);

    long mFrame = 0;
    GameWorld* mWorld = nullptr;  // the process-wide world, a child while the scene runs
    eng::Label* mDistanceLabel = nullptr;
    eng::Label* mEnergyLabel = nullptr;
    eng::Label* mStarLabel = nullptr;
    eng::Label* mMessageLabel = nullptr;
    eng::Label* mPauseButton = nullptr;
    eng::Label* mCapsuleButton = nullptr;
    eng::Node* mCapsulePicture = nullptr;
    int mStartEffect = 0;
    long mStartEffectPressFrame = -1;
    std::function<void(GameContinueOption)> mDecide;
    bool mAllowVideo = true;
    bool mRunOver = false;
};

// The application object of `zigwalk --quick-run`: the launch sequence, then the development screen.
class QuickRunApp : public AppDelegate {
public:
    explicit QuickRunApp(int startEffect = 0) : mStartEffect(startEffect) {}
    bool applicationDidFinishLaunching() override;

private:
    int mStartEffect;
};
