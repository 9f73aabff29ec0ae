// The details of one dog over the dog selection: its name and portrait, its suit skill and first mastery with
// their level steps, its price, and buy / select / in-use. The owner's callbacks decide what the buttons do;
// the back key is cancel.
#pragma once

#include <functional>
#include <map>

#include "ui/ScreenLayer.h"

namespace eng::ui {
class Button;
class Text;
}  // namespace eng::ui

class DogInfoLayer : public ScreenLayer {
public:
    static constexpr const char* kSceneFile = "DogInfoLayer.csb";
    using Callback = std::function<void()>;

    static DogInfoLayer* create();
    bool init() override;
    void onEnter() override;

    void setDog(int dogID);
    int getDogID() const { return mDogID; }
    void setPurchaseCallBack(Callback cb) { mPurchaseCallback = std::move(cb); }
    void setCancelCallBack(Callback cb) { mCancelCallback = std::move(cb); }
    void setSelectCallBack(Callback cb) { mSelectCallback = std::move(cb); }
    // The dog's name and portrait at the top of the panel.
    void setDogLook(const std::string& name, int animeID);
    void setActive(int suitID, int level);
    void setPassive(int masteryID, int level);
    static void setLevelBar(eng::Node* panel, int level);
    void setPrice(int price);
    void setupBtnVisibility();
    void updateStar();
    // Showing the layer again also refreshes its buttons (the dog may have been bought meanwhile).
    void setVisible(bool visible) override;

protected:
    void onBackKey() override;

private:
    eng::ui::Button* mCancelBtn = nullptr;
    eng::ui::Button* mUnlockBtn = nullptr;
    eng::ui::Button* mSelectBtn = nullptr;
    eng::ui::Button* mInUseBtn = nullptr;
    eng::Node* mActivePanel = nullptr;
    eng::Node* mPassivePanel = nullptr;
    Callback mPurchaseCallback;
    Callback mCancelCallback;
    Callback mSelectCallback;
    eng::ui::Text* mTotalCoinText = nullptr;
    int mDogID = 0;
    std::map<int, int> mMasteryMap;
    int mSuitID = 0;
    int mSuitLevel = 0;
};
