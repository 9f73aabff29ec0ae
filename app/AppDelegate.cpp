#include "app/AppDelegate.h"

#include "app/GameSound.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/View.h"
#include "engine/io/FileUtils.h"
#include "engine/nodes/Node.h"
#include "engine/services/Services.h"
#include "mapgen/MapDataGenerator.h"
#include "progression/GameConfig.h"
#include "progression/GameManager.h"
#include "replay/GhostRunner.h"
#include "replay/RunRecorder.h"
#include "scenes/GameSceneLayer.h"
#include "scenes/MainSceneLayer.h"
#include "services/AdManager.h"
#include "services/Analytics.h"

void setupResolutionPolicy(float width, float height) {
    eng::Director& director = eng::Director::instance();
    eng::Size frame = director.getView() ? director.getView()->getFrameSize() : director.getFrameSize();
    (void)frame;  // the policy reads the frame size itself
    director.setDesignResolutionSize(width, height, eng::ResolutionPolicy::FixedWidth);
}

void setupSearchPath() {
    static const char* const kPaths[] = {"fonts", "res",         "modelRes",   "level",
                                         "sound", "spritesheet", "background", "animation"};
    eng::FileUtils& files = eng::FileUtils::instance();
    for (const char* path : kPaths) files.addSearchPath(path);
}

AppDelegate::AppDelegate() = default;

AppDelegate::~AppDelegate() = default;

eng::SurfaceAttributes AppDelegate::surfaceAttributes() const {
    eng::SurfaceAttributes attributes;  // red, green, blue, alpha 8; depth 24; stencil 8
    attributes.red = attributes.green = attributes.blue = attributes.alpha = 8;
    attributes.depth = 24;
    attributes.stencil = 8;
    return attributes;
}

bool AppDelegate::applicationDidFinishLaunching() {
    eng::Director& director = eng::Director::instance();

    // The purchase service, with no configuration of ours (the platform installed it).
    if (eng::PurchaseService* purchases = eng::Services::instance().purchase()) {
        purchases->init();
    } else {
        ENG_LOGW("AppDelegate: no purchase service on this platform");
    }

    // Rewarded videos.
    AdManager::instance()->init();

    // A view, unless the platform installed one already.
    if (!director.getView()) {
        eng::View::setSurfaceAttributes(surfaceAttributes());
        director.setView(eng::View::create(kWindowTitle));
    }

    // Frame-rate statistics only in a debug build of the game.
    director.setDisplayStats(GameManager::instance()->isDebugMode());

    // Frame rate, the design resolution and where assets are looked up.
    director.setAnimationInterval(kFrameInterval);
    setupResolutionPolicy(kDesignWidth, kDesignHeight);
    setupSearchPath();
    // The configuration is read now rather than at its first use, so a broken file is reported at
    // start-up (one log line; the game plays on the settings' fallbacks).
    GameConfig::instance();

    // Everything persistent and every catalogue, in the game manager's order.
    GameManager::instance()->setup();
    // Every model a stretch can place, built once now: the first stretches of a run then find
    // their scene files parsed and their pictures loaded.
    MapDataGenerator::preloadModels();

    // Every run is recorded (replays in the data directory's "replays" folder).
    replay::RunRecorder::instance().install();
    // The ghost of the planet's best run, drawn with every run when the setting is on.
    replay::GhostRunner::install();

    // The launch as the first analytics screen.
    Analytics::instance()->logScreen(Analytics::Screen::AppLaunch);

    // The main screen is the first scene and the root of the screen stack.
    eng::Scene* root = MainSceneLayer::createScene();
    if (!root) {
        ENG_LOGE("AppDelegate::applicationDidFinishLaunching: cannot create the main screen");
        return false;
    }
    director.runWithScene(root);

    // Sounds: music volume, no remembered effects (the switches are read at every play).
    GameSound::setup();

    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    eng::Director::instance().stopAnimation();
    // A run going on is paused on the way out (every platform comes through here: a window that
    // lost focus, a hidden browser tab, an app sent away), so coming back shows the pause dialog
    // and its countdown instead of dropping the player into play.
    GameSceneLayer::pauseShownRun();
}

void AppDelegate::applicationWillEnterForeground() {
    eng::Director::instance().startAnimation();
}
