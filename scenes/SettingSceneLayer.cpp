// The settings screen: the two sound switches, the ghost switch, the tutorial replay and the credits.
#include "scenes/SettingSceneLayer.h"

#include <utility>

#include "app/GameSound.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/scenefile/SceneLoader.h"
#include "engine/ui/Button.h"
#include "progression/GameManager.h"
#include "progression/UserGameData.h"
#include "scenes/CreditSceneLayer.h"
#include "services/Analytics.h"
#include "ui/SpaceParallaxLayer.h"
#include "ui/ViewHelper.h"

namespace {

UserGameData* userData() {
    return GameManager::instance()->getUserData();
}

const eng::Color3B kAlertColor{49, 216, 212};

}  // namespace

eng::Scene* SettingSceneLayer::createScene() {
    return wrapInScene(create());
}

SettingSceneLayer* SettingSceneLayer::create() {
    return eng::createNode<SettingSceneLayer>();
}

// Without its scene file the screen is not created. setupUI() has to come before setupListener(),
// which binds the buttons through the panel pointers found there.
bool SettingSceneLayer::init() {
    if (!initWithSceneFile(kSceneFile)) return false;
    SpaceParallaxLayer::addDrifting(this, kBackgroundSpeed);
    setupUI();
    setupListener();
    return true;
}

void SettingSceneLayer::onEnter() {
    ScreenLayer::onEnter();
    Analytics::instance()->logScreen(Analytics::Screen::Setting);
}

// Shows the button that matches the state, hides the other and returns the visible one, which the
// callers keep as the switch's current button. With `on` true that is ONBtn. The result is null
// when the panel or that button is missing.
eng::ui::Button* SettingSceneLayer::showState(eng::Node* panel, bool on) {
    if (!panel) return nullptr;
    auto* onButton = eng::SceneLoader::findByName<eng::ui::Button>(panel, "ONBtn");
    auto* offButton = eng::SceneLoader::findByName<eng::ui::Button>(panel, "OFFBtn");
    if (onButton) onButton->setVisible(on);
    if (offButton) offButton->setVisible(!on);
    eng::ui::Button* current = on ? onButton : offButton;
    if (!current)
        ENG_LOGW("SettingSceneLayer: %s has no %s", panel->getName().c_str(), on ? "ONBtn" : "OFFBtn");
    return current;
}

void SettingSceneLayer::setupUI() {
    mMusicPanel = findWidget<eng::Node>("musicPanel");
    mSEPanel = findWidget<eng::Node>("SEPanel");
    // The switches start from the saved settings, whatever visibility the scene file gives the
    // buttons.
    mMusicButton = showState(mMusicPanel, userData()->isBGMOn());
    mSEButton = showState(mSEPanel, userData()->isSEOn());
    mGhostPanel = findWidget<eng::Node>("ghostPanel");
    mGhostButton = showState(mGhostPanel, userData()->isGhostOn());
}

void SettingSceneLayer::setupListener() {
    ENG_LOGD("current BGM state: %d", userData()->isBGMOn() ? 1 : 0);
    ENG_LOGD("current SE state: %d", userData()->isSEOn() ? 1 : 0);
    // Both buttons of a switch toggle it; only the one showing the current state is visible.
    const std::pair<eng::Node*, void (SettingSceneLayer::*)()> switches[] = {
        {mMusicPanel, &SettingSceneLayer::toggleMusic},
        {mSEPanel, &SettingSceneLayer::toggleSoundEffect},
        {mGhostPanel, &SettingSceneLayer::toggleGhost},
    };
    for (const auto& [panel, toggle] : switches) {
        // A panel or button the scene file lacks is passed over, and the other switches still
        // work.
        if (!panel) continue;
        for (const char* name : {"ONBtn", "OFFBtn"}) {
            auto* button = eng::SceneLoader::findByName<eng::ui::Button>(panel, name);
            if (!button) continue;
            // Bound once for good: a toggle changes only which button is visible, so nothing has
            // to be bound again. The handler is copied by `toggle = toggle` because a lambda
            // cannot portably capture a structured binding by its plain name before C++20.
            bindButton(button, [this, toggle = toggle] { (this->*toggle)(); });
        }
    }
    mBackButton = bindButton("backBtn", [this] { close(); });
    mCreditButton = bindButton("creditBtn", [] {
        // Pushed on top, so the settings screen stays below and comes back when the credits close.
        // If the scene cannot be created, nothing changes.
        if (eng::Scene* scene = CreditSceneLayer::createScene()) eng::Director::instance().pushScene(scene);
    });
    mTutorialButton = bindButton("tutorialBtn", [this] {
        // Only the next run starts with the tutorial; nothing starts now.
        GameManager::instance()->resetTutorial();
        showTutorialNotice();
    });
}

void SettingSceneLayer::showTutorialNotice() {
    // In the free band between the title and the music switch, at every screen height.
    const eng::Size visible = eng::Director::instance().getVisibleSize();
    ViewHelper::showFadeAlertOnBacking(this, kTutorialAlert, visible.height * kTutorialNoticeHeight, 13.f,
                                       kAlertColor);
}

void SettingSceneLayer::toggleMusic() {
    // Read once before the write, and the rest works from this value. Reading the setting again
    // after setBGMState() would give the new state and turn the branch below round.
    const bool wasOn = userData()->isBGMOn();
    userData()->setBGMState(!wasOn);
    if (wasOn) {
        GameSound::stop();
    } else {
        // Switching on starts the title music at once and does not wait for another screen to play
        // something.
        GameSound::playMusic(GameSound::Music::Title);
    }
    mMusicButton = showState(mMusicPanel, !wasOn);
}

// Unlike the music there is nothing to start or stop here: only the stored setting and the visible
// button change.
void SettingSceneLayer::toggleSoundEffect() {
    const bool wasOn = userData()->isSEOn();
    userData()->setSEState(!wasOn);
    mSEButton = showState(mSEPanel, !wasOn);
}

void SettingSceneLayer::toggleGhost() {
    // Read at the start of every run: the next run shows the ghost (or no longer does).
    const bool wasOn = userData()->isGhostOn();
    userData()->setGhostState(!wasOn);
    // showState() gets the new state, so the button swaps at once although the run's ghost changes
    // later.
    mGhostButton = showState(mGhostPanel, !wasOn);
}
