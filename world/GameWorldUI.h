// What the game world needs of the screen that hosts a run: the in-run UI, the pause dialog, the star
// count, the capsule button, the tutorial UI and the continue offer. The game screen implements it
// and registers itself with GameWorld::setGameUILayer while it is shown; every call has a do-nothing
// default so a host only overrides what it shows.
#pragma once

#include <functional>

namespace eng {
class Node;
}

// The player's answer to the continue offer (the continue dialog reports the same three choices).
enum class GameContinueOption : int {
    WatchAd = 0,      // the rewarded video has finished
    UseStar = 1,      // the stars have already been taken
    NotContinue = 2,  // give up
};

class GameWorldUI {
public:
    virtual ~GameWorldUI() = default;

    // The node the world's dialogs and overlays are added to (the screen itself).
    virtual eng::Node* getUINode() { return nullptr; }

    // Pause: show or close the pause dialog.
    virtual void showPauseDialog() {}
    virtual void closePauseDialog() {}
    // The in-run UI (distance, energy, stars, pause and capsule buttons).
    virtual void showInGameUI() {}
    virtual void hideInGameUI() {}
    // Re-reads the run's and the saved star counts.
    virtual void updateCoins(bool animated) {}
    // A potion was taken: the energy bar's particle.
    virtual void playEnergyParticle() {}
    // The capsule button for an effect the player can set off; hidden otherwise.
    virtual void showCapsuleButton(int effectType) {}
    virtual void hideCapsuleButton() {}
    // The tutorial's reduced UI on or off.
    virtual void setTutorialUI(bool on) {}
    // The continue offer after a death; `allowVideo` false hides the video choice. The screen calls
    // `decide` once with the player's choice.
    virtual void showContinueOffer(bool allowVideo, std::function<void(GameContinueOption)> decide) {}

    // A recorded choice played again (a replay): each takes the path of the player's button, without
    // the button's click, payment or video.
    virtual void pauseRun() {}
    virtual void resumeRun() {}
    virtual void answerContinueOffer(GameContinueOption option) {}
    virtual void reviveAfterEnd() {}
    virtual void quitRun() {}
};
