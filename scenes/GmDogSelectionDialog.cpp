// The dog chooser: selection, unlocks and the selected dog's details.
#include "scenes/GmDogSelectionDialog.h"

#include <cstdio>
#include <map>

#include "actors/GameModel.h"
#include "app/GameRes.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "progression/DogData.h"
#include "progression/DogManager.h"
#include "progression/GameManager.h"
#include "progression/PlayerRecord.h"

namespace {
constexpr float kModelScale = 0.5f;
}

GmDogSelectionDialog* GmDogSelectionDialog::create() {
    return eng::createNode<GmDogSelectionDialog>();
}

// False from the scene file ends the set-up at once, and the details are filled only after the
// widgets have been looked up.
bool GmDogSelectionDialog::init() {
    if (!setupGUI(kSceneFile)) return false;
    updateDogDetail();
    return true;
}

// The scene file is loaded first because the lookups and button bindings below work on its
// widgets. A missing "mainPanel" is not a failure: the text pointers and the model then stay null,
// and the functions that fill them check for that.
bool GmDogSelectionDialog::setupGUI(const std::string& file) {
    if (!initWithSceneFile(file)) return false;
    auto* panel = findWidget<eng::Node>("mainPanel");
    setupText(panel);
    setupCharacterNode(panel ? panel->findDescendantByName("spriteNode") : nullptr);
    bindButton("lastButton", [this] { changeDog(-1); });
    bindButton("nextButton", [this] { changeDog(1); });
    mUnlockButton = bindButton("unlockButton", [this] { unlockSelectedDog(); });
    bindButton("resetButton", [this] { resetAllDog(); });
    bindButton("unlockAllButton", [this] { unlockAllDog(); });
    bindButton("backButton", [this] { close(); });
    return true;
}

void GmDogSelectionDialog::setupText(eng::Node* panel) {
    if (!panel) return;
    mNameText = findWidget<eng::ui::Text>("nameText");
    mIDText = findWidget<eng::ui::Text>("dogIDText");
    mStatText = findWidget<eng::ui::Text>("statText");
    mUnlockText = findWidget<eng::ui::Text>("unlockText");
}

void GmDogSelectionDialog::setupCharacterNode(eng::Node* node) {
    if (!node) {
        ENG_LOGW("setupCharacterNode: refNode is nullptr");
        return;
    }
    GameModel* model = GameModel::create();
    if (!model) return;
    model->setScale(kModelScale);
    model->setPosition(0.f, 0.f);
    node->addChild(model);
    mDogModel = model;
    // The reference sprite in the scene file would otherwise show together with the model added to
    // the same node.
    if (eng::Node* reference = node->getChildByName("referenceSprite")) reference->setVisible(false);
}

// Ids start at 1. With 30 dogs, dog 1 and delta -1 give 0, which becomes 30; dog 30 and delta 1
// give 31, which becomes 1. A larger step past an end also lands on the first or last dog, without
// carrying the remainder over.
int GmDogSelectionDialog::getNewDogID(int delta) const {
    const int count = DogManager::instance()->getTotalDogCount();
    const int id = DogManager::instance()->getSelectedDogID() + delta;
    if (id <= 0) return count;
    if (id > count) return 1;
    return id;
}

// Stepping changes the game's own selected dog, not a cursor of this dialog. The details are read
// back from DogManager, so the selection has to come first.
void GmDogSelectionDialog::changeDog(int delta) {
    DogManager::instance()->selectDog(getNewDogID(delta), true);
    updateDogDetail();
}

void GmDogSelectionDialog::unlockSelectedDog() {
    DogManager::instance()->unlock(DogManager::instance()->getSelectedDogID());
    updateDogDetail();
}

void GmDogSelectionDialog::unlockAllDog() {
    DogManager::instance()->unlockAllDog();
    updateDogDetail();
}

void GmDogSelectionDialog::resetAllDog() {
    DogManager::instance()->resetAllDog();
    updateDogDetail();
}

void GmDogSelectionDialog::updateDogDetail() {
    updateTextInfo();
    updateCharacter();
}

void GmDogSelectionDialog::updateTextInfo() {
    DogManager* dogs = DogManager::instance();
    DogData* dog = dogs->getSelectedDogData();
    setDogName(dog ? dog->getName() : "??");
    setDogID(dog ? dogs->getSelectedDogID() : 0);
    setDogUnlockState(dog && dogs->getUnlockStatus(dogs->getSelectedDogID()) == DogManager::DogUnlocked);
    setDogStatistics();
}

void GmDogSelectionDialog::updateCharacter() {
    if (!mDogModel) return;
    mDogModel->setup(GameRes::getSelectedCharacterCsb(), GameModel::Action::Idle);
    mDogModel->setAction(GameModel::Action::Idle);
}

// The placeholder text is set first and stays when there is no player record.
void GmDogSelectionDialog::setDogStatistics() {
    if (!mStatText) return;
    mStatText->setString("Oh!!!");
    PlayerRecord* record = GameManager::instance()->getPlayerRecord();
    if (!record) return;
    // The map is a local one, so the lookups below may add missing keys: operator[] gives 0 for a
    // statistic this dog has no entry for, and the record is not changed.
    std::map<std::string, int> stats = record->getDogRecordMap(DogManager::instance()->getSelectedDogID());
    char text[256];
    std::snprintf(text, sizeof text,
                  "Play Count: %d\nBest Distance: %d\nTotal Star: %d\nStar In one Game: %d\n",
                  stats[PlayerRecord::KeyPlayCount], stats[PlayerRecord::KeyBestDistance],
                  stats[PlayerRecord::KeyStarTotal], stats[PlayerRecord::KeyStarInOneGame]);
    mStatText->setString(text);
}

void GmDogSelectionDialog::setDogUnlockState(bool unlocked) {
    if (mUnlockText) mUnlockText->setString(unlocked ? "Unlocked" : "Locked");
}

void GmDogSelectionDialog::setDogID(int dogID) {
    if (!mIDText) return;
    char text[16];
    // Pads to three digits, so dog 7 reads "007"; the 16 bytes hold any 32-bit int with its sign.
    std::snprintf(text, sizeof text, "%03d", dogID);
    mIDText->setString(text);
}

void GmDogSelectionDialog::setDogName(const std::string& name) {
    if (mNameText) mNameText->setString(name);
}
