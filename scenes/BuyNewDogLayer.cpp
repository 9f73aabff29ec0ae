/*
 * Builds the unlock screen from its scene file, with the star total as it stands at creation, and
 * leaves through one exit shared by the OK button and the back key. Call setDog after init has
 * succeeded, since it writes into widgets that come from the scene file.
 */
#include "scenes/BuyNewDogLayer.h"

#include <cstdio>

#include "app/GameSound.h"
#include "engine/scenefile/SceneLoader.h"
#include "engine/ui/Text.h"
#include "progression/DogData.h"
#include "progression/DogManager.h"
#include "progression/GameManager.h"
#include "progression/UserGameData.h"

BuyNewDogLayer* BuyNewDogLayer::create() {
    return eng::createNode<BuyNewDogLayer>();
}

bool BuyNewDogLayer::init() {
    GameSound::playSound(GameSound::Sound::MusicUnlock);
    if (!initWithSceneFile(kSceneFile)) return false;
    char text[16];
    std::snprintf(text, sizeof text, "%d", GameManager::instance()->getUserData()->getTotalCoin());
    setText("totalCoinText", text);
    bindButton("okBtn", [this] { onOk(); });
    return true;
}

void BuyNewDogLayer::setDog(int dogID) {
    mDogID = dogID;
    DogData* dog = DogManager::instance()->getDogData(dogID);
    if (!dog) return;
    char picture[48];
    std::snprintf(picture, sizeof picture, "dog/dselect_dog%d_unlock.png", dog->getAnimeID());
    eng::setNodePicture(findWidget<eng::Node>("dogSprite"), picture);
    setText("dogName", dog->getName());
}

void BuyNewDogLayer::onOk() {
    if (isClosing()) return;
    if (mCallback) {
        // Moved out and cleared before the call, so a second OK while the callback runs cannot run
        // it again.
        std::function<void()> callback = std::move(mCallback);
        mCallback = nullptr;
        callback();
    }
    GameSound::stopSound(GameSound::Sound::MusicUnlock);
    close();
}
