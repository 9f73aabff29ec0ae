// The main screen played headless through the real launch: it is the first scene, shows the star
// total and one page per planet, starts a run from the play button or an open planet's page (once
// for a double tap), sends a closed planet's page to its dog team, announces planets whose team was
// completed, and asks before the back key ends the game.
#include <gtest/gtest.h>

#include <string>

#include "actors/GameModel.h"
#include "engine/core/Director.h"
#include "engine/nodes/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "mapgen/MapLevelManager.h"
#include "progression/DogData.h"
#include "progression/DogManager.h"
#include "progression/GameManager.h"
#include "progression/PlanetData.h"
#include "progression/PlanetManager.h"
#include "progression/PlayerGameResult.h"
#include "progression/UserGameData.h"
#include "scenes/DogSelectItemView.h"
#include "scenes/DogSelectionSceneLayer.h"
#include "scenes/MainSceneLayer.h"
#include "scenes/PlanetItemView.h"
#include "scenes/PlanetSelectionView.h"
#include "scenes/UnlockPlanetLayer.h"
#include "tests/support/HeadlessGame.h"
#include "ui/KvPageView.h"
#include "world/GameWorld.h"

using zwtest::HeadlessGame;

namespace {

// Drives the booted game through its main screen with taps, back presses and frame steps, then
// checks the scene tree, the director's scene stack and the progression singletons. The search
// below walks a tree depth first and returns the first node of the wanted type, or null, so
// finding no MainSceneLayer in the running scene also serves as the sign that another screen has
// taken over. Steps after an input give scene changes and page scrolling time to happen before the
// checks.
template <class T>
T* findInScene(eng::Node* node) {
    if (!node) return nullptr;
    if (auto* typed = dynamic_cast<T*>(node)) return typed;
    for (eng::Node* child : node->getChildren()) {
        if (T* found = findInScene<T>(child)) return found;
    }
    return nullptr;
}

// GoogleTest constructs the fixture anew for each test, so each one boots its own HeadlessGame and
// takes its own path from the first screen.
class MainScreenTest : public ::testing::Test {
protected:
    // Searches the running scene only, so the result is null while another scene covers the main
    // screen. Callers that dereference it directly must be back on the main screen first.
    MainSceneLayer* mainScreen() { return findInScene<MainSceneLayer>(game.runningScene()); }
    // Null both when no node has the name and when the node found is not a button.
    eng::ui::Button* button(const std::string& name) {
        return dynamic_cast<eng::ui::Button*>(game.findNode(name));
    }
    // Pages count from 0 while planet IDs count from 1: page 1 shows planet 2. A failed assertion
    // here returns from this helper only, and the calling test goes on.
    void tapPage(int page) {
        PlanetItemView* item = mainScreen()->getPlanetSelectionView()->getPlanetItemViewAtPage(page);
        ASSERT_NE(item, nullptr);
        game.tap(HeadlessGame::centreOf(item->view().find<eng::Node>("touchPanel")));
    }
    // Covers the main screen with another screen and comes back, so it is entered again.
    void leaveAndComeBack() {
        eng::Director::instance().pushScene(DogSelectionSceneLayer::createScene());
        // The pushed screen must be running before the back press, or the press would reach the
        // main screen and raise its question about ending the game.
        game.step(2);
        game.pressBack();
        game.step(2);
    }

