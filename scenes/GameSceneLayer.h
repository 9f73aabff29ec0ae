// The in-run screen ("GameScene.csb"): hosts the one game world inside its layout, shows the
// heads-up display (distance with the metre ring, stars, energy bar and text, capsule and pause
// buttons, tap hint), reacts to the world's events and answers with its dialogs: the pause, the
// continue offer after a hit, and at the end of a run the records, then the game-over dialog with
// play again, home, one more revive and share.
//
// Widgets the scene file may lack are left out (logged); the HUD's per-frame updates write texts
// into fixed buffers and allocate nothing. The back key pauses a running run.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/actions/IntervalActions.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "ui/ScreenLayer.h"
#include "world/GameWorldUI.h"

namespace eng {
class Node;
class ParticleSystem;
class Scene;
namespace ui {
class Button;
class LoadingBar;
class Text;
class Widget;
}  // namespace ui
}  // namespace eng
class CircularMaskNode;
class GameContinueDialog;
class GameOverDialog;
class GameWorld;
class PauseDialog;
class UnlockDogLayer;
class SpaceParallaxLayer;
enum class GameWorldEvent : int;

class GameSceneLayer : public ScreenLayer, public GameWorldUI {
public:
    static constexpr const char* kSceneFile = "GameScene.csb";
    static constexpr float kDistanceFontSize = 100.f;
    static constexpr float kUnitFontSize = 80.f;
    static constexpr float kEnergyParticleTime = 0.7f;

    static eng::Scene* createScene();
    static GameSceneLayer* create();
    // For looking at the dialogs (`zigwalk --open-screen game-pause`): pushes the screen for a
    // player who has had the tutorial and, a second into the run, opens "pause", "continue" or
    // "over" (a run ended with the revives used up); "over-bonus" ends a run of 35 s without
    // monsters, long enough for the bonus stars; "countdown" pauses half a second into the run
    // and resumes at once (the "3" shows at 60 frames). False for another name.
    static bool pushWithDialog(const std::string& dialog);
    // Pauses the run of the game screen on top of the running scene, if a run is going there (the
    // game going to the background). Creates nothing when there is no such screen.
    static void pauseShownRun();
    bool init() override;
    void onEnter() override;
    void onExit() override;

    // --- the world's side
    void handleWorldEvent(GameWorld* sender, GameWorldEvent event, float value);
    void showGameUI();
    void hideGameUI();
    void showGameWorld();
    void hideGameWorld();
    void updateCoins(bool animated) override;
    void playEnergyParticle() override;
    void enableCapsuleButton(int effectType);
    void disableCapsuleButton();
    void showPauseDialog() override;
    void closePauseDialog() override;
    void setTutorialUI(bool on) override;
    // A scene file's "active" animation played once at `position` (the tutorial's hints); with
    // `removeAtEnd` it goes when it has played. nullptr when the file cannot be loaded.
    eng::Node* addOneTimeAnimation(const std::string& csb, const eng::Vec2& position, float scale,
                                   bool removeAtEnd);
    void setStartOnEnter(bool on) { mStartOnEnter = on; }

    // --- GameWorldUI
    eng::Node* getUINode() override { return this; }
    void showInGameUI() override { showGameUI(); }
    void hideInGameUI() override { hideGameUI(); }
    void showCapsuleButton(int effectType) override { enableCapsuleButton(effectType); }
    void hideCapsuleButton() override { disableCapsuleButton(); }
    void showContinueOffer(bool allowVideo, std::function<void(GameContinueOption)> decide) override;
    void pauseRun() override { pauseGame(); }
    void resumeRun() override { onResumeGame(); }
    void answerContinueOffer(GameContinueOption option) override;
    void reviveAfterEnd() override { onGameOverRevive(); }
    void quitRun() override { onBackHome(); }

    // --- the run
    void startGame();
    // Metres (maybe fractional): whole metres as text, the fraction on the ring.
    void setPlayerDistance(float metres);
    void setupEnergy();
    void updateEnergy(int energy);
    // The pause button: only while the run is running.
    void pauseGame();
    void onResumeGame();
    void onBackHome();

