#include "tests/support/HeadlessGame.h"

#include <cstdlib>
#include <filesystem>

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/KeyValueStore.h"
#include "engine/nodes/Node.h"
#include "engine/services/Services.h"
#include "progression/DogManager.h"
#include "progression/GameConfig.h"
#include "progression/GameManager.h"
#include "progression/PlanetManager.h"
#include "services/AdManager.h"
#include "services/Analytics.h"
#include "services/RateAppHelper.h"
#include "services/UpdateChecker.h"
#include "world/GameWorld.h"

namespace zwtest {

HeadlessGame::HeadlessGame() : HeadlessGame(Options{}) {}

HeadlessGame::HeadlessGame(const Options& options) : mOptions(options) {
    if (!mOptions.dataDir.empty()) {
        mDataDir = mOptions.dataDir;
        if (mDataDir.back() != '/') mDataDir += '/';
        mOwnDataDir = false;
    } else {
        char pattern[] = "/tmp/zigwalk-test-XXXXXX";
        if (char* dir = ::mkdtemp(pattern)) mDataDir = std::string(dir) + "/";
    }
    // Both routes to the data directory point at the temporary one, so nothing of a real
    // player's saves is read or written.
    ::setenv("ZIGWALK_DATA_DIR", mDataDir.c_str(), 1);
    eng::FileUtils& files = eng::FileUtils::instance();
    files.setWritablePath(mDataDir);
    files.setAssetsRoot(mOptions.assetsDir);
    files.setSearchPaths({""});  // the engine's default; the launch appends the game's paths
    // A game before this one in the same process left the store on its own (removed) folder:
    // this game opens its own at its first use, as a fresh process would.
    eng::KeyValueStore::instance().forgetForTests();

    mPlatform = std::make_unique<eng::HeadlessPlatform>(mOptions.framePixels);
    mPlatform->install();
    mApp = std::make_unique<AppDelegate>();
    if (mOptions.launch) launch();
}

HeadlessGame::~HeadlessGame() {
    eng::Director::destroyInstance();
    mApp.reset();
    mPlatform.reset();
    // The game's managers read the store at their first use: the next game in this process
    // starts them afresh on its own saves.
    GameWorld::destroyInstance();
    UpdateChecker::destroyInstance();
    RateAppHelper::destroyInstance();
    AdManager::destroyInstance();
    Analytics::destroyInstance();
    DogManager::destroyInstance();
    PlanetManager::destroyInstance();
    GameManager::destroyInstance();
    GameConfig::instance()->forgetForTests();
    // Scripted services (a store that never answers, a video that fails) are this game's only.
    eng::Services::reset();
    std::error_code ec;
    if (mOwnDataDir && !mDataDir.empty() && !std::getenv("ZW_KEEP_TEST_DATA"))
        std::filesystem::remove_all(mDataDir, ec);
}

bool HeadlessGame::launch() {
    if (mBooted) return true;
    mBooted = mPlatform->launch(*mApp);
    if (mBooted && mOptions.settleFrames > 0) mPlatform->step(mOptions.settleFrames);
    return mBooted;
}

eng::Scene* HeadlessGame::runningScene() const {
    return eng::Director::instance().getRunningScene();
}

eng::Node* HeadlessGame::findNode(const std::string& name) const {
    eng::Scene* scene = runningScene();
    if (!scene) return nullptr;
    if (scene->getName() == name) return scene;
    return scene->findDescendantByName(name);
}

eng::Vec2 HeadlessGame::centreOf(const eng::Node* node) {
    const eng::Size& s = node->getContentSize();
    return node->convertToWorldSpace({s.width / 2.f, s.height / 2.f});
}

bool HeadlessGame::tapNode(const std::string& name) {
    eng::Node* node = findNode(name);
    if (!node) {
        ENG_LOGE("HeadlessGame::tapNode: no node named \"%s\" in the running scene", name.c_str());
        return false;
    }
    tap(centreOf(node));
    return true;
}

}  // namespace zwtest
