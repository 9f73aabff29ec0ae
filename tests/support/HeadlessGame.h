// The game booted headless for integration tests: the real assets (the source tree's), a fresh
// temporary data directory (removed again at the end), the real application object and its
// launch sequence, and the headless platform's stepping and scripted input in design points.
//
//   zwtest::HeadlessGame game;          // boots in the constructor
//   ASSERT_TRUE(game.booted());
//   game.step(60);
//   game.tapNode("startButton");
//
// Singletons live for the process, so use one HeadlessGame per test case (each case runs in its
// own process under ctest). Destroying it tears the director down.
#pragma once

#include <memory>
#include <string>

#include "app/AppDelegate.h"
#include "engine/audio/RecordingAudio.h"
#include "engine/core/Math.h"
#include "engine/events/EventDispatcher.h"
#include "platform/headless/HeadlessPlatform.h"
#include "tests/support/LogCapture.h"

namespace eng {
class Node;
class Scene;
}  // namespace eng

namespace zwtest {

class HeadlessGame {
public:
    struct Options {
        eng::Size framePixels{eng::HeadlessPlatform::kDefaultFrameWidth,
                              eng::HeadlessPlatform::kDefaultFrameHeight};
        std::string assetsDir = ZW_SOURCE_ASSETS;
        // false: set up files and the platform but leave launching to the test (launch()).
        bool launch = true;
        // Frames stepped after launching, so the first scene has entered.
        int settleFrames = 1;
        // An existing data directory to play on (kept afterwards), e.g. a second process reading
        // what a first one saved; empty: a fresh temporary one.
        std::string dataDir;
    };

    HeadlessGame();
    explicit HeadlessGame(const Options& options);
    ~HeadlessGame();
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    // Runs the application's launch sequence (done by the constructor unless Options::launch is false).
    bool launch();
    bool booted() const { return mBooted; }

    AppDelegate& app() { return *mApp; }
    eng::HeadlessPlatform& platform() { return *mPlatform; }
    LogCapture& log() { return mLog; }
    // What the game played and stopped (the headless platform's recording audio).
    eng::RecordingAudio& audio() { return *eng::RecordingAudio::current(); }
    // The temporary user data directory (with a trailing slash).
    const std::string& dataDir() const { return mDataDir; }

    // --- driving (see HeadlessPlatform for the frame counts)
    int step(int frames = 1) { return mPlatform->step(frames); }
    void tap(const eng::Vec2& at) { mPlatform->tap(at); }
    void drag(const eng::Vec2& from, const eng::Vec2& to, int moves = 10) {
        mPlatform->drag(from, to, moves);
    }
    void hold(const eng::Vec2& at, int frames) { mPlatform->hold(at, frames); }
    void pressKey(eng::KeyCode key) { mPlatform->pressKey(key); }
    void pressBack() { pressKey(eng::KeyCode::Back); }

    // --- looking at the running scene
    eng::Scene* runningScene() const;
    // Depth-first search of the running scene by name; nullptr when absent.
    eng::Node* findNode(const std::string& name) const;
    // The centre of a node's content in design (world) coordinates.
    static eng::Vec2 centreOf(const eng::Node* node);
    // Taps the centre of the named node of the running scene; false (and a log line) when absent.
    bool tapNode(const std::string& name);

private:
    Options mOptions;
    LogCapture mLog;
    std::string mDataDir;
    bool mOwnDataDir = true;
    std::unique_ptr<eng::HeadlessPlatform> mPlatform;
    std::unique_ptr<AppDelegate> mApp;
    bool mBooted = false;
};

}  // namespace zwtest
