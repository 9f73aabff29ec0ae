// The desktop's service backends driven headless through the real game: the store sheet, the
// countdown videos, the local leaderboard, the rating prompt, the bridge's pictures directory, and
// the update check over real HTTP (libcurl) against a server on 127.0.0.1 that the test runs.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>

#include "engine/core/Director.h"
#include "engine/nodes/Node.h"
#include "engine/services/Services.h"
#include "engine/ui/Text.h"
#include "platform/desktop/CurlHttpClient.h"
#include "platform/desktop/DesktopBridge.h"
#include "platform/desktop/DesktopRatingPrompt.h"
#include "platform/desktop/DesktopVideos.h"
#include "platform/desktop/LocalLeaderboard.h"
#include "platform/desktop/LocalTestStore.h"
#include "platform/headless/HeadlessServices.h"
#include "progression/GameManager.h"
#include "progression/UserGameData.h"
#include "services/AdManager.h"
#include "services/GameCenterManager.h"
#include "services/IAPManager.h"
#include "services/RateAppHelper.h"
#include "services/UpdateChecker.h"
#include "tests/support/HeadlessGame.h"
#include "tests/support/LocalHttpServer.h"

namespace {

// --- store sheet

TEST(LocalTestStoreTest, TheSheetsButtonsGiveTheirOutcomes) {
    // The raw pointer is taken before the move, since owned is null afterwards; Services then owns
    // the store and the test only looks at it.
    auto owned = std::make_unique<eng::LocalTestStore>();
    eng::LocalTestStore* store = owned.get();
    eng::Services::instance().setPurchase(std::move(owned));
    zwtest::HeadlessGame game;
    ASSERT_TRUE(game.booted());
    game.step(3);
    IAPManager* iap = GameManager::instance()->getIAPManager();
    std::vector<int> codes;
    iap->setPurchaseCallback(
        [&](GameProduct*, IAPStatusCode code, const std::string&) { codes.push_back(code); });
    // The balance is compared as a difference from this value, so the test does not depend on how
    // many stars the player starts with.
    const int start = GameManager::instance()->getUserData()->getTotalCoin();

    const char* buttons[] = {"storeCancelButton", "storeDeclineButton", "storeBuyButton"};
    // The order of the buttons fixes the order of the expected codes: cancel, decline, buy give
    // Cancelled, Failed, Success. Each round has to close its sheet before the next purchase
    // starts.
    for (const char* button : buttons) {
        iap->purchase("starpack2");
        game.step(1);
        ASSERT_TRUE(store->isSheetOpen());
        ASSERT_NE(game.findNode("storePriceText"), nullptr);
        ASSERT_TRUE(game.tapNode(button));
        game.step(3);
        EXPECT_FALSE(store->isSheetOpen());
    }
    EXPECT_EQ(codes, (std::vector<int>{IAPStatusCancelled, IAPStatusFailed, IAPStatusSuccess}));
    // The same pack was asked for three times, yet the total rises by one pack's 800 stars and not
    // by 2400: the cancelled and the declined rounds grant nothing.
    EXPECT_EQ(GameManager::instance()->getUserData()->getTotalCoin(), start + 800);
    EXPECT_TRUE(store->pendingOrders().empty());

    // The back key cancels; touches below the sheet do not reach the game.
    iap->purchase("starpack2");
    game.step(1);
    game.pressBack();
    game.step(2);
    EXPECT_EQ(codes.back(), IAPStatusCancelled);
    // The callback holds a reference to the local codes, while the purchase manager outlives this
    // test, so it is cleared before codes goes away.
    iap->setPurchaseCallback(nullptr);
}

TEST(LocalTestStoreTest, ASheetWhoseScreenGoesAwayIsACancelledPurchase) {
    auto owned = std::make_unique<eng::LocalTestStore>();
    eng::LocalTestStore* store = owned.get();
    eng::Services::instance().setPurchase(std::move(owned));
    zwtest::HeadlessGame game;
    // An extra empty scene goes on top so that the sheet has a screen that can be popped while the
    // game's own scene stays underneath.
    eng::Director::instance().pushScene(eng::Scene::create());
    game.step(2);
    IAPManager* iap = GameManager::instance()->getIAPManager();
    std::vector<int> codes;
    iap->setPurchaseCallback(
        [&](GameProduct*, IAPStatusCode code, const std::string&) { codes.push_back(code); });
    const int start = GameManager::instance()->getUserData()->getTotalCoin();
    iap->purchase("starpack1");
    game.step(1);
    ASSERT_TRUE(store->isSheetOpen());
    // No button is tapped here: removing the scene under the open sheet is what has to end the
    // purchase.
    eng::Director::instance().popScene();
    game.step(3);
    EXPECT_FALSE(store->isSheetOpen());
    // The whole list is compared, so a second report for the same purchase would fail here as much
    // as a missing one.
    EXPECT_EQ(codes, std::vector<int>{IAPStatusCancelled});
    EXPECT_EQ(GameManager::instance()->getUserData()->getTotalCoin(), start);
    // The store takes the next purchase as usual.
    iap->purchase("starpack1");
    game.step(1);
    ASSERT_TRUE(game.tapNode("storeBuyButton"));
    game.step(3);
    // The total is start + 300, one pack, which shows that the cancelled order was not granted
    // late along with the second.
    EXPECT_EQ(GameManager::instance()->getUserData()->getTotalCoin(), start + 300);
    iap->setPurchaseCallback(nullptr);
}

// --- videos

struct Recorded {
    // Both callbacks write into one list, so a comparison checks their order and their number as
    // well as the flags.
    std::vector<std::string> events;
    // The callbacks capture this, so they write to the object at the address where install() ran.
    // Calling install() on another Recorded replaces both callbacks, and later events go there.
    void install() {
        AdManager::instance()->setVideoFinishedCallback(
            [this](bool f) { events.push_back(f ? "finished:1" : "finished:0"); });
        AdManager::instance()->setVideoRewardedCallback(
            [this](bool f) { events.push_back(f ? "rewarded:1" : "rewarded:0"); });
    }
};

// Runs before the game is created, so the videos are in their slots when it boots. At 60 frames a
// second the 0.5 s load takes about 30 frames and the 1 s countdown about 60, which is why the
// tests step 40 frames to have a video loaded and 70 to see a countdown through.
void installDesktopVideos(bool admob, bool adcolony) {
    eng::DesktopVideoSettings settings;
    settings.countdownSeconds = 1.f;
    settings.loadDelaySeconds = 0.5f;
    settings.admobFill = admob;
    settings.adcolonyFill = adcolony;
    eng::Services::instance().setCachedVideo(std::make_unique<eng::DesktopCachedVideo>(settings));
    eng::Services::instance().setZoneVideo(std::make_unique<eng::DesktopZoneVideo>(settings));
}

TEST(DesktopVideoTest, ClosingEarlyGivesNoRewardAndWatchingToTheEndDoes) {
    installDesktopVideos(false, true);
    zwtest::HeadlessGame game;
    EXPECT_FALSE(AdManager::instance()->showVideoAd(AdManager::VideoRevive));  // still loading
    game.step(40);
    Recorded closedEarly;
    closedEarly.install();
    ASSERT_TRUE(AdManager::instance()->showVideoAd(AdManager::VideoRevive));
    // Ten frames are about 0.17 s of the 1 s countdown, so the tap below closes the video well
    // before its end.
    game.step(10);
    ASSERT_NE(game.findNode("videoCountdownText"), nullptr);
    ASSERT_TRUE(game.tapNode("videoCloseButton"));
    game.step(2);
    // The zone video reports the reward first and the end second, and a reward of 0 is reported
    // too. The AdMob test further down expects the opposite order, so code that handles these
    // callbacks cannot rely on either one coming first.
    EXPECT_EQ(closedEarly.events, (std::vector<std::string>{"rewarded:0", "finished:1"}));
    EXPECT_EQ(game.findNode("videoOverlay"), nullptr);

    game.step(40);  // loaded again
    Recorded watched;
    watched.install();
    ASSERT_TRUE(AdManager::instance()->showVideoAd(AdManager::VideoRevive));
    game.step(70);
    EXPECT_TRUE(watched.events.empty());  // waits for the player to close it
    ASSERT_TRUE(game.tapNode("videoCloseButton"));
    game.step(2);
    EXPECT_EQ(watched.events, (std::vector<std::string>{"rewarded:1", "finished:1"}));
}

// Every text the overlay shows, with its box on the screen.
struct ShownText {
    std::string text;
    // Opposite corners in world space, sorted on each axis so that low is never greater than high;
    // the overlap test depends on that.
    eng::Vec2 low, high;
};
// Walks the tree depth first. An invisible node hides its whole subtree, so nothing below it is
// collected. A null node adds nothing, so an overlay that is not there shows up as an empty list
// in the caller.
void collectTexts(eng::Node* node, std::vector<ShownText>& out) {
    if (!node || !node->isVisible()) return;
    if (auto* text = dynamic_cast<eng::ui::Text*>(node); text && !text->getString().empty()) {
        const eng::Size size = text->getContentSize();
        // Two opposite corners are converted, not just the origin, so that the scale of the
        // parents counts. A mirrored parent can swap them, hence the min and max below.
        const eng::Vec2 a = text->convertToWorldSpace({0.f, 0.f});
        const eng::Vec2 b = text->convertToWorldSpace({size.width, size.height});
        out.push_back({text->getString(),
                       {std::min(a.x, b.x), std::min(a.y, b.y)},
                       {std::max(a.x, b.x), std::max(a.y, b.y)}});
    }
    for (eng::Node* child : node->getChildren()) collectTexts(child, out);
}

// The parameter picks the provider: true plays through AdMob, false through AdColony.
class DesktopVideoOverlayTest : public ::testing::TestWithParam<bool> {};

TEST_P(DesktopVideoOverlayTest, ItTellsWhatThePlayerGetsWithoutProviderOrPlacementNamesAndNothingOverlaps) {
    const bool admob = GetParam();
    // Only the provider under test has fill, so the other one cannot supply the overlay in its
    // place.
    installDesktopVideos(admob, !admob);
    zwtest::HeadlessGame game;
    game.step(40);
    ASSERT_TRUE(AdManager::instance()->showVideoAd(
        AdManager::VideoRevive, admob ? AdManager::Provider::AdMob : AdManager::Provider::AdColony));
    // The steps add up: the first look comes after 10 frames, about 0.17 s into the countdown, the
    // second after 80, about 1.33 s and so past its end. The texts are collected afresh each time
    // because they change between the two.
    for (int frames : {10, 70}) {  // counting down, then earned
        game.step(frames);
        std::vector<ShownText> texts;
        collectTexts(game.findNode("videoOverlay"), texts);
        ASSERT_FALSE(texts.empty());
        for (const ShownText& t : texts) {
            for (const char* internal : {"AdMob", "AdColony", "VideoInter", "VideoRevive", "zone"})
                EXPECT_EQ(t.text.find(internal), std::string::npos) << t.text;
        }
        for (size_t i = 0; i < texts.size(); ++i) {
            // Starting at i + 1 compares each pair once and keeps a text from being compared with
            // itself.
            for (size_t j = i + 1; j < texts.size(); ++j) {
                // Two boxes are apart if a gap separates them on at least one axis; edges that
                // just touch count as apart. With the same x range, y 100 to 120 and 120 to 140
                // pass, while 100 to 121 and 120 to 140 overlap.
                const bool apart = texts[i].high.x <= texts[j].low.x || texts[j].high.x <= texts[i].low.x ||
                                   texts[i].high.y <= texts[j].low.y || texts[j].high.y <= texts[i].low.y;
                EXPECT_TRUE(apart) << "\"" << texts[i].text << "\" over \"" << texts[j].text << "\"";
            }
        }
    }
    auto* countdown = dynamic_cast<eng::ui::Text*>(game.findNode("videoCountdownText"));
    ASSERT_NE(countdown, nullptr);
    // Confirms that the second look above really saw the earned state and not a countdown still
    // going.
    EXPECT_EQ(countdown->getString(), eng::VideoOverlayPlayer::kEarned);
    ASSERT_TRUE(game.tapNode("videoCloseButton"));
    game.step(2);
}

INSTANTIATE_TEST_SUITE_P(Providers, DesktopVideoOverlayTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "admob" : "adcolony"); });

