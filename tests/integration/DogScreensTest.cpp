// The dog screens played headless through the real game: buying a dog with enough stars (and
// exactly enough), with too few (the shop opens, nothing is paid), a double tap that buys once,
// selecting a dog for the next run, the arrows through every team, the team kept when the shop
// closes, the details naming the dog, the back key closing the details and then the screen, the
// unlock announcements and the dog offer after a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/io/KeyValueStore.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "progression/DogData.h"
#include "progression/DogManager.h"
#include "progression/PlanetData.h"
#include "progression/PlanetManager.h"
#include "progression/PlayerGameResult.h"
#include "scenes/BuyNewDogLayer.h"
#include "scenes/CoinShopSceneLayer.h"
#include "scenes/DogInfoLayer.h"
#include "scenes/DogSelectItemView.h"
#include "scenes/DogSelectionSceneLayer.h"
#include "scenes/DogSuggestionLayer.h"
#include "scenes/GameSceneLayer.h"
#include "scenes/MainSceneLayer.h"
#include "scenes/UnlockDogLayer.h"
#include "tests/support/HeadlessGame.h"
#include "tests/support/MenuTestHelpers.h"
#include "ui/ScreenLayer.h"
#include "world/GameWorld.h"

using zwtest::findOfKind;
using zwtest::HeadlessGame;
using zwtest::setStars;
using zwtest::stars;
using zwtest::tapIn;

namespace {

// Runs each test against a game of its own: the fixture holds a HeadlessGame by value, so every
// test starts from a newly built one. A test first sets the state it needs through the managers or
// setStars, then opens a screen, sends taps or back presses to it and steps frames before it looks
// at the outcome. Outcomes are read from the widgets in the scene and from the DogManager,
// PlanetManager and GameWorld singletons. State that a screen shows from its first frame must be
// set before openDogs. The parameterised offer tests build on the same fixture.
class DogScreensTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test touches the screens
    // of a game that did not boot.
    void SetUp() override { ASSERT_TRUE(game.booted()); }

    // The dog selection, from the main screen's dog button.
    DogSelectionSceneLayer* openDogs() {
        // EXPECT instead of ASSERT, because the ASSERT macros return void and this function
        // returns a pointer. A failed tap therefore carries on, and callers must check the result
        // for nullptr before using it.
        EXPECT_TRUE(game.tapNode("dogButton"));
        game.step(2);
        return findOfKind<DogSelectionSceneLayer>(game.runningScene());
    }
    // Taken from the dog data so that most expectations follow a price change. The data is
    // dereferenced unchecked: pass only ids of dogs that exist.
    static int price(int dog) { return DogManager::instance()->getDogData(dog)->getPrice(); }
    // Decodes the stored string instead of asking DogManager, so it tells what was written to the
    // store and not just what is held in memory. A dog absent from the saved data counts as
    // locked; count() runs first, so the lookup by operator[] never inserts an entry.
    static bool savedUnlocked(int dog) {
        std::map<int, DogManager::UnlockStatus> saved;
        DogManager::decodeUnlockData(
            eng::KeyValueStore::instance().getStringForKey(DogManager::kKeyUnlockDog), saved);
        return saved.count(dog) && saved[dog] == DogManager::DogUnlocked;
    }

    HeadlessGame game;
};

