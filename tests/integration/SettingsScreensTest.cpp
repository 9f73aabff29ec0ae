// The settings, credits and developer screens played headless from the main screen: the sound and
// ghost switches (at once, and across a restart in a second process), the tutorial replay, the seven
// taps on the version with the configured developer code, the social pages, and the developer
// screen's resets and unlocks on the saved data.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/RecordingAudio.h"
#include "engine/core/Director.h"
#include "engine/io/KeyValueStore.h"
#include "engine/nodes/Label.h"
#include "engine/scenefile/SceneLoader.h"
#include "engine/services/Services.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "platform/headless/HeadlessServices.h"
#include "progression/DogManager.h"
#include "progression/GameConfig.h"
#include "progression/GameManager.h"
#include "progression/PlanetManager.h"
#include "progression/PlayerRecord.h"
#include "progression/UserGameData.h"
#include "scenes/CreditSceneLayer.h"
#include "scenes/GmSceneLayer.h"
#include "scenes/MainSceneLayer.h"
#include "scenes/SettingSceneLayer.h"
#include "tests/support/HeadlessGame.h"
#include "tests/support/RunProcess.h"
#include "ui/ConsoleView.h"

namespace {

// The restart test sets this environment variable for its child processes, and the child fixture
// reads it back as the data directory.
constexpr const char* kDirVariable = "ZW_SETTINGS_DIR";
// Frames between two taps on one screen, past the double-tap guard.
constexpr int kTapGap = ScreenLayer::kDoubleTapFrames + 1;

// Asked of the manager on each call, so the tests need not keep a pointer between steps.
UserGameData* userData() {
    return GameManager::instance()->getUserData();
}

// Searches depth first and compares the whole text, so an alert that merely contains the wanted
// words does not count. A null node gives false, which lets callers pass the result of a screen
// lookup directly.
bool hasLabel(const eng::Node* node, const std::string& text) {
    if (!node) return false;
    if (auto* label = dynamic_cast<const eng::Label*>(node); label && label->getString() == text) return true;
    for (eng::Node* child : node->getChildren())
        if (hasLabel(child, text)) return true;
    return false;
}

// Googletest builds a new fixture object for each test, so each test boots its own game and starts
// from the main screen.
class ScreensTest : public ::testing::Test {
protected:
    // The options are handed to the game while the fixture is being constructed, before SetUp
    // runs. The restart cases use this to choose the data directory.
    explicit ScreensTest(zwtest::HeadlessGame::Options options = {}) : game(options) {}

    void SetUp() override {
        // A fatal failure in SetUp makes googletest skip the test body, so the tests can take a
        // booted game on the main screen for granted.
        ASSERT_TRUE(game.booted());
        ASSERT_NE(dynamic_cast<MainSceneLayer*>(screen<ScreenLayer>()), nullptr);
    }
    // The screen layer of the running scene.
    template <class T>
    T* screen() const {
        // Looks only at the direct children of the scene and returns the first one of type T, or
        // null. The tests use the null to prove that a screen is not open. The pointer belongs to
        // the running scene, so ask again after a change of screen.
        eng::Scene* scene = game.runningScene();
        if (!scene) return nullptr;
        for (eng::Node* child : scene->getChildren())
            if (auto* layer = dynamic_cast<T*>(child)) return layer;
        return nullptr;
    }
    // Taps a node of the running scene and lets the frames pass that a next tap needs.
    void tapWidget(eng::Node* node) {
        // ASSERT_ returns only from this helper. A missing node is therefore reported as a failure
        // and not dereferenced, but the calling test carries on.
        ASSERT_NE(node, nullptr);
        game.tap(zwtest::HeadlessGame::centreOf(node));
        game.step(kTapGap);
    }
    void tapNamed(const std::string& name) {
        // Adds the node's name to failure messages, since the assertion in tapWidget cannot say
        // which node was missing.
        SCOPED_TRACE(name);
        tapWidget(game.findNode(name));
    }
    // The music, sound effect and ghost panels reuse the names ONBtn and OFFBtn, so a search from
    // the scene root would be ambiguous. The panel is found first and the button only below it.
    // Null comes back if either is missing, and tapWidget reports that.
    eng::ui::Button* panelButton(const std::string& panel, const std::string& name) const {
        eng::Node* node = game.findNode(panel);
        return node ? eng::SceneLoader::findByName<eng::ui::Button>(node, name) : nullptr;
    }
    // Needs the main screen to be showing, because optionButton is tapped there.
    void openSettings() {
        tapNamed("optionButton");
        ASSERT_NE(screen<SettingSceneLayer>(), nullptr);
    }
    void openCredits() {
        openSettings();
        tapNamed("creditBtn");
        ASSERT_NE(screen<CreditSceneLayer>(), nullptr);
    }
    // Needs the secret panel open. The characters go in through the platform's text input and not
    // straight into the field, so the field has to be tapped first.
    void typeSecret(const std::string& code) {
        auto* field = dynamic_cast<eng::ui::TextField*>(game.findNode("secretTextField"));
        ASSERT_NE(field, nullptr);
        // Some tests enter several codes one after another. Without this, a new code would be
        // added to the one left from the last try.
        field->setString("");
        tapWidget(field);
        game.platform().typeText(code);
        game.step(1);
    }

