// The dog selection screen: the team of one planet at a time (five rows), arrows to the other
// teams, the number of the team's members owned and the star balance. Selecting an owned dog makes it the dog
// of the next run; a locked dog can be bought with stars (or the star shop opens).
#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "ui/ScreenLayer.h"

class DogSelectItemView;
namespace eng {
class Scene;
namespace ui {
class Button;
class ListView;
class Text;
}  // namespace ui
}  // namespace eng

class DogSelectionSceneLayer : public ScreenLayer {
public:
    static constexpr const char* kSceneFile = "DogSelectionScene.csb";
    // Rows of the list: a team has at most this many dogs.
    static constexpr int kItemCount = 5;

    static eng::Scene* createScene();
    static DogSelectionSceneLayer* create();
    // The screen opened at that planet's team (a click on a closed planet), as a scene or pushed.
    static eng::Scene* createSceneAtPlanet(int planetID);
    static void pushAtPlanet(int planetID);
    bool init() override;
    void onEnter() override;

    void setEnterAtSpecificPlanet(int planetID);
    void onSelectDog(int dogID);
    void onChangePlanet(int planetID);
    void refreshItemView(int dogID);
    // A dog of the shown team was just bought: its row, the members owned and the balance.
    void onDogBought(int dogID);
    void updateTotalCoin();
    int getPlanetIDWithChange(int delta) const;
    void hideView();
    void showView();
    void setupDogListView();
    void setupPlanetBtn();
    void updateUnlockText();
    void updatePlanetIcon();
    void setupFirstLastPlanet();
    void refreshPlanetBtnVisibleState();

    int getCurrentPlanetID() const { return mCurrentPlanetID; }
    int getCurrentDogID() const { return mCurrentDogID; }
    int getFirstPlanetID() const { return mFirstPlanetID; }
    int getLastPlanetID() const { return mLastPlanetID; }
    DogSelectItemView* getItem(int index) const;

private:
    eng::Node* mUpperPanel = nullptr;
    eng::ui::Text* mUnlockText = nullptr;
    eng::ui::Text* mTotalCoinText = nullptr;
    eng::ui::ListView* mDogListView = nullptr;
    eng::ui::Button* mNextButton = nullptr;
    eng::ui::Button* mPreviousButton = nullptr;
    eng::Node* mPlanetSprite = nullptr;
    std::vector<eng::RefPtr<DogSelectItemView>> mItems;
    int mCurrentDogID = 0;
    int mCurrentPlanetID = 1;
    int mFirstPlanetID = 1;
    int mLastPlanetID = 1;
    bool mPlanetChosen = false;
};
