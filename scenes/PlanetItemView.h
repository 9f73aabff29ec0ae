// One page of the main screen's planet list: the planet's animated scene (open or closed look),
// its name banner and a line under it, the best distance on an open planet or what opens a closed
// one. Only its touch panel takes touches; a click there reports the planet id.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Ref.h"
#include "engine/ui/Layout.h"
#include "ui/SceneView.h"

namespace eng {
class Node;
class Sprite;
class Timeline;
namespace ui {
class Text;
}
}  // namespace eng

class PlanetItemView : public eng::ui::Layout {
public:
    static constexpr const char* kSceneFile = "PlanetItemView.csb";
    // Dogs in a planet's team.
    static constexpr int kTeamSize = 5;
    using ClickCallback = std::function<void(int planetID)>;

    static PlanetItemView* create();
    bool init() override;

    void setupPlanet(int planetID, int bestDistance, bool locked);
    void setPlanet(int planetID);
    void setBestDistance(int distance);
    void setCallback(ClickCallback callback) { mCallback = std::move(callback); }

    int getPlanetID() const { return mPlanetID; }
    bool isLocked() const { return mLocked; }
    eng::Timeline* getPlanetAction() const { return mPlanetAction.get(); }
    void setPlanetAction(eng::Timeline* timeline);

    void setIsLocked(bool locked);
    void updatePlanetVisual();
    void updateInfoText();
    void setUnlockText();
    void setPlanetCsb(const std::string& file, bool locked);
    void setPlanetCsbAnimationForLockState(bool locked);

    SceneView& view() { return mView; }
    void setContentSize(const eng::Size& size) override;

    // Replaces `scene` in `host` by a new tree of the planet scene `file`, centred, with its timeline
    // at the planets' slow speed playing the locked or open look; `who` starts the log line of a
    // file without timeline. False when the file cannot be loaded.
    static bool attachPlanetScene(eng::Node* host, const std::string& file, bool locked, const char* who,
                                  eng::RefPtr<eng::Node>& scene, eng::RefPtr<eng::Timeline>& timeline);
    static void playLockState(eng::Timeline* timeline, bool locked);

    // The texts a page shows (shared with the tests).
    static std::string bestDistanceText(int distance);
    static std::string unlockText(const std::string& planetName, int unlockedDogs);

private:
    bool setupGUI(const std::string& file);

    SceneView mView;
    eng::RefPtr<eng::Timeline> mPlanetAction;
    eng::Node* mPlanetSprite = nullptr;
    eng::Node* mNameSprite = nullptr;
    eng::ui::Text* mUnlockInfoText = nullptr;
    eng::ui::Text* mLockInfoText = nullptr;
    eng::Node* mLockPanel = nullptr;
    eng::Node* mUnlockPanel = nullptr;
    eng::ui::Widget* mTouchPanel = nullptr;
    eng::Node* mMainPanel = nullptr;
    eng::Node* mPlanetNode = nullptr;
    eng::RefPtr<eng::Node> mPlanetSceneNode;
    ClickCallback mCallback;
    bool mLocked = true;
    int mBestDistance = 0;
    int mPlanetID = 1;
};
