// The store, the rewarded videos, the leaderboard, the rating prompt and the update check played
// through the real game booted headless, with the scriptable headless services.
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/core/Director.h"
#include "engine/io/KeyValueStore.h"
#include "engine/nodes/Node.h"
#include "platform/headless/HeadlessServices.h"
#include "progression/GameConfig.h"
#include "progression/GameManager.h"
#include "progression/UserGameData.h"
#include "services/AdManager.h"
#include "services/GameCenterManager.h"
#include "services/IAPManager.h"
#include "services/UpdateChecker.h"
#include "tests/support/HeadlessGame.h"
#include "tests/support/RunProcess.h"

namespace {

struct PurchaseOutcome {
    bool called = false;
    std::string product;
    int code = 99;
    std::string message;
    int storedAtCallback = -1;  // the saved star balance when the callback ran
};

zwtest::HeadlessGame::Options unlaunched() {
    zwtest::HeadlessGame::Options options;
    options.launch = false;
    return options;
}

int coins() {
    return GameManager::instance()->getUserData()->getTotalCoin();
}

class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(game.booted()); }

    // Buys `name` and steps until the purchase callback has run (or 30 frames).
    PurchaseOutcome buy(const std::string& name) {
        PurchaseOutcome outcome;
        iap()->setPurchaseCallback(
            [&outcome](GameProduct* product, IAPStatusCode code, const std::string& message) {
                outcome.called = true;
                outcome.product = product ? product->getName() : "";
                outcome.code = code;
                outcome.message = message;
                outcome.storedAtCallback =
                    eng::KeyValueStore::instance().getIntegerForKey(UserGameData::kKeyTotalCoin);
            });
        iap()->purchase(name);
        game.platform().stepUntil([&] { return outcome.called; }, 30);
        iap()->setPurchaseCallback(nullptr);
        return outcome;
    }
    static IAPManager* iap() { return GameManager::instance()->getIAPManager(); }

    zwtest::HeadlessGame game;
};

TEST_F(ServicesTest, CatalogueMergesTheStoresPricesAndReportsEachPurchaseOutcome) {
    ASSERT_EQ(iap()->getProductArray().size(), 5u);
    EXPECT_FALSE(iap()->isReady());
    int infoCode = 99;
    iap()->setUpdateProductCallback([&](IAPStatusCode code, const std::string&) { infoCode = code; });
    iap()->updateProductInfo();
    game.step(2);
    EXPECT_EQ(infoCode, IAPStatusSuccess);
    EXPECT_TRUE(iap()->isAvailable());
    GameProduct* pack = iap()->getGameProductByName("starpack1");
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(pack->getDisplayPrice(), "$0.99");
    EXPECT_TRUE(pack->getIsReady());
    EXPECT_EQ(pack->getStarsAmount(), 300);

    eng::HeadlessStore* store = eng::HeadlessServices::store();
    struct Case {
        eng::HeadlessStore::Outcome outcome;
        std::string storeMessage;
        int code;
        std::string message;
        int stars;
    };
    const Case cases[] = {
        {eng::HeadlessStore::Outcome::Success, "", IAPStatusSuccess, "success", 300},
        {eng::HeadlessStore::Outcome::Cancel, "", IAPStatusCancelled, "cancelled", 0},
        {eng::HeadlessStore::Outcome::Failure, "Card declined", IAPStatusFailed, "Card declined", 0},
        {eng::HeadlessStore::Outcome::Failure, "", IAPStatusFailed, "Fail to purchase", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        store->setPurchaseOutcome(c.outcome, c.storeMessage);
        const int before = coins();
        PurchaseOutcome outcome = buy("starpack1");
        ASSERT_TRUE(outcome.called);
        EXPECT_EQ(outcome.product, "starpack1");
        EXPECT_EQ(outcome.code, c.code);
        EXPECT_EQ(outcome.message, c.message);
        EXPECT_EQ(coins() - before, c.stars);
        // Stored before the callback ran: the saved balance the callback saw already held the stars.
        EXPECT_EQ(outcome.storedAtCallback, before + c.stars);
    }
    // Every completed order was consumed, nothing is left owned.
    EXPECT_EQ(store->consumedOrders().size(), 1u);
    EXPECT_TRUE(store->ownedPurchases().empty());
}

TEST_F(ServicesTest, UnknownActionsAndUnavailableShopsAreReportedAndGrantNothing) {
    ASSERT_TRUE(iap()->loadProductListFromString(
        R"([{"key": "starpack1", "displayName": "stars300 x", "displayTag": "", "action": "addGems:5",
             "income.android": 0.99},
            {"key": "starpack2", "displayName": "stars800 x", "displayTag": "", "action": "addStar",
             "income.android": 1}])"));
    const int before = coins();
    PurchaseOutcome outcome = buy("starpack1");
    EXPECT_EQ(outcome.code, IAPStatusActionFailed);
    EXPECT_EQ(outcome.message, "Fail to proceed the action.");
    // An action without an amount adds nothing and still succeeds.
    outcome = buy("starpack2");
    EXPECT_EQ(outcome.code, IAPStatusSuccess);
    EXPECT_EQ(coins(), before);
    // A name the store does not sell fails at the store.
    outcome = buy("nosuchpack");
    EXPECT_EQ(outcome.code, IAPStatusFailed);
    EXPECT_EQ(outcome.product, "");

    eng::HeadlessServices::store()->setProductRequestFails(true);
    int infoCode = 99;
    std::string infoMessage;
    iap()->setUpdateProductCallback([&](IAPStatusCode code, const std::string& message) {
        infoCode = code;
        infoMessage = message;
    });
    iap()->updateProductInfo();
    game.step(2);
    EXPECT_EQ(infoCode, IAPStatusUnavailable);
    EXPECT_EQ(infoMessage, "Sorry, shop\nis not\navailable now.");
    EXPECT_FALSE(iap()->isReady());
    iap()->setUpdateProductCallback(nullptr);
}