TEST_F(DogScreensTest, BuyingADogWithExactlyItsPriceUnlocksItAndSavesBoth) {
    // The lowest balance that can pay. Together with the test that has one star less, it pins both
    // sides of the price comparison.
    setStars(price(2));
    DogSelectionSceneLayer* dogs = openDogs();
    ASSERT_NE(dogs, nullptr);
    EXPECT_EQ(dogs->getCurrentPlanetID(), 1) << "the selected dog's team";
    // Both text pointers are kept across the purchase, so the later checks show that these same
    // widgets were updated while the screen stayed open.
    auto* members = dynamic_cast<eng::ui::Text*>(game.findNode("unlockText"));
    auto* balance = dynamic_cast<eng::ui::Text*>(game.findNode("totalCoinText"));
    ASSERT_NE(members, nullptr);
    ASSERT_NE(balance, nullptr) << "the screen shows the star balance";
    EXPECT_EQ(members->getString(), "1");
    EXPECT_EQ(balance->getString(), std::to_string(price(2)));
    // Rows count from 0 and dog ids from 1, so row 1 should hold dog 2. The assertion on the id
    // stops the test if the order of the team changes.
    DogSelectItemView* pepper = dogs->getItem(1);
    ASSERT_EQ(pepper->getDogID(), 2);
    ASSERT_FALSE(pepper->isUnlocked());
    // The tap is limited to this row, since other rows have an "unlockBtn" as well.
    ASSERT_TRUE(tapIn(game, pepper, "unlockBtn"));
    game.step(1);
    EXPECT_FALSE(DogManager::instance()->isLocked(2));
    EXPECT_EQ(stars(), 0);
    // Reads the key-value store directly: a balance reduced only in memory would pass the check
    // above and fail here.
    EXPECT_EQ(eng::KeyValueStore::instance().getIntegerForKey(UserGameData::kKeyTotalCoin), 0);
    EXPECT_TRUE(savedUnlocked(2));
    auto* announcement = findOfKind<BuyNewDogLayer>(dogs);
    ASSERT_NE(announcement, nullptr);
    EXPECT_EQ(announcement->getDogID(), 2);
    EXPECT_FALSE(dogs->view().root()->findDescendantByName("dogListView")->isVisible());
    EXPECT_TRUE(pepper->isUnlocked()) << "the row shows the dog as owned";
    EXPECT_EQ(members->getString(), "2") << "the header counts the new member at once";
    EXPECT_EQ(balance->getString(), "0");

    ASSERT_TRUE(tapIn(game, announcement, "okBtn"));
    game.step(1);
    EXPECT_EQ(findOfKind<BuyNewDogLayer>(dogs), nullptr);
    EXPECT_TRUE(dogs->view().root()->findDescendantByName("dogListView")->isVisible());
}

TEST_F(DogScreensTest, TooFewStarsOpenTheShopAndSpendNothing) {
    setStars(price(3) - 1);
    DogSelectionSceneLayer* dogs = openDogs();
    ASSERT_NE(dogs, nullptr);
    ASSERT_TRUE(tapIn(game, dogs->getItem(2), "unlockBtn"));
    game.step(2);
    EXPECT_TRUE(DogManager::instance()->isLocked(3));
    EXPECT_EQ(stars(), price(3) - 1);
    auto* shop = findOfKind<CoinShopSceneLayer>(game.runningScene());
    ASSERT_NE(shop, nullptr) << "the star shop is pushed";
    // From the dog screen the shop is a scene of its own, hence not in dialog mode. The dog offer
    // opens the same layer in dialog mode over the running scene.
    EXPECT_FALSE(shop->getIsDialogMode());
    game.pressBack();
    game.step(2);
    EXPECT_NE(findOfKind<DogSelectionSceneLayer>(game.runningScene()), nullptr) << "back to the dogs";
}

TEST_F(DogScreensTest, ADoubleTapOnThePriceBuysOnce) {
    // Keep this above twice the price of dog 2. With less, a wrong second purchase would be
    // refused for lack of stars and the test could not notice it.
    setStars(10000);
    DogSelectionSceneLayer* dogs = openDogs();
    ASSERT_NE(dogs, nullptr);
    eng::Node* button = dogs->getItem(1)->view().root()->findDescendantByName("unlockBtn");
    // The point is worked out before the first tap, so the second lands on the same spot whatever
    // the first one did to the button.
    const eng::Vec2 at = HeadlessGame::centreOf(button);
    game.tap(at);
    game.tap(at);
    game.step(1);
    EXPECT_EQ(stars(), 10000 - price(2));
}

TEST_F(DogScreensTest, TheSelectedDogPlaysTheNextRun) {
    // Unlocked through the manager before the screen opens, so no stars are needed and the row
    // offers its select button.
    DogManager::instance()->unlock(4);
    DogSelectionSceneLayer* dogs = openDogs();
    ASSERT_NE(dogs, nullptr);
    DogSelectItemView* waffles = dogs->getItem(3);
    ASSERT_EQ(waffles->getDogID(), 4);
    ASSERT_TRUE(tapIn(game, waffles, "selectBtn"));
    game.step(1);
    EXPECT_EQ(DogManager::instance()->getSelectedDogID(), 4);
    EXPECT_TRUE(waffles->isSelected());
    EXPECT_FALSE(dogs->getItem(0)->isSelected()) << "the in-use mark moved";
    game.pressBack();
    game.step(2);
    ASSERT_NE(findOfKind<MainSceneLayer>(game.runningScene()), nullptr);
    ASSERT_TRUE(game.tapNode("playButton"));
    game.step(3);
    ASSERT_NE(findOfKind<GameSceneLayer>(game.runningScene()), nullptr);
    // Lets the run play for 60 frames, then reads the dog from the run's own result. That shows
    // the selection reached the world, which getSelectedDogID alone would not.
    game.step(60);
    EXPECT_EQ(GameWorld::instance()->getGameResult()->getDogPlayed(), 4);
}

