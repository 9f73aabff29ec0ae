// The developer's dog chooser ("GmDogSelectDialog.csb"), a dialog over the developer screen: steps
// through every dog (wrapping at both ends), shows its name, id, unlock state, statistics and model,
// and unlocks it, every dog, or locks them all again.
#pragma once

#include <string>

#include "engine/core/Ref.h"
#include "ui/ScreenLayer.h"

class GameModel;
namespace eng::ui {
class Button;
class Text;
}  // namespace eng::ui

class GmDogSelectionDialog : public ScreenLayer {
public:
    static constexpr const char* kSceneFile = "GmDogSelectDialog.csb";

    static GmDogSelectionDialog* create();
    bool init() override;

    bool setupGUI(const std::string& file);
    void setupText(eng::Node* panel);
    void setupCharacterNode(eng::Node* node);
    void changeDog(int delta);
    // The selected dog's id + delta, wrapped into 1 .. the number of dogs.
    int getNewDogID(int delta) const;
    void unlockSelectedDog();
    void unlockAllDog();
    void resetAllDog();
    void updateDogDetail();
    void updateTextInfo();
    void updateCharacter();
    void setDogStatistics();
    void setDogUnlockState(bool unlocked);
    void setDogID(int dogID);
    void setDogName(const std::string& name);

    GameModel* getDogModel() const { return mDogModel.get(); }

private:
    eng::ui::Button* mUnlockButton = nullptr;
    eng::ui::Text* mNameText = nullptr;
    eng::ui::Text* mIDText = nullptr;
    eng::ui::Text* mStatText = nullptr;
    eng::ui::Text* mUnlockText = nullptr;
    eng::RefPtr<GameModel> mDogModel;
};
