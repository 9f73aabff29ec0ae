// The credits screen: version, social pages and the developer-mode unlock.
#include "scenes/CreditSceneLayer.h"

#include "app/GameSound.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/scenefile/SceneLoader.h"
#include "engine/services/Services.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextField.h"
#include "progression/GameConfig.h"
#include "progression/GameManager.h"
#include "progression/UserGameData.h"
#include "services/Analytics.h"
#include "ui/SpaceParallaxLayer.h"
#include "ui/ViewHelper.h"

namespace {
const eng::Color3B kAlertColor{49, 216, 212};
constexpr float kAlertSize = 15.f;
}  // namespace

eng::Scene* CreditSceneLayer::createScene() {
    return wrapInScene(create());
}

CreditSceneLayer* CreditSceneLayer::create() {
    return eng::createNode<CreditSceneLayer>();
}

bool CreditSceneLayer::init() {
    if (!initWithSceneFile(kSceneFile)) return false;
    mBackground = SpaceParallaxLayer::create();
    // Placed at a negative order so that the starfield is drawn behind the scene's widgets.
    if (mBackground) addChild(mBackground, -1);
    // Has to run before updateVersion, which writes to the version button found here.
    setupUI(view().root());
    updateVersion();
    return true;
}

void CreditSceneLayer::onEnter() {
    ScreenLayer::onEnter();
    // Taps count per visit: entering the screen again starts from zero.
    mClickCount = 0;
    Analytics::instance()->logScreen(Analytics::Screen::Credit);
    scheduleUpdate();
}

void CreditSceneLayer::update(float dt) {
    // One scroll for the whole application run: the credits go on where they were left.
    static float scroll = 0.f;
    // The stored position is applied before it moves on, so a reopened screen starts exactly where
    // the last one stopped.
    if (mBackground) mBackground->setScrollY(scroll);
    scroll += kBackgroundSpeed * dt;
}

void CreditSceneLayer::setupUI(eng::Node* root) {
    if (!root) return;
    eng::Node* mainPanel = findWidget<eng::Node>("mainPanel");
    mSecretPanel = findWidget<eng::Node>("secretPanel");
    mSecretTextField = findWidget<eng::ui::TextField>("secretTextField");
    if (mainPanel) setupButtonListener(mainPanel);
    // Puts the panel into its hidden state whatever the scene file says.
    hideSecretPanel();
}

void CreditSceneLayer::setupButtonListener(eng::Node* mainPanel) {
    mBackButton = bindButton("backBtn", [this] { close(); });
    mSecretBackButton = bindButton("secretBackBtn", [this] { hideSecretPanel(); });
    // Seven quick taps must all count: the version button has no double-tap guard.
    mVersionButton = eng::SceneLoader::findByName<eng::ui::Button>(mainPanel, "versionBtn");
    if (mVersionButton) {
        mVersionButton->addClickEventListener([this](eng::Ref*) {
            // This listener is attached directly, not through bindButton, so it checks the closing
            // and input state and plays the click sound itself.
            if (isClosing() || !isInputEnabled()) return;
            GameSound::playSound(GameSound::Sound::ButtonClick);
            ENG_LOGD("Debug versionButton is clicked");
            attemptToShowSecret();
        });
    } else {
        ENG_LOGW("CreditSceneLayer: %s has no versionBtn", kSceneFile);
    }
    mConfirmButton = bindButton("confirmBtn", [this] {
        ENG_LOGD("Debug versionButton is clicked");
        checkSecret();
    });
    bindButton("fbButton", [this] { gotoFacebook(); });
    bindButton("twitterButton", [this] { gotoTwitter(); });
}

const char* CreditSceneLayer::moreClicksAlert() {
    const eng::DeviceService* device = eng::Services::instance().device();
    // Without a device service the wording for clicks is used.
    return device && device->isTouchScreen() ? kMoreTapsAlert : kMoreClicksAlert;
}

void CreditSceneLayer::updateVersion() {
    if (mVersionButton) mVersionButton->setTitleText(GameManager::instance()->getVersionString());
}

void CreditSceneLayer::showAlert(const std::string& text, float y) {
    ViewHelper::showFadeAlertOnBacking(this, text, y, kAlertSize, kAlertColor);
}

void CreditSceneLayer::attemptToShowSecret() {
    ++mClickCount;
    const eng::Director& director = eng::Director::instance();
    // Tested for equality so the hint appears on one tap only, not on each one after it.
    if (mClickCount == kAnnounceClick) {
        showAlert(moreClicksAlert(), director.getVisibleOrigin().y + director.getVisibleSize().height - 80.f);
    }
    // Tested with >= because the count is not reset when the panel is hidden: after the threshold,
    // one more tap opens it again.
    if (mClickCount >= kSecretClicks) showSecretPanel();
}

void CreditSceneLayer::showSecretPanel() {
    if (!mSecretPanel) return;
    mSecretPanel->setVisible(true);
    // Undoes the shift made by hideSecretPanel; visibility alone would leave the panel off to the
    // right.
    mSecretPanel->setPositionX(0.f);
}

void CreditSceneLayer::hideSecretPanel() {
    if (!mSecretPanel) return;
    // Ends text input first, so that the keyboard does not go on feeding a field that is no longer
    // visible.
    if (mSecretTextField) mSecretTextField->detachWithIME();
    mSecretPanel->setVisible(false);
    // Also moved one screen width to the right, for example to x 320 on a screen 320 wide.
    mSecretPanel->setPositionX(eng::Director::instance().getVisibleSize().width);
}

bool CreditSceneLayer::isSecretPanelShown() const {
    return mSecretPanel && mSecretPanel->isVisible();
}

std::string CreditSceneLayer::getInputSecret() const {
    return mSecretTextField ? mSecretTextField->getString() : std::string();
}

void CreditSceneLayer::checkSecret() {
    const std::string code = GameConfig::instance()->getDeveloperCode();
    const eng::Director& director = eng::Director::instance();
    const float y = director.getVisibleOrigin().y + director.getVisibleSize().height * 0.5f;
    // An empty configured code opens nothing, whatever is typed.
    if (!code.empty() && getInputSecret() == code) {
        showAlert(kUnlockedAlert, y);
        GameManager::instance()->getUserData()->setGmModel(true);
        // Emptied so the code does not stand in the field when the panel is opened again. After a
        // wrong code both the panel and the text stay, ready for another try.
        if (mSecretTextField) mSecretTextField->setString("");
        hideSecretPanel();
    } else {
        showAlert(kWrongCodeAlert, y);
    }
}

void CreditSceneLayer::gotoFacebook() {
    eng::Services::instance().openURL(GameConfig::instance()->getFacebookPage());
}

void CreditSceneLayer::gotoTwitter() {
    eng::Services::instance().openURL(GameConfig::instance()->getTwitterPage());
}

void CreditSceneLayer::onBackKey() {
    // The first press only takes the panel away; the screen closes on a press with no panel shown.
    if (isSecretPanelShown()) {
        hideSecretPanel();
        return;
    }
    close();
}