TEST(DesktopVideoTest, AnAdMobVideoAskedForWhileReloadingComesUpOnceLoaded) {
    installDesktopVideos(true, false);
    zwtest::HeadlessGame game;
    game.step(40);
    Recorded first;
    first.install();
    ASSERT_TRUE(AdManager::instance()->showVideoAd(AdManager::VideoRevive));
    game.step(2);
    ASSERT_TRUE(game.tapNode("videoCloseButton"));  // closed early: AdMob still counts it
    game.step(2);
    // Closing early still pays out here, and the end is reported before the reward, both unlike
    // the zone video.
    EXPECT_EQ(first.events, (std::vector<std::string>{"finished:1", "rewarded:1"}));
    // The handler keeps the placement ready; the provider is still reloading.
    Recorded second;
    second.install();
    // True here means that the request was accepted, not that a video is on screen: two frames
    // later there is still no overlay, and it comes up by itself once the 0.5 s reload is over.
    ASSERT_TRUE(AdManager::instance()->showVideoAd(AdManager::VideoRevive));
    game.step(2);
    EXPECT_EQ(game.findNode("videoOverlay"), nullptr);
    game.step(40);
    EXPECT_NE(game.findNode("videoOverlay"), nullptr);
    // The second video is still open at this point and second is about to go out of scope, so the
    // callbacks that point to it are removed first.
    AdManager::instance()->setVideoFinishedCallback(nullptr);
    AdManager::instance()->setVideoRewardedCallback(nullptr);
}