TEST_F(ServicesTest, AnAnswerAfterTheShopHasGoneOnlyLogs) {
    eng::HeadlessServices::store()->setDelay(10);
    bool called = false;
    iap()->setPurchaseCallback([&](GameProduct*, IAPStatusCode, const std::string&) { called = true; });
    const int before = coins();
    iap()->purchase("starpack2");
    // The shop closes and clears its callback before the store answers.
    iap()->setPurchaseCallback(nullptr);
    game.step(15);
    EXPECT_FALSE(called);
    EXPECT_EQ(coins(), before + 800);
}

TEST(ServicesLaunchTest, AnOwnedPurchaseIsDeliveredAtLaunchAndGrantedOnce) {
    zwtest::HeadlessGame game(unlaunched());
    eng::HeadlessStore* store = eng::HeadlessServices::store();
    ASSERT_NE(store, nullptr);
    const std::string fresh = store->addOwnedPurchase("starpack3");
    // Applied in an earlier run that was killed before it consumed the order.
    const std::string applied = store->addOwnedPurchase("starpack4");
    eng::KeyValueStore::instance().setIntegerForKey(std::string(IAPManager::kAppliedOrderPrefix) + applied,
                                                    1);
    ASSERT_TRUE(game.launch());
    const int start = GameManager::instance()->getUserData()->getTotalCoin();
    game.step(5);
    EXPECT_EQ(GameManager::instance()->getUserData()->getTotalCoin(), start + 2000);
    EXPECT_TRUE(store->ownedPurchases().empty());
    EXPECT_EQ(store->consumedOrders().size(), 2u);
    EXPECT_TRUE(game.log().contains("was applied before"));
}

