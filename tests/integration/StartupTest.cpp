// Start-up of the real game headless: the launch sequence, search paths, the design resolution for
// several screens, background/foreground, and the zigwalk executable's command line.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "engine/audio/RecordingAudio.h"
#include "engine/core/Director.h"
#include "engine/core/View.h"
#include "engine/io/FileUtils.h"
#include "engine/io/KeyValueStore.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Sprite.h"
#include "progression/GameManager.h"
#include "services/AnalyticsFileService.h"
#include "tests/support/HeadlessGame.h"
#include "tests/support/RunProcess.h"

using zwtest::HeadlessGame;

namespace {

// A default HeadlessGame has already launched when its constructor returns, so booted() reports
// the result of the whole launch. The 640x960 frame is twice the 320x480 design size, which is why
// the root scene measures 320x480 and not the pixel size.
TEST(StartupTest, LaunchInstallsTheViewTheFrameRateAndARunningRootScene) {
    HeadlessGame game;
    ASSERT_TRUE(game.booted());
    eng::Director& d = eng::Director::instance();
    ASSERT_NE(d.getView(), nullptr);
    EXPECT_EQ(d.getView()->getTitle(), "Zigwalk");
    EXPECT_EQ(d.getView()->getFrameSize(), (eng::Size{640.f, 960.f}));
    EXPECT_DOUBLE_EQ(d.getAnimationInterval(), 1.0 / 60.0);
    EXPECT_FALSE(d.isDisplayStats());
    ASSERT_NE(d.getRunningScene(), nullptr);
    EXPECT_TRUE(d.getRunningScene()->isRunning());
    EXPECT_EQ(d.getSceneStackSize(), 1u);
    EXPECT_EQ(d.getRunningScene()->getContentSize(), (eng::Size{320.f, 480.f}));

    // step() returns the number of frames that really ran, so the return value and the director's
    // own counter are checked against each other. While the loop is frozen the same call returns
    // 0, as the background test below shows.
    uint64_t before = d.getTotalFrames();
    EXPECT_EQ(game.step(120), 120);
    EXPECT_EQ(d.getTotalFrames(), before + 120);
    EXPECT_FLOAT_EQ(d.getDeltaTime(), 1.f / 60.f);
    EXPECT_NE(eng::RecordingAudio::current(), nullptr);  // no sound device headless
    EXPECT_FLOAT_EQ(eng::AudioEngine::instance().getBackgroundMusicVolume(), 0.5f);  // step 11
}

TEST(StartupTest, LaunchLoadsTheGameManagerAndReportsAppLaunchIntoTheTemporaryDataDir) {
    HeadlessGame game;
    ASSERT_TRUE(game.booted());
    ASSERT_NE(GameManager::instance()->getUserData(), nullptr);
    // The saves and the analytics log live in the test's own data directory.
    EXPECT_TRUE(std::filesystem::exists(game.dataDir() + eng::KeyValueStore::kDatabaseName));
    std::string analytics =
        eng::FileUtils::instance().getStringFromFile(game.dataDir() + AnalyticsFileService::kFileName);
    EXPECT_NE(analytics.find("\"screen\":\"app_launch\""), std::string::npos) << analytics;
    // The sound set-up ran last: the music volume is at one half.
    bool halfVolume = false;
    // The whole recording is searched instead of its last entry, so other audio events before or
    // after the volume change do not matter. Comparing with == is exact here because 0.5 has an
    // exact float representation.
    for (const auto& e : game.audio().events())
        halfVolume = halfVolume || (e.kind == eng::RecordingAudio::Kind::MusicVolume && e.value == 0.5f);
    EXPECT_TRUE(halfVolume);
}

TEST(StartupTest, AViewThePlatformInstalledIsKept) {
    HeadlessGame::Options options;
    // The launch is held back so that a view can be put in place first; with the default options
    // it would already be over when the constructor returns.
    options.launch = false;
    HeadlessGame game(options);
    auto* mine = new eng::View("already here", {1080.f, 1920.f});
    eng::Director::instance().setView(mine);
    ASSERT_TRUE(game.launch());
    // The same pointer shows that launch did not replace the view. The design height shows that it
    // still worked from this view's frame: 1920 * 320 / 1080 = 568.9, rounded up to 569.
    EXPECT_EQ(eng::Director::instance().getView(), mine);
    EXPECT_EQ(eng::Director::instance().getDesignResolutionSize(), (eng::Size{320.f, 569.f}));
}

TEST(StartupTest, TheEightSearchPathsFollowTheDefaultsInOrder) {
    HeadlessGame game;
    ASSERT_TRUE(game.booted());
    const std::vector<std::string> expected = {"",       "fonts/",       "res/",        "modelRes/", "level/",
                                               "sound/", "spritesheet/", "background/", "animation/"};
    // Vector equality also compares order and length, so a swapped, missing or additional path
    // fails the test.
    EXPECT_EQ(eng::FileUtils::instance().getSearchPaths(), expected);
    // They are relative to the assets root: a sound resolves by its bare name.
    std::string assets = eng::FileUtils::instance().getAssetsRoot();
    // rfind with start position 0 can match only at the beginning, so this is a "starts with"
    // test. The root may be longer than the source path, for example by a closing slash.
    EXPECT_EQ(assets.rfind(std::string(ZW_SOURCE_ASSETS), 0), 0u) << assets;
}

TEST(StartupTest, HeadlessSpritesHaveTheRealSizesOfTheirPictures) {
    HeadlessGame game;
    ASSERT_TRUE(game.booted());
    // The size straight from the PNG header, found through the "res" search path.
    const std::string name = "guiImage/ribbon.png";
    std::vector<uint8_t> png = eng::FileUtils::instance().getDataFromFile(name);
    // A PNG begins with an 8-byte signature, then the IHDR chunk's length and type (4 bytes each),
    // then the width at offset 16 and the height at 20. The 24 bytes asked for here cover both
    // numbers, so be32 below stays within the data.
    ASSERT_GE(png.size(), 24u) << name;
    // PNG stores numbers with the high byte first: the bytes 0, 0, 1, 64 give 256 + 64 = 320. Each
    // byte is widened to uint32_t before its shift, because a plain byte is promoted to signed int
    // and a value of 128 or more shifted by 24 would not fit.
    auto be32 = [&](size_t at) {
        return float(uint32_t(png[at]) << 24 | uint32_t(png[at + 1]) << 16 | uint32_t(png[at + 2]) << 8 |
                     png[at + 3]);
    };
    eng::Sprite* sprite = eng::Sprite::create(name);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), (eng::Size{be32(16), be32(20)}));
    // Without this, a width of zero on both sides would pass the comparison above.
    EXPECT_GT(sprite->getContentSize().width, 0.f);
}

