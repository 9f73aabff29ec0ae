/*
 * Drives a chain of dialogs, one layer per unlocked dog. A layer takes its dog from the front of
 * its queue when it enters the scene. OK hands the rest of the queue, the layer source and the
 * close callback to the next layer, then closes this one; with the queue empty it runs the
 * callback instead.
 */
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
    mMainPanel = findWidget<eng::Node>("mainPanel");
    playIntro();
    bindButton("okBtn", [this] { onOk(); });
    return true;
}

void UnlockDogLayer::playIntro() {
    if (!mMainPanel) return;
    if (!mIntro) mIntro = eng::ScaleTo::create(0.2f, 1.f);
    // The same action object is run at each show, so a run still in progress is stopped before the
    // scale goes back to 0.1.
    mMainPanel->stopAction(mIntro.get());
    mMainPanel->setScale(0.1f);
    mMainPanel->runAction(mIntro.get());
}

bool UnlockDogLayer::reopen() {
    if (!ScreenLayer::reopen()) return false;
    mQueue.clear();
    mChainCloseCallback = nullptr;
    mLayerSource = nullptr;
    // ID 0 is what lets onEnter take a dog from the next queue.
    mDogID = 0;
    setVisible(true);
    playIntro();
    return true;
}

void UnlockDogLayer::onEnter() {
    ScreenLayer::onEnter();
    // A layer that enters again with its dog already chosen keeps it and takes no second one.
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
    UnlockDogLayer* next = mLayerSource ? mLayerSource() : UnlockDogLayer::create();
    if (!parent || !next) {
        callbackClose();
        return;
    }
    next->setLayerSource(mLayerSource);
    // The queue must be in place before the layer enters, because onEnter reads it.
    next->setDogQueue(mQueue);
    next->setCloseCallback(std::move(mChainCloseCallback));
    mChainCloseCallback = nullptr;
    next->showAsDialog(parent, getLocalZOrder());
    setVisible(false);
}

void UnlockDogLayer::callbackClose() {
    if (!mChainCloseCallback) return;
    // Moved out before the call, so a callback that leads back here finds none left to run.
    std::function<void()> callback = std::move(mChainCloseCallback);
    mChainCloseCallback = nullptr;
    callback();
}
