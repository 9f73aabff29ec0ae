// The developer screen's actions: each works directly on the saved data and the game manager.
#include "scenes/GmSceneLayer.h"

#include <algorithm>

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"
#include "progression/DogManager.h"
#include "progression/GameManager.h"
#include "progression/PlanetManager.h"
#include "progression/PlayerRecord.h"
#include "progression/UserGameData.h"
#include "scenes/DebugMapView.h"
#include "scenes/GmDogSelectionDialog.h"
#include "services/Analytics.h"
#include "ui/ConsoleView.h"
#include "ui/ViewHelper.h"

namespace {

GameManager* game() {
    return GameManager::instance();
}

// 1 when it was not 1, else 0.
int toggled(int value) {
    return value != 1 ? 1 : 0;
}

}  // namespace

eng::Scene* GmSceneLayer::createScene() {
    return wrapInScene(create());
}

GmSceneLayer* GmSceneLayer::create() {
    return eng::createNode<GmSceneLayer>();
}

bool GmSceneLayer::init() {
    if (!initWithSceneFile(kSceneFile)) return false;
    setupUI();
    return true;
}

void GmSceneLayer::onEnter() {
    ScreenLayer::onEnter();
    Analytics::instance()->logScreen(Analytics::Screen::Gm);
}

// The base class handles the new size first, so that the list is measured afterwards.
void GmSceneLayer::onViewSizeChanged() {
    ScreenLayer::onViewSizeChanged();
    fitScrollContent();
}

// Finds the highest top edge among the buttons and moves all of them up by the same amount, which
// keeps their spacing. It can run again at any time: once the list touches the margin the shift
// comes out as 0.
void GmSceneLayer::fitScrollContent() {
    // On a screen taller than the list the buttons move up to the top of the view.
    auto* scrollView = view().findOptional<eng::ui::ScrollView>("mainScrollView");
    if (!scrollView) return;
    eng::Node* inner = scrollView->getInnerContainer();
    float top = 0.f;
    for (eng::Node* child : inner->getChildren()) {
        const float height = child->getContentSize().height * child->getScaleY();
        // The top edge lies above the position by the part of the scaled height over the anchor. A
        // button at y 500, 80 high with anchor 0.5, reaches 540; in a container 700 high the shift
        // is then 700 - 10 - 540 = 150.
        top = std::max(top, child->getPositionY() + height * (1.f - child->getAnchorPoint().y));
    }
    const float shift = inner->getContentSize().height - kListTopMargin - top;
    // Half a unit of tolerance keeps rounding errors from moving the buttons. A negative shift,
    // from a list that already reaches into the margin, moves nothing.
    if (shift > 0.5f) {
        for (eng::Node* child : inner->getChildren()) child->setPositionY(child->getPositionY() + shift);
    }
    scrollView->scrollToTop(0.f, false);
}

void GmSceneLayer::onBackKey() {
    if (eng::Node* console = getChildByName("consoleView")) {
        console->removeFromParent();
        return;
    }
    close();
}

// Only the two toggle buttons are kept in members, since their titles change later. Their titles
// are set here from the stored debug properties, so they show the state left by an earlier visit,
// and the list is fitted last.
void GmSceneLayer::setupUI() {
    bindButton("backBtn", [this] { close(); });
    bindButton("mapBtn", [this] { showDebugMapView(); });
    bindButton("resetTutorialBtn", [] { game()->resetTutorial(); });
    bindButton("resetGmBtn", [] { game()->getUserData()->setGmModel(false); });
    mCollisionButton = bindButton("toggleCollisionBtn", [this] { toggleCollision(); });
    mBackgroundButton = bindButton("backgroundBtn", [this] { toggleBackground(); });
    bindButton("addStar", [this] { addStars(); });
    bindButton("resetStar", [this] { resetStars(); });
    bindButton("resetBestDis", [] { game()->getUserData()->clearRecord(); });
    bindButton("showRecordBtn", [this] { showPlayerRecord(); });
    bindButton("resetRecordBtn", [this] { clearPlayerRecord(); });
    bindButton("selectDogBtn", [this] { showDogSelectDialog(); });
    bindButton("resetPlanetBtn", [] { PlanetManager::instance()->lockAllPlanet(); });
    bindButton("unlockPlanetBtn", [] { PlanetManager::instance()->unlockAllPlanet(); });
    updateCollisionButton();
    updateBackgroundButton();
    fitScrollContent();
}