// The expected height is 320 * h / w rounded up, not to the nearest: 1440x3120 gives 693.3 and
// must become 694, so that the design area covers the whole screen height.
TEST(StartupTest, DesignWidthStaysAt320AndTheHeightFollowsTheScreen) {
    struct Case {
        float w, h;
        float designHeight;
    };
    const Case cases[] = {
        {640, 960, 480},    // 2:3, the reference shape
        {320, 480, 480},    // scale 1
        {1080, 1920, 569},  // taller: 568.9 rounded up
        {720, 1280, 569},   // same shape, other density
        {1440, 3120, 694},  // very tall phone: 693.3 up
        {768, 1024, 427},   // wider (a tablet): less than 480
        {1536, 2048, 427},  // same, twice the pixels
        {1000, 1000, 320},  // square
    };
    HeadlessGame game;
    ASSERT_TRUE(game.booted());
    eng::Director& d = eng::Director::instance();
    // One game runs through the whole list, so each row also tests a change from the shape before
    // it, for example from 694 down to 427 between the tall phone and the tablet.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        game.platform().setFrameSize({c.w, c.h});
        game.step(1);
        EXPECT_EQ(d.getDesignResolutionSize(), (eng::Size{320.f, c.designHeight}));
        EXPECT_EQ(d.getVisibleSize().width, 320.f);
        // The scale comes from the width alone: 1080 / 320 = 3.375, whatever the height.
        EXPECT_FLOAT_EQ(d.getScaleFactor(), c.w / 320.f);
        EXPECT_EQ(d.getRunningScene()->getContentSize(), d.getVisibleSize());
    }
    // setupResolutionPolicy itself, called again, keeps the adapted height.
    setupResolutionPolicy(320.f, 480.f);
    // The last row left the frame at 1000x1000, so the height stays at 320 although 480 was passed
    // in.
    EXPECT_EQ(d.getDesignResolutionSize(), (eng::Size{320.f, 320.f}));
}

