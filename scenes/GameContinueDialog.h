// The continue offer after the dog was hit ("GameContinueDialog.csb", timeline "startup"): revive
// by a rewarded video, revive paid with stars, or give up. The owner's callback hears the first
// choice only and removes the dialog; the dialog never removes itself. A video revives only once it
// has rewarded the player. Too few stars open the star shop over the offer. The back key gives up.
#pragma once

#include <functional>

#include "ui/ScreenLayer.h"
#include "world/GameWorldUI.h"

namespace eng::ui {
class Button;
class Text;
class Widget;
}  // namespace eng::ui

class GameContinueDialog : public ScreenLayer {
public:
    using GameContinueOption = ::GameContinueOption;
    using Callback = std::function<void(GameContinueDialog* sender, GameContinueOption option)>;
    static constexpr int kDefaultReviveCost = 300;

    static GameContinueDialog* create();
    bool init() override;
    void onEnter() override;

    void setReviveCost(int cost);
    int getReviveCost() const { return mReviveCost; }
    bool haveEnoughCoin() const;
    // No video choice: the star button moves to the middle of the panel.
    void hideWatchAd();
    void setCallback(Callback callback) { mCallback = std::move(callback); }
    void doCallback(GameContinueOption option);
    void closeDialog() { close(); }
    // Also drops the video's late answers.
    void close() override;
    // Shown again as built: both choices, undecided, no callback, the cost of a revive now.
    bool reopen() override;
    void runAnimation(const std::string& name);
    // Starts the revive video; false when none could start.
    bool playVideoAd();
    // The star shop over the dialog when the stars do not cover the revive.
    void showAddCoinDialog();

    void onWatchAdClicked();
    void onReviveWithCoin();
    void onNotContinue();

    eng::ui::Button* getStarButton() const { return mUseStarButton; }
    eng::ui::Button* getVideoButton() const { return mUseAdButton; }

protected:
    void setupGUI();
    void onBackKey() override;

    eng::ui::Button* mUseStarButton = nullptr;  // in the scene file's tree
    eng::ui::Button* mUseAdButton = nullptr;
    eng::ui::Widget* mMainPanel = nullptr;
    eng::ui::Text* mCostText = nullptr;
    float mStarButtonY = 0.f;  // where the scene file puts it (hideWatchAd moves it)
    int mReviveCost = kDefaultReviveCost;
    Callback mCallback;
    bool mDecided = false;
};