TEST_F(DogScreensTest, TheBackKeyClosesTheDetailsThenTheScreen) {
    DogSelectionSceneLayer* dogs = openDogs();
    ASSERT_NE(dogs, nullptr);
    ASSERT_TRUE(tapIn(game, dogs->getItem(0), "infoButton"));
    game.step(1);
    auto* info = findOfKind<DogInfoLayer>(dogs);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getDogID(), 1);
    // The screen's upper panel is hidden while the details are open and must return when they
    // close, so it is checked on both sides of the first back press.
    EXPECT_FALSE(dogs->view().root()->findDescendantByName("upperPanel")->isVisible());
    game.pressBack();
    game.step(1);
    EXPECT_EQ(findOfKind<DogInfoLayer>(dogs), nullptr);
    EXPECT_TRUE(dogs->view().root()->findDescendantByName("upperPanel")->isVisible());
    game.pressBack();
    game.step(2);
    EXPECT_NE(findOfKind<MainSceneLayer>(game.runningScene()), nullptr);
}

TEST_F(DogScreensTest, TheArrowsReachEveryTeamWhicheverTeamTheSelectedDogIsOf) {
    // A dog of the second team in use: the screen opens on that team, and the first team must
    // still be reachable both ways round.
    DogManager::instance()->unlock(6);
    DogManager::instance()->selectDog(6, true);
    DogSelectionSceneLayer* dogs = openDogs();
    ASSERT_NE(dogs, nullptr);
    ASSERT_EQ(dogs->getCurrentPlanetID(), 2);
    const std::vector<int> planets = PlanetManager::instance()->getPlanetList();
    // One press per team: n presses must visit the other teams and end where they began. With
    // teams 1, 2 and 3, for example, next from 2 would show 3, 1, 2. Ending on the start also
    // gives the second arrow the same starting team.
    for (const char* arrow : {"nextBtn", "previousBtn"}) {
        std::set<int> shown{dogs->getCurrentPlanetID()};
        for (size_t i = 0; i < planets.size(); ++i) {
            ASSERT_TRUE(game.tapNode(arrow));
            // Waits one frame past the double-tap window, so that the next press of the same arrow
            // counts as a new tap.
            game.step(ScreenLayer::kDoubleTapFrames + 1);
            shown.insert(dogs->getCurrentPlanetID());
            // The planet id alone could change while the old rows stay, so the first row is
            // compared with the first dog of the team now shown.
            const int first =
                PlanetManager::instance()->getPlanetData(dogs->getCurrentPlanetID())->getDogList()[0];
            EXPECT_EQ(dogs->getItem(0)->getDogID(), first)
                << arrow << " to planet " << dogs->getCurrentPlanetID();
        }
        // Comparing whole sets catches a team that is skipped as well as an id that is not in the
        // planet list.
        EXPECT_EQ(shown, std::set<int>(planets.begin(), planets.end())) << arrow << " reaches every team";
        EXPECT_EQ(dogs->getCurrentPlanetID(), 2) << arrow << " comes round to the start";
    }
    ASSERT_TRUE(game.tapNode("previousBtn"));
    game.step(ScreenLayer::kDoubleTapFrames + 1);
    ASSERT_EQ(dogs->getCurrentPlanetID(), 1);
    auto* count = dynamic_cast<eng::ui::Text*>(game.findNode("unlockText"));
    ASSERT_NE(count, nullptr);
    // Dog 6 was unlocked too, but belongs to the second team; only dog 1 counts here.
    EXPECT_EQ(count->getString(), "1") << "the first team's own count";
    ASSERT_TRUE(tapIn(game, dogs->getItem(0), "selectBtn"));
    game.step(ScreenLayer::kDoubleTapFrames + 1);
    EXPECT_EQ(DogManager::instance()->getSelectedDogID(), 1)
        << "a dog of the first team can be selected again";
}

