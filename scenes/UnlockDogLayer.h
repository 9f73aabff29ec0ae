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

#include "engine/actions/IntervalActions.h"
#include "engine/core/Ref.h"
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
    // Where the layer for the next dog of the chain comes from (a screen that keeps them);
    // unset, each is created.
    using LayerSource = std::function<UnlockDogLayer*()>;
    void setLayerSource(LayerSource source) { mLayerSource = std::move(source); }
    // Shown again as a new one: no dog, an empty queue, no callbacks, the intro from its start.
    bool reopen() override;
    int getDogID() const { return mDogID; }

    void showNextUnlockInfo();
    void callbackClose();

protected:
    void onBackKey() override { onOk(); }

private:
    void showDog(int dogID);
    void onOk();

    void playIntro();

    std::deque<int> mQueue;
    std::function<void()> mChainCloseCallback;
    LayerSource mLayerSource;
    eng::Node* mMainPanel = nullptr;   // in the scene file's tree
    eng::RefPtr<eng::ScaleTo> mIntro;  // the panel's zoom in, run at every show
    int mDogID = 0;
};
