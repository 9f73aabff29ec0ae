// The announcement of dogs unlocked by records after a run, one at a time: each OK (or the back
// key) shows the next of the queue in a new layer over the same parent; after the last one the
// close callback runs once.
//
//   auto* layer = UnlockDogLayer::create();
//   layer->setDogQueue(DogManager::instance()->getNewUnlockedDogs());
//   layer->setCloseCallback([this] { showGameOverDialog(); });
//   layer->showAsDialog(gameScreen);
#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "ui/ScreenLayer.h"

class UnlockDogLayer : public ScreenLayer {
public:
    static constexpr const char* kSceneFile = "UnlockDogLayer.csb";

    static UnlockDogLayer* create();
    bool init() override;
    void onEnter() override;

    void setDogQueue(const std::vector<int>& dogs) { mQueue.assign(dogs.begin(), dogs.end()); }
    void setDogQueue(const std::deque<int>& dogs) { mQueue = dogs; }
    const std::deque<int>& getDogQueue() const { return mQueue; }
    // Runs once, after the last dog of the chain (hides the base's per-layer close callback).
    void setCloseCallback(std::function<void()> cb) { mChainCloseCallback = std::move(cb); }
    int getDogID() const { return mDogID; }

    void showNextUnlockInfo();
    void callbackClose();

protected:
    void onBackKey() override { onOk(); }

private:
    void showDog(int dogID);
    void onOk();

    std::deque<int> mQueue;
    std::function<void()> mChainCloseCallback;
    int mDogID = 0;
};