// Here the frame has its shape before launch, whereas the test above changes it while the game
// runs. 2340 * 320 / 1080 = 693.3, again rounded up to 694.
TEST(StartupTest, BootingWithATallFrameGivesTheTallDesignFromTheStart) {
    HeadlessGame::Options options;
    options.framePixels = {1080.f, 2340.f};
    HeadlessGame game(options);
    ASSERT_TRUE(game.booted());
    EXPECT_EQ(eng::Director::instance().getDesignResolutionSize(), (eng::Size{320.f, 694.f}));
}

TEST(StartupTest, BackgroundFreezesTheLoopAndTheFirstFrameBackPassesNoTime) {
    HeadlessGame game;
    ASSERT_TRUE(game.booted());
    eng::Director& d = eng::Director::instance();
    std::vector<float> dts;
    // The probe records one entry for each scheduler call, so the vector's size tells whether the
    // scene was updated and its values tell how much time was passed on.
    d.getRunningScene()->schedule([&](float dt) { dts.push_back(dt); }, "probe");
    game.step(3);
    ASSERT_EQ(dts.size(), 3u);

    game.platform().enterBackground();
    EXPECT_FALSE(d.isAnimating());
    uint64_t frozenAt = d.getTotalFrames();
    EXPECT_EQ(game.step(30), 0);
    EXPECT_EQ(d.getTotalFrames(), frozenAt);
    EXPECT_EQ(dts.size(), 3u);

    game.platform().enterForeground();
    EXPECT_TRUE(d.isAnimating());
    // The first frame back simulates nothing (no time passed for the game); the next one steps.
    game.step(1);
    // The size is still 3: on the first frame back the probe is not called at all, not even with a
    // zero dt.
    EXPECT_EQ(dts.size(), 3u);
    game.step(1);
    ASSERT_EQ(dts.size(), 4u);
    // The step is an ordinary 1/60 s, so the time spent in the background never reaches the game
    // as one large dt.
    EXPECT_FLOAT_EQ(dts[3], 1.f / 60.f);
    // Coming to the foreground while already there is not a resume.
    game.platform().enterForeground();
    game.step(1);
    EXPECT_FLOAT_EQ(dts.back(), 1.f / 60.f);
}

// --- the executable ------------------------------------------------------------------------

class ExecutableTest : public ::testing::Test {
protected:
    // mkdtemp replaces the XXXXXX in place, so the pattern has to be a writable array and is
    // copied to mDataDir only after the call. A failed ASSERT here keeps the test body from
    // running.
    void SetUp() override {
        char pattern[] = "/tmp/zigwalk-exe-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        mDataDir = pattern;
    }
    void TearDown() override {
        // The error_code overload reports trouble through ec instead of throwing, so a failed
        // clean-up does not fail a test.
        std::error_code ec;
        std::filesystem::remove_all(mDataDir, ec);
    }
    // Holds no trailing slash, so tests add one before a file name. Runs within one test share the
    // directory and find what the earlier run saved.
    std::string mDataDir;
};

TEST_F(ExecutableTest, HeadlessRunsTheFramesAskedAndExitsZero) {
    auto r = zwtest::runZigwalk({"--headless", "--frames", "600", "--data-dir", mDataDir});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.signal, 0) << r.output;
    // The second run covers the other spelling, with the value after an equals sign, and the lower
    // limit: 0 frames is valid, while -5 is refused further down.
    auto r2 =
        zwtest::runZigwalk({"--headless", "--frames=0", "--window", "1080x1920", "--data-dir=" + mDataDir});
    EXPECT_EQ(r2.exitCode, 0) << r2.output;
}