TEST_F(DogScreensTest, ComingBackFromTheStarShopKeepsTheTeamShown) {
    setStars(0);
    DogSelectionSceneLayer* dogs = openDogs();
    ASSERT_NE(dogs, nullptr);
    // The screen opens on team 1, so moving to team 2 first makes a reset on return visible.
    ASSERT_EQ(dogs->getCurrentPlanetID(), 1);
    ASSERT_TRUE(game.tapNode("nextBtn"));
    game.step(ScreenLayer::kDoubleTapFrames + 1);
    ASSERT_EQ(dogs->getCurrentPlanetID(), 2);
    ASSERT_TRUE(tapIn(game, dogs->getItem(0), "unlockBtn"));  // too few stars: the shop
    game.step(2);
    ASSERT_NE(findOfKind<CoinShopSceneLayer>(game.runningScene()), nullptr);
    game.pressBack();
    game.step(2);
    // Compares pointers: it must be the same screen uncovered again, not a new one that happens to
    // show the same team.
    ASSERT_EQ(findOfKind<DogSelectionSceneLayer>(game.runningScene()), dogs);
    EXPECT_EQ(dogs->getCurrentPlanetID(), 2);
    EXPECT_EQ(dogs->getItem(0)->getDogID(), PlanetManager::instance()->getPlanetData(2)->getDogList()[0]);
}

TEST_F(DogScreensTest, TheDetailsNameTheDogAndShowItsPortrait) {
    DogSelectionSceneLayer* dogs = openDogs();
    ASSERT_NE(dogs, nullptr);
    // A dog whose portrait is not the scene file's placeholder (dog 1's).
    DogSelectItemView* row = dogs->getItem(1);
    DogData* dog = DogManager::instance()->getDogData(row->getDogID());
    // With picture 1 the placeholder would match the expected file name, and the test would pass
    // even if the portrait was never set.
    ASSERT_NE(dog->getAnimeID(), 1);
    ASSERT_TRUE(tapIn(game, row, "infoButton"));
    game.step(1);
    auto* info = findOfKind<DogInfoLayer>(dogs);
    ASSERT_NE(info, nullptr);
    auto* name = info->view().findOptional<eng::ui::Text>("dogNameText");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->getString(), dog->getName());
    auto* portrait = info->view().findOptional<eng::Sprite>("dogSprite");
    ASSERT_NE(portrait, nullptr);
    ASSERT_NE(portrait->getTexture(), nullptr);
    const std::string picture = "dselect_dog" + std::to_string(dog->getAnimeID()) + "_unlock.png";
    const std::string& path = portrait->getTexture()->getPath();
    // Compares only the end of the path, as the folder in front may vary. For picture 2 the name
    // has 23 characters, so a path of 40 is compared from index 17. The min keeps the unsigned
    // subtraction from wrapping when the path is shorter than the name; the comparison then simply
    // fails.
    EXPECT_EQ(path.substr(path.size() - std::min(path.size(), picture.size())), picture) << path;
}

TEST_F(DogScreensTest, UnlockAnnouncementsFollowEachOtherAndCloseOnce) {
    eng::Scene* scene = game.runningScene();
    int closed = 0;
    auto* layer = UnlockDogLayer::create();
    layer->setDogQueue(std::vector<int>{2, 3});
    // The callback belongs to the whole queue, not to each dog: the count is still 0 after the
    // first OK and becomes 1 once the last dog is closed.
    layer->setCloseCallback([&] { ++closed; });
    layer->showAsDialog(scene);
    game.step(1);
    ASSERT_EQ(findOfKind<UnlockDogLayer>(scene)->getDogID(), 2);
    ASSERT_TRUE(tapIn(game, findOfKind<UnlockDogLayer>(scene), "okBtn"));
    game.step(1);
    // Looked up in the scene again, because the next dog need not be shown by the layer that
    // showed the first.
    UnlockDogLayer* second = findOfKind<UnlockDogLayer>(scene);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getDogID(), 3);
    EXPECT_EQ(closed, 0);
    game.pressBack();  // the back key is OK as well
    game.step(1);
    EXPECT_EQ(findOfKind<UnlockDogLayer>(scene), nullptr);
    EXPECT_EQ(closed, 1);
}

struct SuggestionCase {
    const char* name;
    // The balance when the offer opens.
    int stars;
    // Whether that balance is expected to buy the dog, which also picks the branch the test
    // follows.
    bool bought;
};

class DogSuggestionTest : public DogScreensTest, public ::testing::WithParamInterface<SuggestionCase> {};