    zwtest::HeadlessGame game;
};

// --- settings ------------------------------------------------------------------------------------

TEST_F(ScreensTest, SoundSwitchesTakeEffectAtOnce) {
    eng::RecordingAudio& audio = game.audio();
    ASSERT_EQ(audio.currentMusic(), "title.mp3");
    openSettings();
    eng::ui::Button* musicOn = panelButton("musicPanel", "ONBtn");
    eng::ui::Button* musicOff = panelButton("musicPanel", "OFFBtn");
    // The pair shows the present state: ONBtn is visible while the switch is on, and tapping it
    // turns the switch off and brings up OFFBtn.
    ASSERT_TRUE(musicOn && musicOff);
    EXPECT_TRUE(musicOn->isVisible());
    EXPECT_FALSE(musicOff->isVisible());

    tapWidget(musicOn);
    EXPECT_FALSE(userData()->isBGMOn());
    EXPECT_FALSE(audio.isMusicPlaying());
    EXPECT_FALSE(musicOn->isVisible());
    EXPECT_TRUE(musicOff->isVisible());
    // The fallback is the opposite of the expected value. If the key had never been written, the
    // read would give 1 and the check would fail.
    EXPECT_EQ(eng::KeyValueStore::instance().getIntegerForKey(UserGameData::kKeyBGMOn, 1), 0);
    tapWidget(musicOff);
    EXPECT_TRUE(userData()->isBGMOn());
    // Turning the music on again has to bring back the title track while the settings screen is
    // still showing.
    EXPECT_EQ(audio.currentMusic(), "title.mp3");
    EXPECT_TRUE(audio.isMusicPlaying());

    // Sound effects off: the next button makes no click.
    tapWidget(panelButton("SEPanel", "ONBtn"));
    EXPECT_FALSE(userData()->isSEOn());
    EXPECT_TRUE(panelButton("SEPanel", "OFFBtn")->isVisible());
    // Drops the events recorded so far, so that only the tap on the back button can leave an
    // effect in the list.
    audio.clearEvents();
    tapNamed("backBtn");
    EXPECT_TRUE(audio.playedEffects().empty());
    EXPECT_NE(dynamic_cast<MainSceneLayer*>(screen<ScreenLayer>()), nullptr);
}

TEST_F(ScreensTest, TheGhostSwitchIsOffUntilTurnedOnAndWrittenAtOnce) {
    openSettings();
    eng::ui::Button* ghostOn = panelButton("ghostPanel", "ONBtn");
    eng::ui::Button* ghostOff = panelButton("ghostPanel", "OFFBtn");
    ASSERT_TRUE(ghostOn && ghostOff);
    // Unlike music and sound effects, the ghost starts off, so here OFFBtn is the button to tap
    // first.
    EXPECT_FALSE(userData()->isGhostOn());
    EXPECT_TRUE(ghostOff->isVisible());
    EXPECT_FALSE(ghostOn->isVisible());
    tapWidget(ghostOff);
    EXPECT_TRUE(userData()->isGhostOn());
    EXPECT_TRUE(ghostOn->isVisible());
    EXPECT_FALSE(ghostOff->isVisible());
    EXPECT_EQ(eng::KeyValueStore::instance().getIntegerForKey(UserGameData::kKeyGhostOn, 0), 1);
    tapWidget(ghostOn);
    EXPECT_FALSE(userData()->isGhostOn());
    // The fallback changes sides with the expected value: 0 when a stored 1 is wanted above, 1
    // when a stored 0 is wanted here.
    EXPECT_EQ(eng::KeyValueStore::instance().getIntegerForKey(UserGameData::kKeyGhostOn, 1), 0);
}

TEST_F(ScreensTest, TutorialButtonOnlyArmsTheNextRun) {
    // Marks the tutorial as played first; otherwise the check after the tap could pass without the
    // button doing anything.
    GameManager::instance()->turnOffTutorial();
    openSettings();
    tapNamed("tutorialBtn");
    EXPECT_TRUE(GameManager::instance()->shouldShowTutorial());
    EXPECT_EQ(eng::KeyValueStore::instance().getIntegerForKey(UserGameData::kKeyTutorialPlayed, 1), 0);
    // Still on the settings screen: nothing started.
    EXPECT_NE(screen<SettingSceneLayer>(), nullptr);
    EXPECT_TRUE(hasLabel(screen<SettingSceneLayer>(), SettingSceneLayer::kTutorialAlert));
    game.pressBack();
    game.step(2);
    EXPECT_NE(dynamic_cast<MainSceneLayer*>(screen<ScreenLayer>()), nullptr);
}

// The two halves of the restart case, each in its own process on the same data directory.
class SettingsChild : public ScreensTest {
protected:
    // Static because it runs before the base class is constructed: its result is the argument of
    // the base constructor.
    static zwtest::HeadlessGame::Options onChildDir() {
        zwtest::HeadlessGame::Options options;
        const char* dir = std::getenv(kDirVariable);
        options.dataDir = dir ? dir : "";
        return options;
    }
    SettingsChild() : ScreensTest(onChildDir()) {}
};

// The DISABLED_ prefix keeps this case out of an ordinary run. SwitchesSurviveARestart starts it
// by its full name, prefix included, so renaming it means changing the list there too.
TEST_F(SettingsChild, DISABLED_FlipTheSwitches) {
    ASSERT_NE(std::getenv(kDirVariable), nullptr);
    openSettings();
    // All three switches are moved away from their starting values: music and effects go off, the
    // ghost goes on. ReadBack then cannot pass on defaults alone.
    tapWidget(panelButton("musicPanel", "ONBtn"));
    tapWidget(panelButton("SEPanel", "ONBtn"));
    tapWidget(panelButton("ghostPanel", "OFFBtn"));
    EXPECT_FALSE(userData()->isBGMOn());
    EXPECT_FALSE(userData()->isSEOn());
    EXPECT_TRUE(userData()->isGhostOn());
}

// Depends on FlipTheSwitches having run before it in the same directory; on fresh data its checks
// would fail.
TEST_F(SettingsChild, DISABLED_ReadBack) {
    ASSERT_NE(std::getenv(kDirVariable), nullptr);
    // Music off from the start: the main screen starts no title music.
    EXPECT_FALSE(game.audio().isMusicPlaying());
    openSettings();
    EXPECT_TRUE(panelButton("musicPanel", "OFFBtn")->isVisible());
    EXPECT_FALSE(panelButton("musicPanel", "ONBtn")->isVisible());
    EXPECT_TRUE(panelButton("SEPanel", "OFFBtn")->isVisible());
    EXPECT_TRUE(userData()->isGhostOn());
    EXPECT_TRUE(panelButton("ghostPanel", "ONBtn")->isVisible());
    EXPECT_FALSE(panelButton("ghostPanel", "OFFBtn")->isVisible());
    // The title track was never started in this process, so switching the music on must start it
    // and not just resume it.
    tapWidget(panelButton("musicPanel", "OFFBtn"));
    EXPECT_EQ(game.audio().currentMusic(), "title.mp3");
}

// A plain TEST, not the fixture, so this parent process boots no game of its own; the children do
// the playing.
TEST(SettingsRestartTest, SwitchesSurviveARestart) {
    // Has to be a writable array: mkdtemp replaces the six X characters in place, and the pointer
    // it returns refers to this same buffer.
    char pattern[] = "/tmp/zigwalk-settings-XXXXXX";
    const char* dir = ::mkdtemp(pattern);
    ASSERT_NE(dir, nullptr);
    const std::vector<std::string> env{std::string(kDirVariable) + "=" + dir};
    // The order matters, since the second process reads what the first one saved.
    for (const char* child : {"SettingsChild.DISABLED_FlipTheSwitches", "SettingsChild.DISABLED_ReadBack"}) {
        const zwtest::ProcessResult result = zwtest::runTestCase(child, env);
        // EXPECT_ and not ASSERT_, so a failed child does not leave the test before the directory
        // is removed. The end of the child's output is added to the message.
        EXPECT_TRUE(zwtest::ranOnlyAndPassed(result, child)) << child << ":\n" << zwtest::outputTail(result);
    }
    std::error_code ec;
    // With the error code argument a failed removal is not thrown, so leftovers in the directory
    // do not fail the test.
    std::filesystem::remove_all(dir, ec);
}

// --- credits and developer mode ------------------------------------------------------------------

TEST_F(ScreensTest, SevenTapsOnTheVersionThenTheConfiguredCodeUnlockDeveloperMode) {
    openCredits();
    auto* credits = screen<CreditSceneLayer>();
    auto* version = dynamic_cast<eng::ui::Button*>(game.findNode("versionBtn"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->getTitleText(), GameManager::instance()->getVersionString());
    EXPECT_FALSE(credits->isSecretPanelShown());
    // Quick taps all count (no double-tap guard on the version).
    for (int i = 1; i <= 6; ++i) {
        game.tap(zwtest::HeadlessGame::centreOf(version));
        game.step(2);
        EXPECT_EQ(credits->getClickCount(), i);
        // The announcement is missing after taps 1 to 3 and present after taps 4 to 6, while the
        // panel stays closed through all six.
        EXPECT_EQ(hasLabel(credits, CreditSceneLayer::moreClicksAlert()), i >= 4) << i;
        EXPECT_FALSE(credits->isSecretPanelShown()) << i;
    }
    // The seventh tap opens the panel.
    tapWidget(version);
    ASSERT_TRUE(credits->isSecretPanelShown());

    // A wrong code: the panel stays and developer mode stays off.
    typeSecret("plumtre");
    tapNamed("confirmBtn");
    EXPECT_TRUE(hasLabel(credits, CreditSceneLayer::kWrongCodeAlert));
    EXPECT_TRUE(credits->isSecretPanelShown());
    EXPECT_FALSE(userData()->isGmMode());
    // The first wrong code is one letter short and this one is one letter too long, so neither a
    // prefix nor a longer text may match.
    typeSecret("plumtreeX");
    tapNamed("confirmBtn");
    EXPECT_FALSE(userData()->isGmMode());

    typeSecret(GameConfig::instance()->getDeveloperCode());
    // The wrong codes above are near misses only as long as this is the configured code, so the
    // value is pinned here.
    ASSERT_EQ(GameConfig::instance()->getDeveloperCode(), "plumtree");
    tapNamed("confirmBtn");
    EXPECT_TRUE(hasLabel(credits, CreditSceneLayer::kUnlockedAlert));
    EXPECT_FALSE(credits->isSecretPanelShown());
    EXPECT_TRUE(userData()->isGmMode());
    EXPECT_EQ(eng::KeyValueStore::instance().getIntegerForKey(UserGameData::kKeyGmMode, 0), 1);

    // Back to the main screen: its developer button shows.
    game.pressBack();
    // Two steps back are needed, from the credits to the settings and from there to the main
    // screen, with the tap gap after each.
    game.step(kTapGap);
    game.pressBack();
    game.step(kTapGap);
    ASSERT_NE(dynamic_cast<MainSceneLayer*>(screen<ScreenLayer>()), nullptr);
    eng::Node* gmButton = game.findNode("gmButton");
    ASSERT_NE(gmButton, nullptr);
    EXPECT_TRUE(gmButton->isVisible());
    tapWidget(gmButton);
    EXPECT_NE(screen<GmSceneLayer>(), nullptr);
}

TEST_F(ScreensTest, OnATouchScreenTheAnnouncementCountsTaps) {
    eng::HeadlessDevice* device = eng::HeadlessServices::device();
    ASSERT_NE(device, nullptr);
    // The next case expects the mouse again, however this one ends.
    struct MouseAgain {
        eng::HeadlessDevice* device;
        // The destructor also runs when an ASSERT_ returns early from the test body, which a reset
        // on the last line would not survive.
        ~MouseAgain() { device->setTouchScreen(false); }
    } mouseAgain{device};
    device->setTouchScreen(true);
    openCredits();
    auto* credits = screen<CreditSceneLayer>();
    auto* version = dynamic_cast<eng::ui::Button*>(game.findNode("versionBtn"));
    ASSERT_NE(version, nullptr);
    // Taps exactly as often as the announcement needs, using the screen's own constant so that the
    // test follows a change to it.
    for (int i = 1; i <= CreditSceneLayer::kAnnounceClick; ++i) {
        game.tap(zwtest::HeadlessGame::centreOf(version));
        game.step(2);
    }
    EXPECT_TRUE(hasLabel(credits, CreditSceneLayer::kMoreTapsAlert));
    EXPECT_FALSE(hasLabel(credits, CreditSceneLayer::kMoreClicksAlert));
}

TEST_F(ScreensTest, TheCountStartsAgainOnEveryVisitAndTheBackKeyClosesThePanelFirst) {
    openCredits();
    for (int i = 0; i < 7; ++i) tapNamed("versionBtn");
    ASSERT_TRUE(screen<CreditSceneLayer>()->isSecretPanelShown());
    // With the panel open, the first back press closes only the panel and stays on the credits.
    // The second one below leaves for the settings.
    game.pressBack();
    game.step(kTapGap);
    ASSERT_NE(screen<CreditSceneLayer>(), nullptr);
    EXPECT_FALSE(screen<CreditSceneLayer>()->isSecretPanelShown());
    game.pressBack();
    game.step(kTapGap);
    ASSERT_NE(screen<SettingSceneLayer>(), nullptr);
    tapNamed("creditBtn");
    // The screen is looked up again because this is a new visit. The seven taps of the first visit
    // must not carry over.
    EXPECT_EQ(screen<CreditSceneLayer>()->getClickCount(), 0);
    // One tap short of seven, so the panel would open here only if some earlier taps were still
    // counted.
    for (int i = 0; i < 6; ++i) tapNamed("versionBtn");
    EXPECT_FALSE(screen<CreditSceneLayer>()->isSecretPanelShown());
}

TEST_F(ScreensTest, TheDeveloperCodeComesFromTheConfiguration) {
    // A maintainer's config.json in the data directory overrides the shipped code.
    {
        FILE* file = std::fopen((game.dataDir() + GameConfig::kUserFile).c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs("{\"developerCode\": \"orchard\"}", file);
        std::fclose(file);
    }
    // The game booted in SetUp, before the file was written, so the configuration has to be read
    // again.
    GameConfig::instance()->reload();
    EXPECT_EQ(GameConfig::instance()->getDeveloperCode(), "orchard");
    openCredits();
    for (int i = 0; i < 7; ++i) tapNamed("versionBtn");
    // The override replaces the shipped code and does not add a second one, so the old code must
    // fail now.
    typeSecret("plumtree");
    tapNamed("confirmBtn");
    EXPECT_FALSE(userData()->isGmMode());
    typeSecret("orchard");
    tapNamed("confirmBtn");
    EXPECT_TRUE(userData()->isGmMode());

    // An empty code unlocks nothing, not even an empty text.
    userData()->setGmModel(false);
    GameConfig::instance()->setString(GameConfig::kDeveloperCode, "");
    // The successful unlock closed the panel, so seven more taps on the same visit open it again.
    for (int i = 0; i < 7; ++i) tapNamed("versionBtn");
    // Clears the field and types nothing, so an empty text is compared with an empty configured
    // code. The two are equal, and it must still not unlock.
    typeSecret("");
    tapNamed("confirmBtn");
    EXPECT_FALSE(userData()->isGmMode());
}

TEST_F(ScreensTest, SocialButtonsOpenOnlyWebPages) {
    // A reference to the list kept by the headless services, so pages opened later show up in it
    // without another call.
    std::vector<std::string>& opened = eng::HeadlessServices::openedUrls();
    opened.clear();
    openCredits();
    tapNamed("fbButton");
    tapNamed("twitterButton");
    // Compares order as well as content: Facebook was tapped first, then Twitter, and each tap
    // opens one page.
    EXPECT_EQ(opened, (std::vector<std::string>{GameConfig::instance()->getFacebookPage(),
                                                GameConfig::instance()->getTwitterPage()}));
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    for (const std::string& url : opened) EXPECT_EQ(url.rfind("https://", 0), 0u) << url;
    // A configured address that is not a web page is refused.
    GameConfig::instance()->setString(GameConfig::kTwitterPage, "file:///etc/passwd");
    tapNamed("twitterButton");
    // Still the two pages from before; the refused address was not added.
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_TRUE(game.log().contains("refused"));
}

// --- developer screen ----------------------------------------------------------------------------

class GmScreenTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        // Without developer mode the main screen's developer way is closed.
        EXPECT_FALSE(game.findNode("gmButton")->isVisible());
        // Called directly because the button is hidden and cannot be tapped. The call itself has
        // to refuse while developer mode is off.
        screen<MainSceneLayer>()->gotoGmScene();
        game.step(2);
        EXPECT_EQ(screen<GmSceneLayer>(), nullptr);
        // The same call is made again with only this flag changed, which shows that the flag is
        // what opens the way.
        userData()->setGmModel(true);
        screen<MainSceneLayer>()->gotoGmScene();
        game.step(2);
        ASSERT_NE(screen<GmSceneLayer>(), nullptr);
    }
    // A missing button gives a text that matches no expected title, so the comparison fails with a
    // readable message and no null is dereferenced.
    std::string title(const std::string& name) const {
        auto* button = dynamic_cast<eng::ui::Button*>(game.findNode(name));
        return button ? button->getTitleText() : "(none)";
    }
    // The default fallback of -1 differs from the values expected below, so a key that was never
    // written cannot pass for a stored 0.
    int stored(const char* key, int fallback = -1) const {
        return eng::KeyValueStore::instance().getIntegerForKey(key, fallback);
    }
};

TEST_F(GmScreenTest, RunSwitchesToggleAndShowTheirState) {
    GameManager* manager = GameManager::instance();
    // The properties are negative while the titles are positive: noCollision at 0 reads "Collision
    // ON", and at 1 it reads "Collision OFF".
    EXPECT_EQ(title("toggleCollisionBtn"), "Collision ON");
    tapNamed("toggleCollisionBtn");
    EXPECT_EQ(manager->getDebugProperty("noCollision"), 1);
    EXPECT_EQ(title("toggleCollisionBtn"), "Collision OFF");
    tapNamed("toggleCollisionBtn");
    EXPECT_EQ(manager->getDebugProperty("noCollision"), 0);
    EXPECT_EQ(title("toggleCollisionBtn"), "Collision ON");
    // Any other value counts as set and goes back to 0.
    manager->setDebugProperty("noBackground", 5);
    tapNamed("backgroundBtn");
    // Starting from 5, the first tap gives 1 and the second gives 0. The log line checked at the
    // end belongs to the second change.
    EXPECT_EQ(manager->getDebugProperty("noBackground"), 1);
    EXPECT_EQ(title("backgroundBtn"), "Background OFF");
    tapNamed("backgroundBtn");
    EXPECT_EQ(manager->getDebugProperty("noBackground"), 0);
    EXPECT_TRUE(game.log().contains("noBackground: old=1 new=0"));
}

TEST_F(GmScreenTest, ResetsAndGrantsChangeTheSavedData) {
    UserGameData* data = userData();
    PlayerRecord* record = GameManager::instance()->getPlayerRecord();
    // Granted stars are counted in the overall record and also under the selected dog, so its ID
    // is needed for the second check.
    const int dog = DogManager::instance()->getSelectedDogID();
    const int before = data->getTotalCoin();
    tapNamed("addStar");
    EXPECT_EQ(data->getTotalCoin(), before + 1000);
    EXPECT_EQ(stored(UserGameData::kKeyTotalCoin), before + 1000);
    // The records are compared with 1000 itself, not with an earlier value, so this relies on star
    // totals that start at 0.
    EXPECT_EQ(record->getRecordData(PlayerRecord::KeyStarTotal), 1000);
    EXPECT_EQ(record->getDogRecord(PlayerRecord::KeyStarTotal, dog), 1000);
    // Resets to zero, not to the amount held before the grant.
    tapNamed("resetStar");
    EXPECT_EQ(data->getTotalCoin(), 0);
    EXPECT_EQ(stored(UserGameData::kKeyTotalCoin), 0);

    data->setScore(321);
    // Makes sure there is a best score to clear; otherwise the reset below would prove nothing.
    ASSERT_EQ(data->getBestScore(), 321);
    tapNamed("resetBestDis");
    EXPECT_EQ(data->getBestScore(), 0);
    EXPECT_EQ(stored(UserGameData::kKeyBestScore), 0);

    GameManager::instance()->turnOffTutorial();
    tapNamed("resetTutorialBtn");
    EXPECT_TRUE(GameManager::instance()->shouldShowTutorial());

    // Any count other than 0 would do; it gives resetRecordBtn further down something to clear.
    record->setRecordData(PlayerRecord::KeyPlayCount, 9);
    tapNamed("showRecordBtn");
    auto* console = dynamic_cast<ConsoleView*>(game.findNode("consoleView"));
    ASSERT_NE(console, nullptr);
    EXPECT_EQ(console->getText(), GameManager::instance()->infoPlayerRecord());
    tapWidget(console->getCloseButton());
    // Closing takes the console out of the scene, so the lookup finds nothing, and showRecordBtn
    // opens it again below.
    EXPECT_EQ(game.findNode("consoleView"), nullptr);
    // The back key closes an open console before the screen.
    tapNamed("showRecordBtn");
    ASSERT_NE(game.findNode("consoleView"), nullptr);
    game.pressBack();
    game.step(2);
    EXPECT_EQ(game.findNode("consoleView"), nullptr);
    EXPECT_NE(screen<GmSceneLayer>(), nullptr);
    tapNamed("resetRecordBtn");
    EXPECT_EQ(record->getRecordData(PlayerRecord::KeyPlayCount), 0);
    EXPECT_TRUE(hasLabel(screen<GmSceneLayer>(), GmSceneLayer::kRecordClearedAlert));

    PlanetManager* planets = PlanetManager::instance();
    tapNamed("unlockPlanetBtn");
    // Runs before the reset check, so the planets found locked after resetPlanetBtn were certainly
    // unlocked just before it.
    for (int id : planets->getPlanetList()) EXPECT_TRUE(planets->isPlanetUnLocked(id)) << id;
    tapNamed("resetPlanetBtn");
    for (int id : planets->getPlanetList()) {
        // Planet 1 is left out, so nothing is claimed here about its state after a reset.
        if (id != 1) {
            EXPECT_FALSE(planets->isPlanetUnLocked(id)) << id;
        }
    }

    // Leaving developer mode is stored; the main screen hides its button again.
    tapNamed("resetGmBtn");
    EXPECT_FALSE(data->isGmMode());
    EXPECT_EQ(stored(UserGameData::kKeyGmMode), 0);
    tapNamed("backBtn");
    ASSERT_NE(screen<MainSceneLayer>(), nullptr);
    EXPECT_FALSE(game.findNode("gmButton")->isVisible());
}

TEST_F(GmScreenTest, TheDebugMapIsChosenAndReset) {
    tapNamed("mapBtn");
    eng::Node* mapButton = game.findNode("map00012");
    ASSERT_NE(mapButton, nullptr);
    auto* current = dynamic_cast<eng::ui::Text*>(game.findNode("currentMapText"));
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->getString(), "No debug map");
    tapWidget(mapButton);
    // The number comes from the node's name: map00012 selects map 12, without the leading zeros.
    EXPECT_EQ(GameManager::instance()->getDebugMap(), 12);
    EXPECT_EQ(current->getString(), "using map 12");
    tapNamed("resetBtn");
    // -1 stands for no debug map chosen, and the text goes back to the one shown at the start.
    EXPECT_EQ(GameManager::instance()->getDebugMap(), -1);
    EXPECT_EQ(current->getString(), "No debug map");
    // The back button closes the map view and leaves the developer screen.
    eng::Node* mapBack = eng::SceneLoader::findByName<eng::Node>(game.findNode("DebugMapLayer"), "backBtn");
    // The developer screen has a backBtn of its own, so the search above starts at the map layer.
    // A lookup by name alone could leave the wrong view.
    tapWidget(mapBack);
    EXPECT_EQ(game.findNode("DebugMapLayer"), nullptr);
    EXPECT_NE(screen<GmSceneLayer>(), nullptr);
}

