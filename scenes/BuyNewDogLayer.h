// The announcement of a dog just bought: its portrait, its name and the stars left. OK (or the
// back key) runs the callback and closes.
#pragma once

#include <functional>

#include "ui/ScreenLayer.h"

class BuyNewDogLayer : public ScreenLayer {
public:
    static constexpr const char* kSceneFile = "BuyNewDogLayer.csb";

    static BuyNewDogLayer* create();
    bool init() override;
    void setDog(int dogID);
    int getDogID() const { return mDogID; }
    void setCallback(std::function<void()> cb) { mCallback = std::move(cb); }

protected:
    void onBackKey() override { onOk(); }

private:
    void onOk();

    std::function<void()> mCallback;
    int mDogID = 0;
};