    HeadlessGame game;
};

TEST_F(MainScreenTest, TheGameOpensOnTheMainScreenWithStarsAndAPagePerPlanet) {
    ASSERT_TRUE(game.booted());
    MainSceneLayer* main = mainScreen();
    ASSERT_NE(main, nullptr) << "the first scene is the main screen";
    auto* stars = dynamic_cast<eng::ui::Text*>(game.findNode("totalCoinText"));
    ASSERT_NE(stars, nullptr);
    EXPECT_EQ(stars->getString(), std::to_string(GameManager::instance()->getUserData()->getTotalCoin()));
    PlanetSelectionView* planets = main->getPlanetSelectionView();
    ASSERT_NE(planets, nullptr);
    // The last page is a zero-based index, hence the added one to compare it with the number of
    // planets.
    EXPECT_EQ(planets->getLastPage() + 1,
              static_cast<int>(PlanetManager::instance()->getPlanetList().size()));
    EXPECT_EQ(planets->getSelectedPlanetID(), 1);
    EXPECT_FALSE(button("leftButton")->isVisible()) << "no previous planet on the first page";
    EXPECT_TRUE(button("rightButton")->isVisible());
    EXPECT_TRUE(button("playButton")->isEnabled());
    ASSERT_NE(main->getDogModel(), nullptr);
    EXPECT_FALSE(main->getDogModel()->getChildren().empty()) << "the selected dog is shown";
    // A closed planet tells how much of its team is owned.
    PlanetItemView* second = planets->getPlanetItemViewAtPage(1);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->isLocked());
    // Looked up beneath this page's own lock panel, so the text read belongs to planet 2 and not
    // to another page.
    auto* info = eng::ui::findWidget<eng::ui::Text>(second->view().find<eng::Node>("lockPanel"), "infoText");
    ASSERT_NE(info, nullptr);
    // The 0 is the team's progress: this test has unlocked none of its dogs.
    EXPECT_EQ(info->getString(), PlanetItemView::unlockText(PlanetManager::instance()->getPlanetName(2), 0));
}

TEST_F(MainScreenTest, PlayStartsOneRunEvenOnADoubleTap) {
    ASSERT_TRUE(game.booted());
    // Kept because the main scene stays on the stack beneath the run, where mainScreen() no longer
    // finds it.
    eng::Scene* mainScene = game.runningScene();
    const eng::Vec2 play = HeadlessGame::centreOf(game.findNode("playButton"));
    game.tap(play);
    game.tap(play);
    game.step(2);
    // Two scenes are the main screen and one run; a second run started by the second tap would
    // make three.
    EXPECT_EQ(eng::Director::instance().getSceneStackSize(), 2u);
    EXPECT_NE(game.runningScene(), mainScene);
    EXPECT_TRUE(findInScene<MainSceneLayer>(mainScene)->isRunStarted());
}

TEST_F(MainScreenTest, PagingToAClosedPlanetBlocksPlayAndItsPageOpensItsDogTeam) {
    ASSERT_TRUE(game.booted());
    ASSERT_TRUE(game.tapNode("rightButton"));
    // Checked before the scroll has finished: play is dimmed while the pages move. Once they rest,
    // the opacity is back at 255 and a closed planet shows through the disabled state instead.
    EXPECT_EQ(button("playButton")->getOpacity(), MainSceneLayer::kPlayBlockedOpacity);
    game.step(40);
    PlanetSelectionView* planets = mainScreen()->getPlanetSelectionView();
    EXPECT_EQ(planets->getCurrentPage(), 1);
    EXPECT_EQ(planets->getSelectedPlanetID(), 2);
    EXPECT_EQ(button("playButton")->getOpacity(), 255);
    EXPECT_FALSE(button("playButton")->isEnabled()) << "planet 2 is closed";
    // The page view's planet and the manager's selection are separate: the view now reports 2
    // while the manager keeps 1, the planet last open to play.
    EXPECT_EQ(PlanetManager::instance()->getSelectedPlanet(), 1) << "a closed planet is not selected";
    EXPECT_TRUE(button("leftButton")->isVisible());

    tapPage(1);
    game.step(2);
    auto* dogs = findInScene<DogSelectionSceneLayer>(game.runningScene());
    ASSERT_NE(dogs, nullptr) << "a closed planet's page leads to its dog team";
    EXPECT_EQ(dogs->getCurrentPlanetID(), 2);
    game.pressBack();
    game.step(2);
    EXPECT_NE(mainScreen(), nullptr) << "back returns to the main screen";
}