TEST(DesktopVideoTest, WithoutFillNoVideoIsEverReady) {
    installDesktopVideos(false, false);
    zwtest::HeadlessGame game;
    // 120 frames are about 2 s, four times the load delay, so a video that was merely slow to load
    // would be ready by now.
    game.step(120);
    EXPECT_FALSE(AdManager::instance()->showVideoAd(AdManager::VideoRevive));
    EXPECT_EQ(game.findNode("videoOverlay"), nullptr);
}

// --- leaderboard

TEST(LocalLeaderboardTest, SubmittedScoresOnlyRiseAndTheOverlayShowsTheRank) {
    auto owned = std::make_unique<eng::LocalLeaderboard>("", "Tester");
    eng::LocalLeaderboard* board = owned.get();
    eng::Services::instance().setGameServices(std::move(owned));
    zwtest::HeadlessGame game;
    GameCenterManager* center = GameManager::instance()->getGameCenterManager();
    center->sendBestDistance(50);  // not signed in yet: nothing
    center->setup();
    game.step(2);
    ASSERT_TRUE(center->hasSignedIn());
    // Still 0 after signing in: the 50 sent earlier was dropped, not kept back and delivered
    // later.
    EXPECT_EQ(board->scoreOf("Best Distance", "Tester"), 0);
    // The best score after each call is 200, 200, 300, 300. The lower values 120 and 10 come after
    // higher ones, so a board that stored the latest score would end at 10.
    for (int distance : {200, 120, 300, 10}) center->sendBestDistance(distance);
    game.step(2);
    EXPECT_EQ(board->scoreOf("Best Distance", "Tester"), 300);
    EXPECT_EQ(board->rankOf("Best Distance", "Tester"), 2);  // behind the 420 m sample
    center->showBestDistanceLeaderBoard();
    game.step(1);
    ASSERT_TRUE(board->isOverlayOpen());
    auto* rank = dynamic_cast<eng::ui::Text*>(game.findNode("leaderboardRankText"));
    ASSERT_NE(rank, nullptr);
    EXPECT_NE(rank->getString().find("#2, 300 m"), std::string::npos);
    ASSERT_TRUE(game.tapNode("leaderboardCloseButton"));
    game.step(1);
    EXPECT_FALSE(board->isOverlayOpen());
}

