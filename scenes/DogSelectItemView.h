// One dog of a team in the dog selection list: portrait and suit / mastery lines for an owned dog,
// the locked icon with its unlock progress ring and how it unlocks for the others, and the select,
// in-use or price button. A reduced form (no buttons) shows the dog in the suggestion dialog.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/ui/Layout.h"
#include "ui/SceneView.h"

class CircularMaskNode;
class DogData;
class DogInfoLayer;
class DogSelectionSceneLayer;
class RichTextLabel;
class ScreenLayer;
namespace eng::ui {
class Button;
class Text;
}  // namespace eng::ui

class DogSelectItemView : public eng::ui::Layout {
public:
    static constexpr const char* kSceneFile = "DogSelectItemView.csb";
    // The info button's gap after the name, and its rightmost centre (left of the row's buttons).
    static constexpr float kInfoButtonGap = 6.f;
    static constexpr float kInfoButtonMaxX = 206.f;
    using SelectCallback = std::function<void(int dogID)>;

    static DogSelectItemView* create();
    bool init() override;

    // The screen that shows this item: its buttons follow the screen's click rules.
    void setOwner(ScreenLayer* owner);
    DogSelectionSceneLayer* getDogSelectionScene() const { return mDogSelectionScene; }
    void setDogSelectionScene(DogSelectionSceneLayer* scene);

    void setDog(int dogID);
    void setDogForSuggestion(int dogID);
    void setCallback(SelectCallback cb) { mSelectCallback = std::move(cb); }
    bool hasCallback() const { return static_cast<bool>(mSelectCallback); }
    // Buys the dog for its price: false (and the star shop opens) when the stars do not reach it.
    bool handlePurchaseDog(bool showListAfter, DogInfoLayer* infoLayer);
    void onViewClicked();

    void updateUnlockStatus();
    void updateDogGUI();
    void updateGUIVisibility();
    void updateUnlockProgress();
    void setDogInfo(DogData* dog);
    void setupPurchaseBtn();
    static std::string getLevelIcon(int level);
    void setDogName(const std::string& text);

    int getDogID() const { return mDogID; }
    bool isSelected() const { return mIsSelected; }
    bool isUnlocked() const { return mIsUnlocked; }
    bool isSuggestionMode() const { return mSuggestionMode; }
    SceneView& view() { return mView; }

private:
    eng::Node* widget(const char* name) const { return mView.find<eng::Node>(name); }

    SceneView mView;
    eng::Node* mBasePanel = nullptr;
    eng::Node* mUnlockedBg = nullptr;
    eng::Node* mNormalBg = nullptr;
    eng::Node* mDogSprite = nullptr;
    eng::Node* mDogIconPanel = nullptr;
    eng::Node* mDogIconSprite = nullptr;
    eng::ui::Text* mDogNameText = nullptr;
    eng::Node* mLockedInfoPanel = nullptr;
    eng::ui::Text* mDogInfoText = nullptr;
    eng::Node* mUnlockedInfoPanel = nullptr;
    eng::Node* mSuitPanel = nullptr;
    eng::Node* mMasteryPanel = nullptr;
    eng::ui::Button* mSelectBtn = nullptr;
    eng::ui::Button* mInUseBtn = nullptr;
    eng::ui::Button* mUnlockBtn = nullptr;
    eng::ui::Button* mInfoButton = nullptr;
    eng::Node* mNewLabel = nullptr;
    CircularMaskNode* mProgressMask = nullptr;
    RichTextLabel* mProgressText = nullptr;
    SelectCallback mSelectCallback;
    ScreenLayer* mOwner = nullptr;                         // the screen showing this item (it outlives it)
    DogSelectionSceneLayer* mDogSelectionScene = nullptr;  // the same screen when it is the dog selection
    std::map<int, int> mMasteryMap;
    int mSuitID = 0;
    int mSuitLevel = 0;
    int mDogID = 0;
    bool mIsSelected = false;
    bool mIsUnlocked = false;
    int mUnlockTarget = 0;
    int mUnlockValue = 0;
    bool mSuggestionMode = false;
};