TEST_P(DogSuggestionTest, TheOfferBuysWithEnoughStarsAndOtherwiseOpensTheShopOverIt) {
    const SuggestionCase& c = GetParam();
    setStars(c.stars);
    eng::Scene* scene = game.runningScene();
    // Collects every answer instead of keeping the last, so comparing with a one-element vector
    // checks both the value and that the callback ran exactly once.
    std::vector<bool> results;
    auto* offer = DogSuggestionLayer::create();
    offer->setDog(3);
    offer->setCallback([&](bool bought) { results.push_back(bought); });
    offer->showAsDialog(scene);
    game.step(1);
    ASSERT_TRUE(tapIn(game, offer, "unlockButton"));
    game.step(1);
    if (c.bought) {
        EXPECT_EQ(stars(), c.stars - price(3));
        EXPECT_FALSE(DogManager::instance()->isLocked(3));
        auto* announcement = findOfKind<BuyNewDogLayer>(scene);
        ASSERT_NE(announcement, nullptr);
        ASSERT_TRUE(tapIn(game, announcement, "okBtn"));
        game.step(1);
        EXPECT_EQ(results, std::vector<bool>{true});
    } else {
        EXPECT_EQ(stars(), c.stars);
        auto* shop = findOfKind<CoinShopSceneLayer>(scene);
        ASSERT_NE(shop, nullptr);
        EXPECT_TRUE(shop->getIsDialogMode());
        // 399 + 5 = 404 stars would now pay for the dog. The offer must still wait for a tap: the
        // back press below declines it, and the dog stays locked.
        setStars(c.stars + 5);  // bought in the shop
        game.pressBack();       // leaves the shop, not the offer
        game.step(1);
        EXPECT_EQ(findOfKind<CoinShopSceneLayer>(scene), nullptr);
        ASSERT_NE(findOfKind<DogSuggestionLayer>(scene), nullptr);
        auto* value = eng::ui::findWidget<eng::ui::Text>(offer->view().root(), "value");
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->getString(), std::to_string(c.stars + 5)) << "the balance is refreshed";
        game.pressBack();
        game.step(1);
        EXPECT_EQ(results, std::vector<bool>{false});
        EXPECT_TRUE(DogManager::instance()->isLocked(3));
    }
    EXPECT_EQ(findOfKind<DogSuggestionLayer>(scene), nullptr);
}

// 400 and 399 lie on either side of the price of dog 3, so both cases must be changed along with
// that price. The lambda turns the case name into the test's suffix, which GoogleTest allows to
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Stars, DogSuggestionTest,
                         ::testing::Values(SuggestionCase{"enough", 400, true},
                                           SuggestionCase{"tooFew", 399, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DogScreensTest, TheOffersButtonShowsAStarThenThePriceCentredOnIt) {
    auto* offer = DogSuggestionLayer::create();
    ASSERT_NE(offer, nullptr);
    offer->setDog(3);
    offer->showAsDialog(game.runningScene());
    game.step(1);
    eng::Node* button = offer->view().find<eng::Node>("unlockButton");
    ASSERT_NE(button, nullptr);
    auto* cost = eng::ui::findWidget<eng::ui::Text>(button, "cost");
    eng::Node* star = eng::ui::findWidget<eng::Node>(button, "costStar");
    ASSERT_NE(cost, nullptr);
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(cost->getString(), std::to_string(price(3)) + " to unlock");
    // In the button's own points: the star left of the text, the two together centred.
    const float starLeft = star->getPositionX() - 0.5f * star->getContentSize().width * star->getScaleX();
    // The star's edges assume a centred anchor and include its scale: at x 30, with width 40 and
    // scale 0.5, it spans 20 to 40. The text's edges use its real anchor but no scale, so they
    // hold only while the text is unscaled.
    const float starRight = starLeft + star->getContentSize().width * star->getScaleX();
    const float textLeft = cost->getPositionX() - cost->getAnchorPoint().x * cost->getContentSize().width;
    const float textRight = textLeft + cost->getContentSize().width;
    EXPECT_LT(starRight, textLeft);
    EXPECT_LT(textLeft - starRight, 12.f) << "the star is next to the price";
    const float width = button->getContentSize().width;
    // Equal margins mean centred: in a button 200 wide, a star starting at 40 needs text ending at
    // 160.
    EXPECT_NEAR(starLeft, width - textRight, 1.f) << "centred";
    // Content wider than the button could also have equal margins, both negative, so the left one
    // must be positive.
    EXPECT_GT(starLeft, 0.f);
}

TEST_F(DogScreensTest, AnOfferOfADogThatDoesNotExistCostsTheMissingPrice) {
    auto* offer = DogSuggestionLayer::create();
    // No dog has this id. The price is asked for without showing the offer, so the fallback has to
    // be in place as soon as setDog returns.
    offer->setDog(999);
    EXPECT_EQ(offer->getPrice(), DogSuggestionLayer::kMissingDogPrice);
}

}  // namespace