// --- rating prompt and URL opening

TEST(DesktopRatingPromptTest, RateOpensOnlyAWebStorePageAndIsNotAskedAgain) {
    eng::Services::instance().setRatingPrompt(std::make_unique<eng::DesktopRatingPrompt>());
    zwtest::HeadlessGame game;
    auto* prompt = dynamic_cast<eng::DesktopRatingPrompt*>(eng::Services::instance().ratingPrompt());
    // Not before the player has played a run to its end.
    GameManager::instance()->showRateNotice();
    game.step(1);
    EXPECT_FALSE(prompt->isOpen());
    // This counter is what lets the prompt through: the same showRateNotice() call did nothing a
    // moment ago and opens it now.
    RateAppHelper::getInstance()->increaseUserEventCounter();
    GameManager::instance()->showRateNotice();
    game.step(1);
    ASSERT_TRUE(prompt->isOpen());
    ASSERT_TRUE(game.tapNode("rateNowButton"));
    game.step(1);
    EXPECT_FALSE(prompt->isOpen());
    ASSERT_EQ(eng::HeadlessServices::openedUrls().size(), 1u);
    EXPECT_EQ(eng::HeadlessServices::openedUrls()[0], prompt->storePageURL());
    // The player has chosen to rate, so the same call that opened the prompt before has to leave
    // it closed.
    GameManager::instance()->showRateNotice();
    game.step(1);
    EXPECT_FALSE(prompt->isOpen());

    // Nothing but http and https reaches the platform's opener.
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "https://", "http://a b", "-x", ""})
        EXPECT_FALSE(eng::Services::instance().openURL(url)) << url;
    // The scheme is matched without regard to case. The count below goes from 1 to 2, so none of
    // the six refused addresses reached the opener.
    EXPECT_TRUE(eng::Services::instance().openURL("HTTPS://example.org/x?y=1"));
    EXPECT_EQ(eng::HeadlessServices::openedUrls().size(), 2u);
}