TEST_F(MainScreenTest, PlayPlaysThePlanetShownAfterItsTeamWasBoughtFromItsPage) {
    ASSERT_TRUE(game.booted());
    ASSERT_TRUE(game.tapNode("rightButton"));
    game.step(40);
    ASSERT_EQ(mainScreen()->getPlanetSelectionView()->getSelectedPlanetID(), 2);
    EXPECT_EQ(button("playButton")->getTitleText(), MainSceneLayer::kClosedPlayTitle) << "plainly closed";
    // All of the team but its last dog owned; the last one is bought on the team's screen.
    const std::vector<int> team = PlanetManager::instance()->getPlanetData(2)->getDogList();
    // Stops one short of the end: a team of four would have its dogs at 0, 1 and 2 unlocked here,
    // leaving the one at 3 to buy. The team must not be empty, as back() below needs an element.
    for (size_t i = 0; i + 1 < team.size(); ++i) DogManager::instance()->unlock(team[i]);
    const int last = team.back();
    // Adds the full price on top of whatever the player holds, so the purchase cannot fail for
    // lack of stars.
    GameManager::instance()->getUserData()->addCoin(DogManager::instance()->getDogData(last)->getPrice());
    tapPage(1);
    game.step(2);
    auto* dogs = findInScene<DogSelectionSceneLayer>(game.runningScene());
    ASSERT_NE(dogs, nullptr);
    ASSERT_EQ(dogs->getCurrentPlanetID(), 2);
    // Rows are zero-based and expected in the team's order; the ID check below confirms that this
    // row is the dog left to buy.
    DogSelectItemView* row = dogs->getItem(static_cast<int>(team.size()) - 1);
    ASSERT_EQ(row->getDogID(), last);
    game.tap(HeadlessGame::centreOf(row->view().find<eng::Node>("unlockBtn")));
    game.step(2);
    ASSERT_FALSE(DogManager::instance()->isLocked(last));
    game.pressBack();  // the purchase's announcement
    game.step(2);
    game.pressBack();  // the dog screen
    game.step(2);
    ASSERT_NE(mainScreen(), nullptr);
    // Pressed only when the announcement is up. Otherwise the back key would go to the main screen
    // and ask about ending the game.
    if (findInScene<UnlockPlanetLayer>(game.runningScene())) {
        game.pressBack();  // the planet's announcement
        game.step(40);
    }
    EXPECT_EQ(mainScreen()->getPlanetSelectionView()->getCurrentPage(), 1);
    ASSERT_TRUE(button("playButton")->isEnabled());
    EXPECT_EQ(button("playButton")->getTitleText(), MainSceneLayer::kPlayTitle);
    ASSERT_TRUE(game.tapNode("playButton"));
    game.step(3);
    ASSERT_EQ(mainScreen(), nullptr) << "a run started";
    game.step(30);
    // Three places have to agree on planet 2: the manager's selection, the level manager's course
    // and the result of the run. A run that still used the earlier selection would report 1.
    EXPECT_EQ(PlanetManager::instance()->getSelectedPlanet(), 2);
    EXPECT_EQ(MapLevelManager::instance()->getActivePlanet(), 2) << "the course of the planet shown";
    EXPECT_EQ(GameWorld::instance()->getGameResult()->getPlanetPlayed(), 2);
}

TEST_F(MainScreenTest, AClosedPlanetsPageAndAButtonTappedTogetherOpenOneScreen) {
    ASSERT_TRUE(game.booted());
    ASSERT_TRUE(game.tapNode("rightButton"));
    game.step(40);
    ASSERT_EQ(mainScreen()->getPlanetSelectionView()->getSelectedPlanetID(), 2);
    PlanetItemView* closed = mainScreen()->getPlanetSelectionView()->getPlanetItemViewAtPage(1);
    // Both points are measured before any touch is queued, while the main screen is still showing.
    const eng::Vec2 page = HeadlessGame::centreOf(closed->view().find<eng::Node>("touchPanel"));
    const eng::Vec2 dogs = HeadlessGame::centreOf(game.findNode("dogButton"));
    // Two fingers released in the same frame: the closed planet's team and the dog screen.
    eng::HeadlessPlatform& platform = game.platform();
    // Different touch IDs make these two separate fingers. Both go down at delay 0 and up at delay
    // 1, so neither tap is finished before the other begins.
    platform.queueTouchBegan(901, page, 0);
    platform.queueTouchBegan(902, dogs, 0);
    platform.queueTouchEnded(901, page, 1);
    platform.queueTouchEnded(902, dogs, 1);
    game.step(4);
    EXPECT_EQ(eng::Director::instance().getSceneStackSize(), 2u) << "one screen over the main screen";
}

