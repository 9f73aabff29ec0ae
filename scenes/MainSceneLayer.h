// The title screen and the root of the screen stack: the selected dog, the star total, the planet
// pages and the buttons to everything else. Every other full screen is pushed over it and pops back
// to it; each time it is entered again it refreshes (stars, dog, planets, newly opened planets).
// The back key asks once ("Click back again to exit", "Tap ..." on a touch screen) and ends the game on a
// second press within four seconds.
#pragma once

#include <ctime>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "ui/ScreenLayer.h"

class GameModel;
class PlanetSelectionView;
namespace eng {
class Scene;
namespace ui {
class Button;
class Text;
}  // namespace ui
}  // namespace eng

class MainSceneLayer : public ScreenLayer {
public:
    static constexpr const char* kSceneFile = "MainSceneLayer.csb";
    // Seconds within which a second back press ends the game.
    static constexpr long kExitWindowSeconds = 4;
    // Opacity of the play button while the pages are between two planets (it does not start then).
    static constexpr uint8_t kPlayBlockedOpacity = 100;
    static constexpr const char* kPlayTitle = "Play";
    static constexpr const char* kClosedPlayTitle = "Locked";

    static eng::Scene* createScene();
    static MainSceneLayer* create();
    bool init() override;
    void onEnter() override;
    void onExit() override;

    void setupGUI();
    void setupPlayerAnimation(eng::Node* root);
    void updateCharacter();
    void updateTotalCoin();
    void updateGUIData();
    void showUI();
    void hideUI();
    void setupPlanetSelection(eng::Node* host);
    void scrollToPlanet(int planetID);
    void onPlanetSelected(int planetID, bool sameAsBefore, int page, int lastPage);
    void onPlanetScrolled(const eng::Vec2& offset);
    void updateChangePlanetButton(int page, int lastPage);
    void updatePlanetState();
    void setPlayButtonEnable(bool enable);
    // Makes the planet of the page shown the selected one when it is open; false when it is closed.
    bool selectShownPlanet();

    void startGame();
    void gotoGameScene();
    void gotoDogSelection();
    void gotoShop();
    void gotoOption();
    void gotoLeaderboard();
    void gotoGmScene();
    void gotoFacebookPage();
    void checkNewVersion();
    void handleExit();
    // "Click back again to exit", or "Tap back again to exit" on a touch screen.
    static const char* exitWarningText();

    PlanetSelectionView* getPlanetSelectionView() const { return mPlanetSelection; }
    eng::ui::Button* getPlayButton() const { return mPlayButton; }
    GameModel* getDogModel() const { return mDogModel.get(); }
    bool isRunStarted() const { return mRunStarted; }
    // For tests of the back key's window: the time of the last press.
    void setLastBackPressTime(std::time_t time) { mLastBackPress = time; }

protected:
    void onBackKey() override { handleExit(); }
    void onViewSizeChanged() override;

private:
    // Pushes a full screen over this one unless a push is already on its way (a double tap on two
    // buttons, or a planet click in the same frames).
    bool pushScreen(eng::Scene* scene);
    void announceNewPlanets();

    eng::ui::Button* mPlayButton = nullptr;
    eng::ui::Button* mGmButton = nullptr;
    eng::ui::Button* mLeftButton = nullptr;
    eng::ui::Button* mRightButton = nullptr;
    eng::ui::Text* mTotalCoinText = nullptr;
    eng::Node* mNewLabel = nullptr;
    std::time_t mLastBackPress = 0;
    bool mRunStarted = false;
    bool mPushPending = false;
    eng::RefPtr<GameModel> mDogModel;
    PlanetSelectionView* mPlanetSelection = nullptr;
};