TEST(DesktopBridgeTest, PicturesGoToTheXdgPicturesDirectory) {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's directory.
    const std::string config = "/tmp/zw-xdg-" + std::to_string(::getpid());
    ::mkdir(config.c_str(), 0700);
    {
        FILE* f = std::fopen((config + "/user-dirs.dirs").c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("# comment\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n", f);
        std::fclose(f);
    }
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    ::setenv("HOME", "/home/tester", 1);
    // The directory comes from the file, with $HOME replaced from the environment and the game's
    // own folder added at the end.
    EXPECT_EQ(eng::DesktopBridge::picturesDirectory(), "/home/tester/Bilder/Zigwalk");
    ::unlink((config + "/user-dirs.dirs").c_str());
    // With the file gone the same process gets the default Pictures folder, so the setting is read
    // at each call and not remembered.
    EXPECT_EQ(eng::DesktopBridge::picturesDirectory(), "/home/tester/Pictures/Zigwalk");
    ::rmdir(config.c_str());
}

// --- the update check over HTTP

using zwtest::LocalHttpServer;

// Only the case about the timeout gets a short one: a loaded machine or a sanitizer build may take
// a while over a good answer (the 1 MiB ones too), and must not fail it for that.
constexpr long kShortTimeoutMs = 500;  // the slow answer comes after 1500 ms
constexpr long kPatientTimeoutMs = 8000;

// One server answer and what has to follow from it: checked means the answer was accepted, notice
// that a popup is shown, forced that its close button is hidden.
struct HttpCase {
    const char* name;
    std::string path;
    bool checked;
    bool notice;
    bool forced;
    long timeoutMs = kPatientTimeoutMs;
};

// The client version is set to 45 in the test. A latest of 45 is nothing new; 50 with 40 required
// gives a notice that can be closed; 50 with 46 required forces the update, since 45 is below 46.
// The other rows are failed checks, which show no notice and leave the check not done.
const HttpCase kHttpCases[] = {
    {"GoodUpToDate", "/current", true, false, false},
    {"OptionalNotice", "/optional", true, true, false},
    {"ForcedNotice", "/forced", true, true, true},
    {"NotFound", "/missing", false, false, false},
    {"Garbage", "/garbage", false, false, false},
    {"SlowPastTheTimeout", "/slow", false, false, false, kShortTimeoutMs},
    {"Huge", "/huge", false, false, false},
    {"HugeWithoutLength", "/huge-stream", false, false, false},
};

class UpdateCheckHttpTest : public ::testing::TestWithParam<HttpCase> {};

TEST_P(UpdateCheckHttpTest, TheServersAnswerDecidesTheNotice) {
    const HttpCase& c = GetParam();
    const std::string link = R"("link": "https://play.google.com/store/apps/details?id=com.kelvane.Zigwalk")";
    // 1,048,576 bytes of spaces between two braces, which is a well-formed empty JSON object, so
    // broken syntax cannot be why it is turned down. It is served twice, with and without a stated
    // length.
    std::string huge(1 << 20, ' ');
    huge[0] = '{';
    huge.back() = '}';
    LocalHttpServer server({
        {"/current", {200, "{\"latest\": 45, \"required\": 40, " + link + "}"}},
        {"/optional",
         {200, "{\"latest\": 50, \"required\": 40, \"note\": [\"Faster\", \"New dogs\"], " + link + "}"}},
        {"/forced", {200, "{\"latest\": 50, \"required\": 46, " + link + "}"}},
        {"/garbage", {200, "\x89PNG\r\n\x1a\n garbage {{{"}},
        {"/slow", {200, "{\"latest\": 50, \"required\": 46, " + link + "}", 1500}},
        {"/huge", {200, huge}},
        {"/huge-stream", {200, huge, 0, false}},
    });
    ASSERT_GT(server.port(), 0);
    eng::Services::instance().setHttp(std::make_unique<eng::CurlHttpClient>());
    zwtest::HeadlessGame::Options options;
    options.launch = false;
    zwtest::HeadlessGame game(options);
    // Set up before the main screen's own startChecking() at its entry.
    UpdateChecker* checker = UpdateChecker::instance();
    checker->setClientVersion(45);
    checker->setCheckURL(server.url(c.path));
    checker->setTimeouts(c.timeoutMs, c.timeoutMs);
    ASSERT_TRUE(game.launch());
    checker->setGUIFile("UpdateNoticeLayer.csb");
    checker->startChecking();
    EXPECT_TRUE(checker->isRequestPending());
    // Frames go on while the request is out; the answer arrives on the main thread.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(c.timeoutMs + 10000);
    int frames = 0;
    // The wait runs on the real clock, since the server's delay and the timeouts do too. The limit
    // is the case's timeout plus 10 s, so 10.5 s for the slow answer and 18 s for the rest; a
    // request that hangs ends in the assertion below and not in an endless loop.
    while (checker->isRequestPending() && std::chrono::steady_clock::now() < deadline) {
        frames += game.step(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_FALSE(checker->isRequestPending());
    EXPECT_GT(frames, 0);
    game.step(1);
    EXPECT_EQ(checker->isChecked(), c.checked);
    EXPECT_EQ(checker->getPopup() != nullptr, c.notice);
    if (c.notice) {
        eng::Node* close = game.findNode("closeButton");
        ASSERT_NE(close, nullptr);
        // A forced notice keeps its close button in the tree and only hides it, so the test checks
        // visibility, not presence.
        EXPECT_EQ(close->isVisible(), !c.forced);
        if (!c.forced) {
            // The lines of the note array are joined with a newline. The optional answer is the
            // only one that carries a note, and the only notice that gets here.
            EXPECT_EQ(checker->getMessage(), "Faster\nNew dogs");
            ASSERT_TRUE(game.tapNode("closeButton"));
            game.step(1);
            EXPECT_EQ(checker->getPopup(), nullptr);
            EXPECT_TRUE(eng::HeadlessServices::openedUrls().empty());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, UpdateCheckHttpTest, ::testing::ValuesIn(kHttpCases),
                         [](const ::testing::TestParamInfo<HttpCase>& info) {
                             // These names become part of the test names, so each has to be unique
                             // and made of letters, digits or underscores.
                             return std::string(info.param.name);
                         });

TEST(CurlHttpClientTest, OnlyWebUrlsAreFetched) {
    // libcurl has handlers of its own for file, ftp and gopher, so the refusal has to come from
    // the client. perform() is called directly, with no game or server running.
    for (const char* url : {"file:///etc/hostname", "ftp://127.0.0.1/x", "gopher://x", ""}) {
        eng::HttpRequest request;
        request.url = url;
        eng::HttpResponse response = eng::CurlHttpClient::perform(request);
        EXPECT_FALSE(response.succeeded) << url;
        EXPECT_TRUE(response.body.empty());
    }
}

}  // namespace