// A completed purchase that cannot be marked as applied (no order id, or no saved data to hold the
// mark) would be granted again each time a billing backend delivers it again: it is refused, left
// at the store, and granted once when it can be applied.
TEST_F(ServicesTest, APurchaseThatCannotBeMarkedIsRefusedAndLeftAtTheStore) {
    eng::HeadlessStore* store = eng::HeadlessServices::store();
    eng::StoreProduct product;
    product.name = "starpack1";
    std::vector<int> codes;
    iap()->setPurchaseCallback(
        [&](GameProduct*, IAPStatusCode code, const std::string&) { codes.push_back(code); });
    const int before = coins();

    // Delivered again at every start, without an order id.
    for (int start = 0; start < 3; ++start) iap()->onSuccess(product, "");
    EXPECT_EQ(coins(), before);
    EXPECT_EQ(codes, std::vector<int>(3, IAPStatusFailed));
    EXPECT_TRUE(store->consumedOrders().empty());

    // The saved data is unavailable: nothing is granted, the order is not consumed.
    const std::string dir = game.dataDir();
    ASSERT_FALSE(eng::KeyValueStore::instance().resetForTests(dir + "zigwalk.db/unreachable"));
    ASSERT_EQ(eng::KeyValueStore::shared(), nullptr);
    iap()->onSuccess(product, "order-7");
    EXPECT_TRUE(store->consumedOrders().empty());
    EXPECT_EQ(codes.back(), IAPStatusFailed);
    EXPECT_EQ(coins(), before);

    // Back again: the next delivery grants it once, and a further one only finishes it.
    ASSERT_TRUE(eng::KeyValueStore::instance().resetForTests(dir));
    iap()->onSuccess(product, "order-7");
    iap()->onSuccess(product, "order-7");
    EXPECT_EQ(coins(), before + 300);
    EXPECT_EQ(eng::KeyValueStore::instance().getIntegerForKey(UserGameData::kKeyTotalCoin), before + 300);
    EXPECT_EQ(store->consumedOrders(), (std::vector<std::string>{"order-7", "order-7"}));
    EXPECT_EQ(codes.back(), IAPStatusSuccess);
    iap()->setPurchaseCallback(nullptr);
}

// --- rewarded videos

struct VideoEvents {
    std::vector<std::string> order;
    void install() {
        AdManager::instance()->setVideoFinishedCallback(
            [this](bool flag) { order.push_back(std::string("finished:") + (flag ? "1" : "0")); });
        AdManager::instance()->setVideoRewardedCallback(
            [this](bool flag) { order.push_back(std::string("rewarded:") + (flag ? "1" : "0")); });
    }
};

struct VideoCase {
    const char* name;
    bool admobFill;
    bool colonyFill;
    eng::VideoEnding ending;
    bool shown;
    std::vector<std::string> events;
};

const VideoCase kVideoCases[] = {
    {"BothReadyAdMobAlwaysRewards",
     true,
     true,
     eng::VideoEnding::ClosedEarly,
     true,
     {"finished:1", "rewarded:1"}},
    {"AdColonyPlayedOut", false, true, eng::VideoEnding::Completed, true, {"rewarded:1", "finished:1"}},
    {"AdColonyClosedEarlyNoReward",
     false,
     true,
     eng::VideoEnding::ClosedEarly,
     true,
     {"rewarded:0", "finished:1"}},
    {"NoFillAnywhere", false, false, eng::VideoEnding::Completed, false, {}},
    {"NeverEnds", true, false, eng::VideoEnding::NeverEnds, true, {}},
};

class VideoTest : public ::testing::TestWithParam<VideoCase> {};