void GmSceneLayer::showDebugMapView() {
    if (DebugMapView* view = DebugMapView::create()) view->showAsDialog(this);
}

void GmSceneLayer::showDogSelectDialog() {
    if (GmDogSelectionDialog* dialog = GmDogSelectionDialog::create()) dialog->showAsDialog(this);
}

// The console covers the visible area, which need not start at 0,0, hence the origin as its
// position. It is added at the dialogs' z order to lie over the button list.
void GmSceneLayer::showPlayerRecord() {
    const eng::Size visible = eng::Director::instance().getVisibleSize();
    ConsoleView* console = ConsoleView::create(visible);
    if (!console) return;
    console->setPosition(eng::Director::instance().getVisibleOrigin());
    addChild(console, kDialogZOrder);
    console->clear();
    console->appendText(game()->infoPlayerRecord());
}

// The record of dog suggestions is kept by DogManager, apart from the player record, so it needs
// its own reset. The alert appears at half the visible height, counted from the visible origin.
void GmSceneLayer::clearPlayerRecord() {
    game()->clearPlayerRecord();
    DogManager::instance()->resetSuggestRecord();
    const eng::Director& director = eng::Director::instance();
    ViewHelper::showFadeAlert(this, kRecordClearedAlert,
                              director.getVisibleOrigin().y + director.getVisibleSize().height * 0.5f, 15.f,
                              eng::Color3B{49, 216, 212});
}

void GmSceneLayer::toggleCollision() {
    game()->setDebugProperty(kNoCollision, toggled(game()->getDebugProperty(kNoCollision)));
    updateCollisionButton();
}

void GmSceneLayer::updateCollisionButton() {
    if (!mCollisionButton) return;
    // The property says that collision is off, so the title is the reverse of its value: 0 reads
    // "Collision ON", anything else "Collision OFF".
    mCollisionButton->setTitleText(game()->getDebugProperty(kNoCollision) ? "Collision OFF" : "Collision ON");
}

void GmSceneLayer::toggleBackground() {
    const int old = game()->getDebugProperty(kNoBackground);
    const int now = toggled(old);
    ENG_LOGD("noBackground: old=%d new=%d", old, now);
    game()->setDebugProperty(kNoBackground, now);
    updateBackgroundButton();
}

// Like collision, the property is a negative one: a value other than 0 means that the background
// is off.
void GmSceneLayer::updateBackgroundButton() {
    if (!mBackgroundButton) return;
    const int value = game()->getDebugProperty(kNoBackground);
    ENG_LOGD("noBackground: %d", value);
    mBackgroundButton->setTitleText(value ? "Background OFF" : "Background ON");
}

// The coins go to the user data before the record is looked at, so the balance grows even without
// a player record. The record gets the same amount under two keys, the overall star total and the
// selected dog's, and is saved once after both.
void GmSceneLayer::addStars() {
    game()->getUserData()->addCoin(kAddedStars);
    PlayerRecord* record = game()->getPlayerRecord();
    if (!record) return;
    record->setRecordData(PlayerRecord::KeyStarTotal, kAddedStars);
    record->setRecordData(
        PlayerRecord::dogKey(PlayerRecord::KeyStarTotal, DogManager::instance()->getSelectedDogID()),
        kAddedStars);
    record->save();
}

// Adds the negated balance: with 350 coins it adds -350, which leaves 0. The star totals in the
// player record are not touched.
void GmSceneLayer::resetStars() {
    UserGameData* data = game()->getUserData();
    data->addCoin(-data->getTotalCoin());
}
