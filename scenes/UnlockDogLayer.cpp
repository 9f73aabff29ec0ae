#include "scenes/UnlockDogLayer.h"

#include <cstdio>

#include "engine/actions/IntervalActions.h"
#include "engine/scenefile/SceneLoader.h"
#include "progression/DogData.h"
#include "progression/DogManager.h"

UnlockDogLayer* UnlockDogLayer::create() {
    return eng::createNode<UnlockDogLayer>();
}

bool UnlockDogLayer::init() {
    if (!initWithSceneFile(kSceneFile)) return false;
    if (eng::Node* main = findWidget<eng::Node>("mainPanel")) {
        main->setScale(0.1f);
        main->runAction(eng::ScaleTo::create(0.2f, 1.f));
    }
    bindButton("okBtn", [this] { onOk(); });
    return true;
}

void UnlockDogLayer::onEnter() {
    ScreenLayer::onEnter();
    if (mDogID != 0 || mQueue.empty()) return;
    const int dog = mQueue.front();
    mQueue.pop_front();
    showDog(dog);
}

void UnlockDogLayer::showDog(int dogID) {
    mDogID = dogID;
    DogManager* dogs = DogManager::instance();
    DogData* dog = dogs->getDogData(dogID);
    if (!dog) return;
    setText("dogName", dog->getName());
    setText("info", dogs->getUnlockMessage(dog));
    char text[48];
    std::snprintf(text, sizeof text, "dog/dselect_dog%d_unlock.png", dogID);
    eng::setNodePicture(findWidget<eng::Node>("dogSprite"), text);
    int value = 0;
    int target = 0;
    dogs->getUnlockProgress(dogID, value, target);
    // The record was reached: the progress reads full.
    std::snprintf(text, sizeof text, "%d/%d", target, target);
    setText("progress", text);
}

void UnlockDogLayer::onOk() {
    if (isClosing()) return;
    if (!mQueue.empty()) {
        showNextUnlockInfo();
    } else {
        callbackClose();
    }
    close();
}

void UnlockDogLayer::showNextUnlockInfo() {
    eng::Node* parent = getParent();
    UnlockDogLayer* next = UnlockDogLayer::create();
    if (!parent || !next) {
        callbackClose();
        return;
    }
    next->setDogQueue(mQueue);
    next->setCloseCallback(std::move(mChainCloseCallback));
    mChainCloseCallback = nullptr;
    next->showAsDialog(parent, getLocalZOrder());
    setVisible(false);
}

void UnlockDogLayer::callbackClose() {
    if (!mChainCloseCallback) return;
    std::function<void()> callback = std::move(mChainCloseCallback);
    mChainCloseCallback = nullptr;
    callback();
}