TEST_F(MainScreenTest, AnOpenPlanetsPageStartsARun) {
    ASSERT_TRUE(game.booted());
    // Page 0 is planet 1, which is open from the start, so its page leads to a run and not to a
    // dog team.
    tapPage(0);
    game.step(2);
    EXPECT_EQ(eng::Director::instance().getSceneStackSize(), 2u);
    EXPECT_EQ(mainScreen(), nullptr);
}

TEST_F(MainScreenTest, ACompletedTeamOpensItsPlanetWithAnAnnouncementOnReturn) {
    ASSERT_TRUE(game.booted());
    PlanetData* second = PlanetManager::instance()->getPlanetData(2);
    ASSERT_NE(second, nullptr);
    for (int dog : second->getDogList()) DogManager::instance()->unlock(dog);
    // The dogs were unlocked directly in the manager, behind the main screen's back. Entering the
    // screen again is what brings up the announcement.
    leaveAndComeBack();
    auto* announcement = findInScene<UnlockPlanetLayer>(game.runningScene());
    ASSERT_NE(announcement, nullptr);
    EXPECT_EQ(announcement->getPlanetID(), 2);
    // The announcement lies in the same scene as the main screen, which is why both are found in
    // the running scene and only the UI root is hidden.
    EXPECT_FALSE(mainScreen()->view().root()->isVisible()) << "the main screen's UI waits beneath";
    game.pressBack();  // the back key is OK here
    game.step(40);
    EXPECT_EQ(findInScene<UnlockPlanetLayer>(game.runningScene()), nullptr);
    EXPECT_TRUE(mainScreen()->view().root()->isVisible());
    EXPECT_EQ(mainScreen()->getPlanetSelectionView()->getCurrentPage(), 1) << "scrolled to the new planet";
    EXPECT_TRUE(PlanetManager::instance()->isPlanetUnLocked(2));
    EXPECT_TRUE(button("playButton")->isEnabled());
}

TEST_F(MainScreenTest, AResizedWindowRefitsThePagesAndKeepsThePlanet) {
    ASSERT_TRUE(game.booted());
    ASSERT_TRUE(game.tapNode("rightButton"));
    game.step(40);
    game.platform().setFrameSize({640.f, 1560.f});  // 20:9
    game.step(2);
    PlanetSelectionView* planets = mainScreen()->getPlanetSelectionView();
    // A frame 1560 pixels high is expected to give 780 points, two pixels to a point. The page
    // view and the page inside it must both take the new height.
    EXPECT_EQ(planets->getContentSize().height, 780.f);
    EXPECT_EQ(planets->getPlanetItemViewAtPage(1)->getContentSize().height, 780.f);
    EXPECT_EQ(planets->getCurrentPage(), 1);
    // The play button still hangs above the bottom buttons.
    const eng::Vec2 play = HeadlessGame::centreOf(button("playButton"));
    EXPECT_NEAR(play.y, 90.f, 1.f);
    const eng::Vec2 top = HeadlessGame::centreOf(game.findNode("topPanel"));
    // The top panel follows the window's height, with its centre 30 points below the top edge: 780
    // - 30 = 750. The play button instead keeps its distance from the bottom.
    EXPECT_NEAR(top.y, 750.f, 1.f);
}

TEST_F(MainScreenTest, TheBackKeyAsksOnceThenEndsTheGame) {
    ASSERT_TRUE(game.booted());
    // Counted before the first press, so the alert shows up as exactly one more child.
    const size_t children = mainScreen()->getChildrenCount();
    game.pressBack();
    game.step(1);
    EXPECT_FALSE(eng::Director::instance().isEnding());
    EXPECT_EQ(mainScreen()->getChildrenCount(), children + 1) << "the fade alert";
    // This press follows at once, inside the time window the first one opened, so it ends the game
    // where the first only asked.
    game.pressBack();
    EXPECT_TRUE(eng::Director::instance().isEnding());
}

TEST_F(MainScreenTest, ASecondBackPressAfterTheWindowAsksAgain) {
    ASSERT_TRUE(game.booted());
    game.pressBack();
    // Moves the first press back in time instead of waiting. The extra second puts it past the
    // window, not on its edge, so the next press counts as a first one again.
    mainScreen()->setLastBackPressTime(std::time(nullptr) - MainSceneLayer::kExitWindowSeconds - 1);
    game.pressBack();
    EXPECT_FALSE(eng::Director::instance().isEnding());
}

}  // namespace