TEST_F(GmScreenTest, TheDogDialogWrapsAndUnlocks) {
    DogManager* dogs = DogManager::instance();
    const int count = dogs->getTotalDogCount();
    // With a single dog, the first and the last would be the same and wrapping could not be seen.
    ASSERT_GT(count, 1);
    tapNamed("selectDogBtn");
    ASSERT_NE(game.findNode("GmDogSelectDialog"), nullptr);
    // Looks the text up on each call, so it reads what the dialog shows after the latest tap.
    auto text = [&](const std::string& name) {
        auto* t = dynamic_cast<eng::ui::Text*>(game.findNode(name));
        return t ? t->getString() : std::string("(none)");
    };
    // Starts on the last dog so that the next step has to wrap round to dog 1. The choice is made
    // in the manager while the dialog is open, so the button has to work from the manager's
    // selection.
    dogs->selectDog(count, false);
    tapNamed("nextButton");
    EXPECT_EQ(dogs->getSelectedDogID(), 1);
    EXPECT_EQ(text("dogIDText"), "001");
    EXPECT_EQ(text("nameText"), dogs->getDogData(1)->getName());
    EXPECT_EQ(text("statText").rfind("Play Count: ", 0), 0u);
    // Goes the other way from dog 1 and wraps to the highest ID; with five dogs, 001 would be
    // followed by 005.
    tapNamed("lastButton");
    EXPECT_EQ(dogs->getSelectedDogID(), count);
    char id[8];
    // Padded to three digits like the dialog's own text, so dog 7 would read 007.
    std::snprintf(id, sizeof id, "%03d", count);
    EXPECT_EQ(text("dogIDText"), id);
    // The last dog must start out locked, or the unlock below would show no change.
    EXPECT_EQ(text("unlockText"), "Locked");
    tapNamed("unlockButton");
    EXPECT_EQ(dogs->getUnlockStatus(count), DogManager::DogUnlocked);
    EXPECT_EQ(text("unlockText"), "Unlocked");
    tapNamed("resetButton");
    // Only the unlocked state is ruled out; which other status the reset leaves is not fixed here.
    EXPECT_NE(dogs->getUnlockStatus(count), DogManager::DogUnlocked);
    tapNamed("unlockAllButton");
    // Dog IDs run from 1 to the count without gaps, and the last dog, just reset, has to be
    // unlocked again too.
    for (int dog = 1; dog <= count; ++dog)
        EXPECT_EQ(dogs->getUnlockStatus(dog), DogManager::DogUnlocked) << dog;
    tapNamed("backButton");
    EXPECT_EQ(game.findNode("GmDogSelectDialog"), nullptr);
}

}  // namespace