// Each case boots its own game (its own process under ctest).
TEST_P(VideoTest, TheProviderFollowsReadinessAndEachHasItsOwnEvents) {
    const VideoCase& c = GetParam();
    zwtest::HeadlessGame game(unlaunched());
    eng::HeadlessServices::cachedVideo()->setFill(c.admobFill);
    eng::HeadlessServices::cachedVideo()->setEnding(c.ending);
    eng::HeadlessServices::zoneVideo()->setFill(c.colonyFill);
    eng::HeadlessServices::zoneVideo()->setEnding(c.ending);
    ASSERT_TRUE(game.launch());
    game.step(3);
    VideoEvents events;
    events.install();
    EXPECT_EQ(AdManager::instance()->showVideoAd(AdManager::VideoRevive), c.shown);
    game.step(60);
    EXPECT_EQ(events.order, c.events);
    if (c.shown) {
        EXPECT_EQ(eng::HeadlessServices::cachedVideo()->shown().size(), c.admobFill ? 1u : 0u);
        EXPECT_EQ(eng::HeadlessServices::zoneVideo()->shown().size(), c.admobFill ? 0u : 1u);
    } else {
        EXPECT_TRUE(game.log().contains("ShowVideoAd: VideoInter isReady=0"));
    }
    // The game goes on either way.
    EXPECT_EQ(game.step(5), 5);
    AdManager::instance()->setVideoFinishedCallback(nullptr);
    AdManager::instance()->setVideoRewardedCallback(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, VideoTest, ::testing::ValuesIn(kVideoCases),
                         [](const ::testing::TestParamInfo<VideoCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(VideoKindTest, AKindNoProviderRegistersIsRefused) {
    zwtest::HeadlessGame game;
    game.step(3);
    EXPECT_FALSE(AdManager::instance()->showVideoAd(99));
    EXPECT_TRUE(game.log().contains("showVideoAd: video=99 not register. provider=1"));
    // Asking for an unknown kind registers nothing: the list still holds one line per registered
    // kind, and no empty placement name is ever handed on.
    AdHandler* admob = AdManager::instance()->getAdHandler(AdManager::Provider::AdMob);
    EXPECT_EQ(admob->infoAdList(), "100: VideoInter ready=1\n");
    EXPECT_EQ(admob->getAdNameList(), std::vector<std::string>{"VideoInter"});
    EXPECT_FALSE(admob->isAdReady(""));
    EXPECT_FALSE(AdManager::instance()->showVideoAd(99));
    EXPECT_EQ(admob->infoAdList(), "100: VideoInter ready=1\n");
}

// --- leaderboard and rating

TEST(ServicesLeaderboardTest, BestDistanceIsSubmittedOnlyWhenSignedInAndOnlyRises) {
    // Scripted before the launch: the main screen signs in as it is entered.
    zwtest::HeadlessGame::Options options;
    options.launch = false;
    zwtest::HeadlessGame game(options);
    eng::HeadlessGameServices* services = eng::HeadlessServices::gameServices();
    services->setSignedIn(false);
    services->setSignInOutcome(true, 3);
    ASSERT_TRUE(game.launch());
    GameCenterManager* center = GameManager::instance()->getGameCenterManager();
    center->setup();
    center->setup();
    EXPECT_EQ(services->signInRequests(), 1) << "once per run, however often it is asked";
    center->sendBestDistance(120);
    EXPECT_TRUE(services->submissions().empty());
    game.step(5);
    ASSERT_TRUE(center->hasSignedIn());
    center->sendBestDistance(120);
    center->sendBestDistance(80);
    center->showBestDistanceLeaderBoard();
    EXPECT_EQ(services->best("Best Distance"), 120);
    EXPECT_EQ(services->submissions().size(), 2u);
    EXPECT_EQ(services->leaderboardShows(), std::vector<std::string>{"Best Distance"});
}

TEST_F(ServicesTest, RateNoticeShowsThePromptByItsRulesAndRateOpensTheStorePage) {
    eng::HeadlessRatingPrompt* prompt = eng::HeadlessServices::ratingPrompt();
    prompt->setAnswer(eng::HeadlessRatingPrompt::Answer::Rate);
    GameManager::instance()->showRateNotice();
    GameManager::instance()->showRateNotice();
    game.step(2);
    EXPECT_EQ(prompt->starts(), 1);
    EXPECT_EQ(prompt->prompts(), (std::vector<bool>{false, false}));
    ASSERT_EQ(eng::HeadlessServices::openedUrls().size(), 2u);
    EXPECT_EQ(eng::HeadlessServices::openedUrls()[0].rfind("https://", 0), 0u);
}

// --- update check through the scripted HTTP client

struct UpdateCase {
    const char* name;
    long status;
    const char* body;
    bool checked;
    bool notice;
    bool forced;
};

const UpdateCase kUpdateCases[] = {
    {"Optional", 200, R"({"latest": 50, "required": 40, "link": "https://store/x", "note": ["a", "b"]})",
     true, true, false},
    {"Forced", 200, R"({"latest": 50, "required": 46, "link": "https://store/x"})", true, true, true},
    {"UpToDate", 200, R"({"latest": 45, "required": 40, "link": "https://store/x"})", true, false, false},
    {"NoLink", 200, R"({"latest": 50, "required": 40})", false, false, false},
    {"NotFound", 404, "<html>nope</html>", false, false, false},
    {"Garbage", 200, "\x01{{{not json", false, false, false},
    {"WrongTypes", 200, R"({"latest": "50", "required": [], "link": 7, "note": "x"})", false, false, false},
    {"NotAnObject", 200, "[50, 40]", false, false, false},
};

class UpdateCheckTest : public ::testing::TestWithParam<UpdateCase> {};

TEST_P(UpdateCheckTest, TheAnswerDecidesTheNotice) {
    const UpdateCase& c = GetParam();
    // Scripted before the launch: the main screen starts the check as it is entered.
    zwtest::HeadlessGame::Options options;
    options.launch = false;
    zwtest::HeadlessGame game(options);
    const std::string url = "http://127.0.0.1:9/version.json";
    eng::HeadlessServices::http()->setResponse(url, c.status, c.body);
    UpdateChecker* checker = UpdateChecker::instance();
    checker->setClientVersion(45);
    checker->setCheckURL(url);
    ASSERT_TRUE(game.launch());
    checker->setGUIFile("UpdateNoticeLayer.csb");
    checker->startChecking();
    game.step(3);
    EXPECT_EQ(checker->isChecked(), c.checked);
    EXPECT_EQ(checker->getPopup() != nullptr, c.notice);
    if (c.notice) {
        eng::Node* close = game.findNode("closeButton");
        ASSERT_NE(close, nullptr);
        EXPECT_EQ(close->isVisible(), !c.forced);
        // Nothing below the notice can be reached; the back key leaves a forced one up.
        const size_t screens = eng::Director::instance().getSceneStackSize();
        if (eng::Node* play = game.findNode("playButton")) game.tap(zwtest::HeadlessGame::centreOf(play));
        game.pressBack();
        game.step(3);
        EXPECT_EQ(eng::Director::instance().getSceneStackSize(), screens);
        EXPECT_EQ(checker->getPopup() != nullptr, c.forced);
        if (!c.forced) {
            checker->showPopup(false);
            game.step(1);
        }
        ASSERT_TRUE(game.tapNode("updateButton"));
        game.step(2);
        EXPECT_EQ(checker->getPopup(), nullptr);
        ASSERT_FALSE(eng::HeadlessServices::openedUrls().empty());
        EXPECT_EQ(eng::HeadlessServices::openedUrls().back(), "https://store/x");
    }
    // An evaluated answer is not asked again; a failed one is.
    checker->startChecking();
    game.step(3);
    EXPECT_EQ(eng::HeadlessServices::http()->requests().size(), c.checked ? 1u : 2u);
}

INSTANTIATE_TEST_SUITE_P(Cases, UpdateCheckTest, ::testing::ValuesIn(kUpdateCases),
                         [](const ::testing::TestParamInfo<UpdateCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(UpdateCheckParseTest, NotesAreJoinedAndAnUnansweredRequestIsNotRepeatedWhilePending) {
    zwtest::HeadlessGame game;
    UpdateChecker* checker = UpdateChecker::instance();
    ASSERT_TRUE(checker->parseResponse(R"({"latest": 3, "note": ["a", "b"]})"));
    EXPECT_EQ(checker->getMessage(), "a\nb");
    EXPECT_EQ(checker->getRequiredVersion(), 0);
    EXPECT_FALSE(checker->parseResponse("{"));
    EXPECT_EQ(checker->getLatestVersion(), 3);

    const std::string url = "https://127.0.0.1:9/slow";
    eng::HeadlessServices::http()->setNoAnswer(url);
    checker->setCheckURL(url);
    checker->startChecking();
    checker->startChecking();
    game.step(10);
    EXPECT_EQ(eng::HeadlessServices::http()->requests().size(), 1u);
    EXPECT_FALSE(checker->isChecked());
    // Only web addresses are asked.
    checker->setCheckURL("file:///etc/passwd");
    UpdateChecker::destroyInstance();
    UpdateChecker::instance()->setCheckURL("file:///etc/passwd");
    UpdateChecker::instance()->startChecking();
    EXPECT_EQ(eng::HeadlessServices::http()->requests().size(), 1u);
}

// The online server comes from the game configuration (the data directory's config.json) or from
// the command line / page address; without one the game asks nobody.
struct ServerCase {
    const char* name;
    const char* userConfig;  // config.json in the data directory; nullptr: none
    const char* override;    // setServerURL (the --server option); nullptr: not given
    const char* asked;       // the update check's request; "" when none may be made
};

const ServerCase kServerCases[] = {
    {"NoServerAsksNobody", nullptr, nullptr, ""},
    {"ConfiguredServer", R"({"serverURL": "http://127.0.0.1:9/"})", nullptr, "http://127.0.0.1:9/v1/version"},
    {"NotAWebAddress", R"({"serverURL": "file:///etc/passwd"})", nullptr, ""},
    {"CommandLineWins", R"({"serverURL": "http://127.0.0.1:9"})", "https://127.0.0.1:7",
     "https://127.0.0.1:7/v1/version"},
    {"EmptyCommandLinePlaysOffline", R"({"serverURL": "http://127.0.0.1:9"})", "", ""},
};

class ServerConfigTest : public ::testing::TestWithParam<ServerCase> {
protected:
    void TearDown() override {
        GameConfig::instance()->clearServerOverride();
        GameConfig::instance()->reload();
        UpdateChecker::destroyInstance();
    }
};

TEST_P(ServerConfigTest, TheUpdateCheckAsksOnlyTheConfiguredServer) {
    const ServerCase& c = GetParam();
    zwtest::HeadlessGame game(unlaunched());
    if (c.userConfig) {
        FILE* file = std::fopen((game.dataDir() + GameConfig::kUserFile).c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs(c.userConfig, file);
        std::fclose(file);
    }
    GameConfig::instance()->reload();
    if (c.override) {
        ASSERT_TRUE(GameConfig::instance()->setServerURL(c.override));
    }
    UpdateChecker::destroyInstance();
    // The headless HTTP backend lives for the process: only this case's requests count.
    const size_t before = eng::HeadlessServices::http()->requests().size();
    // The main screen starts the check as it is entered, and again on each later entry.
    ASSERT_TRUE(game.launch());
    game.step(3);
    UpdateChecker::instance()->startChecking();
    game.step(3);
    const auto& all = eng::HeadlessServices::http()->requests();
    const std::vector<eng::HttpRequest> requests(all.begin() + long(before), all.end());
    if (!*c.asked) {
        EXPECT_TRUE(requests.empty()) << requests.front().url;
    } else {
        ASSERT_FALSE(requests.empty());
        for (const auto& request : requests) EXPECT_EQ(request.url, c.asked);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ServerConfigTest, ::testing::ValuesIn(kServerCases),
                         [](const ::testing::TestParamInfo<ServerCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(ServerOptionTest, OnlyWebAddressesAreTakenAsTheServer) {
    EXPECT_FALSE(GameConfig::instance()->setServerURL("ftp://127.0.0.1/"));
    EXPECT_FALSE(GameConfig::instance()->setServerURL("http://a b"));
    EXPECT_EQ(GameConfig::instance()->getServerURL(), "");
    const zwtest::ProcessResult bad =
        zwtest::runZigwalk({"--headless", "--frames", "1", "--server", "ftp://x"});
    EXPECT_EQ(bad.exitCode, 2) << bad.output;
    EXPECT_NE(bad.output.find("bad value for --server"), std::string::npos) << bad.output;
}

}  // namespace