// A player's start prints warnings and errors only; the game's debug and info lines come with
// --verbose.
TEST_F(ExecutableTest, OnlyWarningsAndErrorsUnlessVerbose) {
    // A setting that is no text: one warning at every start.
    std::ofstream(mDataDir + "/config.json") << "{\"developerCode\": 5}";
    auto quiet = zwtest::runZigwalk({"--headless", "--frames", "120", "--data-dir", mDataDir});
    EXPECT_EQ(quiet.exitCode, 0) << quiet.output;
    // The warning has to be present in the quiet run too; otherwise a run that printed nothing
    // would satisfy the two checks that follow.
    EXPECT_NE(quiet.output.find("[W] GameConfig:"), std::string::npos) << quiet.output;
    EXPECT_EQ(quiet.output.find("[D] "), std::string::npos) << quiet.output;
    EXPECT_EQ(quiet.output.find("[I] "), std::string::npos) << quiet.output;
    auto verbose = zwtest::runZigwalk({"--verbose", "--headless", "--frames", "120", "--data-dir", mDataDir});
    EXPECT_EQ(verbose.exitCode, 0) << verbose.output;
    EXPECT_NE(verbose.output.find("[W] GameConfig:"), std::string::npos);
    EXPECT_NE(verbose.output.find("[D] "), std::string::npos) << "the debug lines";
    EXPECT_NE(verbose.output.find("[I] "), std::string::npos) << "and the info lines";
}

TEST_F(ExecutableTest, HelpPrintsUsageAndExitsZero) {
    auto r = zwtest::runZigwalk({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    for (const char* flag :
         {"usage:", "--headless", "--frames", "--data-dir", "--assets", "--window", "--help"})
        EXPECT_NE(r.output.find(flag), std::string::npos) << flag << "\n" << r.output;
}

TEST_F(ExecutableTest, BadCommandLinesPrintUsageAndExitTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {"--no-such-flag"}, {"--headless", "extra"}, {"--frames"},       {"--frames", "ten"},
        {"--frames", "-5"}, {"--window", "720"},     {"--headless=yes"}, {"--data-dir", ""},
    };
    for (const auto& args : cases) {
        // Only the last word of the command line labels a failure, so the row with "--frames" and
        // "ten" appears as "ten".
        SCOPED_TRACE(args.back());
        auto r = zwtest::runZigwalk(args);
        EXPECT_EQ(r.exitCode, 2) << r.output;
        EXPECT_NE(r.output.find("usage: zigwalk"), std::string::npos) << r.output;
    }
    auto r = zwtest::runZigwalk({"--bogus"});
    EXPECT_NE(r.output.find("unknown option: --bogus"), std::string::npos) << r.output;
}

TEST_F(ExecutableTest, AMissingAssetsDirectoryIsNamedAndExitsTwo) {
    // The parent folders do not exist either, since mDataDir was freshly made for this test.
    std::string missing = mDataDir + "/no/assets/here";
    auto r = zwtest::runZigwalk({"--headless", "--frames", "1", "--assets", missing, "--data-dir", mDataDir});
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_NE(r.output.find("assets directory not found: " + missing), std::string::npos) << r.output;
}

TEST_F(ExecutableTest, WindowedRunsTheGameUnderTheOffscreenDriver) {
    // Mesa's software GL keeps a few allocations past exit; leak checking of the game itself is
    // the headless runs' job.
    auto r = zwtest::runZigwalk(
        {"--frames", "30", "--window", "360x640", "--data-dir", mDataDir}, {"DISPLAY", "WAYLAND_DISPLAY"},
        {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.signal, 0) << r.output;
}

TEST_F(ExecutableTest, WindowedWithoutADisplaySaysWhyAndFails) {
    // SDL_VIDEODRIVER is listed as well, because an offscreen driver inherited from the caller's
    // environment would let the window open without a display.
    auto r = zwtest::runZigwalk({"--frames", "1", "--data-dir", mDataDir},
                                {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
    EXPECT_NE(r.exitCode, 0) << r.output;
    // Signal 0 separates an orderly exit with an error code from a crash, which the non-zero check
    // alone would not do.
    EXPECT_EQ(r.signal, 0) << r.output;
    // The message has to name both the missing variable and the option that runs without a
    // display.
    EXPECT_NE(r.output.find("DISPLAY"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("--headless"), std::string::npos) << r.output;
}

}  // namespace