    // --- the end of a run: the dogs this run unlocked (or a dog offered), then the result
    void showUnlockedDogs(const std::vector<int>& dogs);
    void showDogSuggestion(int dogID);
    void showGameOverDialog();
    void removeDialog();
    void onGameOverPlayAgain();
    void onGameOverBackHome();
    void onGameOverRevive();
    void onGameOverShare();

    // --- what is on screen (tests, the autoplay)
    GameOverDialog* getGameOverDialog() const { return mGameOverDialog.get(); }
    PauseDialog* getPauseDialog() const { return mPauseDialog.get(); }
    GameContinueDialog* getContinueDialog() const { return mContinueDialog.get(); }
    // The effect the capsule button sets off (0: the button is hidden).
    int getCapsuleEffectType() const { return mCapsuleEffectType; }
    CircularMaskNode* getDistanceMask() const { return mDistanceMask; }
    int getDistanceDigits() const { return mDistanceDigits; }
    SpaceParallaxLayer* getParallaxLayer() const { return mParallaxLayer; }
    eng::ui::Button* getPauseButton() const { return mPauseButton; }
    eng::ui::Button* getCapsuleButton() const { return mCapsuleButton; }

    GameSceneLayer() = default;  // use create(): reference counted

protected:
    ~GameSceneLayer() override;
    void setupWidgets();
    void logScreenInfo();
    void onGameOver();
    void endRun();
    void goHome();
    void onBackKey() override;
    // The layout and the space background follow a resized window.
    void onViewSizeChanged() override;
    // Places the unit text right after the distance digits.
    void placeUnitText();
    // Tells the world where item effect panels show: below the top bar, at the current size.
    void placeItemEffectUI();

    eng::ui::Text* mDistanceText = nullptr;  // widgets of the scene file's tree
    eng::ui::Text* mUnitText = nullptr;
    eng::ui::Text* mCoinText = nullptr;
    eng::ui::Text* mDebugText = nullptr;
    eng::ui::Text* mEnergyText = nullptr;
    eng::RefPtr<GameOverDialog> mGameOverDialog;
    eng::Node* mTopPanel = nullptr;
    eng::Node* mUIPanel = nullptr;
    eng::Node* mWorldParent = nullptr;
    eng::Node* mDistanceBar = nullptr;
    CircularMaskNode* mDistanceMask = nullptr;  // a child of the distance bar
    eng::ui::LoadingBar* mEnergyBar = nullptr;
    eng::RefPtr<PauseDialog> mPauseDialog;
    SpaceParallaxLayer* mParallaxLayer = nullptr;  // a child, or null
    eng::Node* mTapHintPanel = nullptr;
    eng::ui::Button* mPauseButton = nullptr;
    eng::ui::Button* mCapsuleButton = nullptr;
    eng::ParticleSystem* mEnergyParticle = nullptr;
    bool mStartOnEnter = true;
    int mDistanceDigits = 1;
    float mCoinTextScale = 1.f;
    eng::RefPtr<eng::ScaleTo> mCoinPop;  // the counter's pop, back to mCoinTextScale

    eng::RefPtr<GameContinueDialog> mContinueDialog;
    // The end-of-run dialogs, kept once built and shown again (reopen) at the next run's end, so
    // that a run ending builds nothing; null until the first one is built.
    eng::RefPtr<GameContinueDialog> mKeptContinueDialog;
    eng::RefPtr<GameOverDialog> mKeptGameOverDialog;
    // The dog announcements, kept the same way (a chain of them shows two at a time).
    std::vector<eng::RefPtr<UnlockDogLayer>> mKeptUnlockLayers;
    UnlockDogLayer* takeUnlockLayer();
    // The world's answer to the continue offer that is open.
    std::function<void(GameContinueOption)> mContinueDecide;
    int mCapsuleEffectType = 0;
    bool mStarted = false;
    bool mTutorialRun = false;  // the run shown began with the tutorial  // the first entry started a run (a
                                // screen covered and shown again does not)
    int mShownMetres = -1;
    int mShownEnergy = -1;
    int mShownTotal = -1;
};
