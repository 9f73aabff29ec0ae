// The star shop played headless through the real game and the scripted store: a pack bought
// (stars added, the amount in the alert), cancelled or declined (nothing added, no alert), an
// action that fails (the alert with the message), a store that never lists its packs (the
// 8-second message, a late list ignored) or fails to (its message), a purchase never answered
// (the same wait, then the message), the back button while waiting, an answer that arrives after
// the shop closed (the balance changes, nothing crashes), a double tap (one purchase), and the
// shop as a dialog whose back key leaves the screen beneath as it was.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Director.h"
#include "engine/ui/Text.h"
#include "platform/headless/HeadlessServices.h"
#include "progression/GameManager.h"
#include "scenes/CoinShopItemView.h"
#include "scenes/CoinShopSceneLayer.h"
#include "scenes/MainSceneLayer.h"
#include "services/IAPManager.h"
#include "tests/support/HeadlessGame.h"
#include "tests/support/MenuTestHelpers.h"
#include "ui/ScreenLayer.h"

using zwtest::findOfKind;
using zwtest::HeadlessGame;
using zwtest::setStars;
using zwtest::stars;
using zwtest::tapIn;

namespace {

using Outcome = eng::HeadlessStore::Outcome;

std::string textOf(eng::Node* root, const std::string& name) {
    auto* text = root ? dynamic_cast<eng::ui::Text*>(root->findDescendantByName(name)) : nullptr;
    return text ? text->getString() : "<none>";
}

class ShopTest : public ::testing::Test {
protected:
    static HeadlessGame::Options unlaunched() {
        HeadlessGame::Options options;
        options.launch = false;
        return options;
    }
    // Launches (after the test scripted the store) and opens the shop from the main screen.
    CoinShopSceneLayer* openShop() {
        EXPECT_TRUE(game.launch());
        game.step(3);
        setStars(100);
        EXPECT_TRUE(game.tapNode("addStarButton"));
        game.step(2);
        return findOfKind<CoinShopSceneLayer>(game.runningScene());
    }
    void buy(CoinShopSceneLayer* shop, const std::string& pack) {
        CoinShopItemView* row = shop->getCoinShopItemByName(pack);
        ASSERT_NE(row, nullptr) << pack;
        ASSERT_TRUE(tapIn(game, row, "purchaseBtn"));
    }
    eng::HeadlessStore* store() { return eng::HeadlessServices::store(); }

    HeadlessGame game{unlaunched()};
};

TEST_F(ShopTest, ABoughtPackAddsItsStarsAndShowsTheAmount) {
    CoinShopSceneLayer* shop = openShop();
    ASSERT_NE(shop, nullptr);
    EXPECT_FALSE(shop->getIsDialogMode());
    ASSERT_EQ(shop->getItems().size(), 5u);
    EXPECT_EQ(shop->getItems()[0]->getItemKey(), "starpack1") << "catalogue order";
    EXPECT_EQ(textOf(shop->getItems()[2].get(), "content"), "2000");
    EXPECT_EQ(textOf(shop->getItems()[2].get(), "title"), "Bag of Stars");
    EXPECT_EQ(textOf(shop->getItems()[2].get(), "alertText"), "POPULAR");
    EXPECT_FALSE(shop->getItems()[0]->view().root()->findDescendantByName("alertImage")->isVisible());

    store()->setDelay(5);
    buy(shop, "starpack3");
    EXPECT_TRUE(shop->isProgressShown());
    game.step(8);
    EXPECT_FALSE(shop->isProgressShown());
    EXPECT_EQ(stars(), 2100);
    EXPECT_EQ(textOf(shop->view().root(), "totalCoinText"), "2100");
    ASSERT_TRUE(shop->isAlertShown());
    eng::Node* alert = shop->view().root()->findDescendantByName("AlertLayer");
    EXPECT_EQ(textOf(alert, "title"), "Purchase Success");
    EXPECT_EQ(textOf(alert, "amount"), "2000");
    game.pressBack();  // the alert goes first
    EXPECT_FALSE(shop->isAlertShown());
    EXPECT_EQ(findOfKind<CoinShopSceneLayer>(game.runningScene()), shop);
    game.pressBack();
    game.step(2);
    EXPECT_NE(findOfKind<MainSceneLayer>(game.runningScene()), nullptr);
    EXPECT_EQ(textOf(game.runningScene(), "totalCoinText"), "2100") << "the main screen refreshed";
}

struct DeclineCase {
    const char* name;
    Outcome outcome;
};

class ShopDeclineTest : public ShopTest, public ::testing::WithParamInterface<DeclineCase> {};

TEST_P(ShopDeclineTest, ACancelledOrDeclinedPurchaseAddsNothingAndLeavesNoAlert) {
    store()->setPurchaseOutcome(GetParam().outcome, "Card declined");
    CoinShopSceneLayer* shop = openShop();
    ASSERT_NE(shop, nullptr);
    buy(shop, "starpack1");
    game.step(3);
    EXPECT_EQ(stars(), 100);
    EXPECT_FALSE(shop->isProgressShown());
    EXPECT_FALSE(shop->isAlertShown());
    // The shop takes the next purchase.
    store()->setPurchaseOutcome(Outcome::Success);
    game.step(15);
    buy(shop, "starpack1");
    game.step(3);
    EXPECT_EQ(stars(), 400);
}

INSTANTIATE_TEST_SUITE_P(Store, ShopDeclineTest,
                         ::testing::Values(DeclineCase{"cancel", Outcome::Cancel},
                                           DeclineCase{"failure", Outcome::Failure}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShopTest, AStoreThatNeverListsItsPacksGivesUpAfterEightSecondsAndIgnoresALateList) {
    store()->setProductRequestNoAnswer(true);
    CoinShopSceneLayer* shop = openShop();
    ASSERT_NE(shop, nullptr);
    EXPECT_TRUE(shop->isProgressShown());
    game.step(7 * 60);
    EXPECT_TRUE(shop->isProgressShown()) << "still waiting at 7 s";
    game.step(2 * 60);
    EXPECT_FALSE(shop->isProgressShown());
    EXPECT_TRUE(shop->isErrorShown());
    EXPECT_EQ(textOf(shop->view().root(), "err_msg"), "Sorry, shop\nis not\navailable now.");
    shop->handleProductListLoaded(IAPStatusSuccess, "");
    EXPECT_TRUE(shop->getItems().empty()) << "a list after the message is ignored";
}

TEST_F(ShopTest, APurchaseThatNeverAnswersGivesUpAfterTheSameWaitAndTheShopStaysUsable) {
    store()->setPurchaseOutcome(Outcome::NoAnswer);
    CoinShopSceneLayer* shop = openShop();
    ASSERT_NE(shop, nullptr);
    game.step(10 * 60);  // long after the list's own wait: the purchase has a wait of its own
    buy(shop, "starpack1");
    game.step(1);
    ASSERT_TRUE(shop->isProgressShown());
    game.step(7 * 60);
    EXPECT_TRUE(shop->isProgressShown()) << "still waiting at 7 s";
    game.step(2 * 60);
    EXPECT_FALSE(shop->isProgressShown());
    EXPECT_FALSE(shop->isPurchasing());
    ASSERT_TRUE(shop->isAlertShown());
    eng::Node* alert = shop->view().root()->findDescendantByName("AlertLayer");
    EXPECT_EQ(textOf(alert, "info"), IAPManager::kUnavailableMessage);
    EXPECT_EQ(stars(), 100);
    ASSERT_TRUE(tapIn(game, alert, "confirmBtn"));
    game.step(ScreenLayer::kDoubleTapFrames + 1);
    EXPECT_FALSE(shop->isAlertShown());
    // The next purchase is taken.
    store()->setPurchaseOutcome(Outcome::Success);
    buy(shop, "starpack1");
    game.step(3);
    EXPECT_EQ(stars(), 400);
}

TEST_F(ShopTest, TheBackButtonLeavesTheShopWhileTheStoreIsAsked) {
    // Both waits: the product list and a purchase.
    store()->setProductRequestNoAnswer(true);
    CoinShopSceneLayer* shop = openShop();
    ASSERT_NE(shop, nullptr);
    ASSERT_TRUE(shop->isProgressShown());
    ASSERT_TRUE(tapIn(game, shop, "backBtn"));
    game.step(2);
    EXPECT_NE(findOfKind<MainSceneLayer>(game.runningScene()), nullptr)
        << "the back button works while connecting";

    store()->setProductRequestNoAnswer(false);
    store()->setPurchaseOutcome(Outcome::NoAnswer);
    ASSERT_TRUE(game.tapNode("addStarButton"));
    game.step(2);
    shop = findOfKind<CoinShopSceneLayer>(game.runningScene());
    ASSERT_NE(shop, nullptr);
    buy(shop, "starpack2");
    game.step(ScreenLayer::kDoubleTapFrames + 1);
    ASSERT_TRUE(shop->isProgressShown());
    ASSERT_TRUE(tapIn(game, shop, "backBtn"));
    game.step(2);
    EXPECT_NE(findOfKind<MainSceneLayer>(game.runningScene()), nullptr) << "and while a purchase waits";
}

TEST_F(ShopTest, AProductListThatFailsShowsTheStoresMessage) {
    store()->setProductRequestFails(true, "store unreachable");
    CoinShopSceneLayer* shop = openShop();
    ASSERT_NE(shop, nullptr);
    game.step(5);
    EXPECT_FALSE(shop->isProgressShown());
    EXPECT_TRUE(shop->isErrorShown());
    EXPECT_TRUE(shop->getItems().empty());
}

TEST_F(ShopTest, AnAnswerAfterTheShopClosedChangesTheBalanceOnly) {
    CoinShopSceneLayer* shop = openShop();
    ASSERT_NE(shop, nullptr);
    store()->setDelay(30);
    buy(shop, "starpack2");
    game.pressBack();
    game.step(2);
    ASSERT_NE(findOfKind<MainSceneLayer>(game.runningScene()), nullptr);
    game.step(60);  // the shop is gone when the store answers
    EXPECT_EQ(stars(), 900);
    // The main screen shows it the next time it is entered; the store keeps working.
    ASSERT_TRUE(game.tapNode("addStarButton"));
    game.step(2);
    CoinShopSceneLayer* again = findOfKind<CoinShopSceneLayer>(game.runningScene());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(textOf(again->view().root(), "totalCoinText"), "900");
}

TEST_F(ShopTest, ADoubleTapOnAPackBuysItOnce) {
    CoinShopSceneLayer* shop = openShop();
    ASSERT_NE(shop, nullptr);
    store()->setDelay(10);
    const eng::Vec2 at = HeadlessGame::centreOf(
        shop->getCoinShopItemByName("starpack1")->view().root()->findDescendantByName("purchaseBtn"));
    game.tap(at);
    game.tap(at);
    game.step(20);
    game.tap(at);  // under the alert now: no purchase either
    game.step(20);
    EXPECT_EQ(store()->purchaseRequests().size(), 1u);
    EXPECT_EQ(stars(), 400);
}

TEST_F(ShopTest, AsADialogTheBackKeyRemovesItAndRunsItsCloseCallback) {
    ASSERT_TRUE(game.launch());
    game.step(3);
    eng::Scene* scene = game.runningScene();
    int closed = 0;
    CoinShopSceneLayer* shop = CoinShopSceneLayer::create();
    ASSERT_NE(shop, nullptr);
    EXPECT_TRUE(shop->getIsDialogMode());
    shop->setCloseCallback([&] { ++closed; });
    shop->showAsDialog(scene);
    game.step(2);
    game.pressBack();
    game.step(2);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(findOfKind<CoinShopSceneLayer>(scene), nullptr);
    EXPECT_EQ(game.runningScene(), scene) << "the screen beneath stays";
}

TEST(ShopRowTest, AStarPacksNameSplitsIntoAmountAndTitle) {
    EXPECT_EQ(CoinShopItemView::starAmount("stars1000 Crate of Stars"), "1000");
    EXPECT_EQ(CoinShopItemView::packTitle("stars1000 Crate of Stars"), "Crate of Stars");
    EXPECT_EQ(CoinShopItemView::starAmount("star"), "");
    EXPECT_EQ(CoinShopItemView::packTitle("stars12"), "");
}

}  // namespace
