/*
 * Builds one planet page from its scene file and keeps it in step with the planet's id, best
 * distance and lock state. init() loads the file and finds its nodes by name; setupPlanet() then
 * stores the three values and refreshes the banner, the planet scene and both texts from them. The
 * planet is a scene of its own, loaded by id under mPlanetNode, with a timeline that plays either
 * "locked" or "unlock". attachPlanetScene() and playLockState() are static and work on references
 * handed in, so they need no page.
 */
#include "scenes/PlanetItemView.h"

#include <cstdio>

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/scenefile/SceneLoader.h"
#include "engine/scenefile/Timeline.h"
#include "engine/ui/Text.h"
#include "progression/PlanetData.h"
#include "progression/PlanetManager.h"

PlanetItemView* PlanetItemView::create() {
    return eng::createNode<PlanetItemView>();
}

bool PlanetItemView::init() {
    if (!eng::ui::Layout::init()) return false;
    // The size must be set before setupGUI(), which fits the loaded file to it. At this point the
    // override below finds no loaded view and only stores the size.
    setContentSize(eng::Director::instance().getVisibleSize());
    if (!setupGUI(kSceneFile)) return false;
    // Only the touch panel takes touches: drags elsewhere turn the pages.
    setTouchEnabled(false);
    return true;
}

bool PlanetItemView::setupGUI(const std::string& file) {
    if (!mView.load(file)) return false;
    addChild(mView.root());
    mView.fitTo(getContentSize());
    mTouchPanel = mView.find<eng::ui::Widget>("touchPanel");
    mMainPanel = mView.find<eng::Node>("mainPanel");
    mLockPanel = mView.find<eng::Node>("lockPanel");
    mUnlockPanel = mView.find<eng::Node>("unlockPanel");
    mPlanetSprite = mView.find<eng::Node>("planetSprite");
    mNameSprite = mView.find<eng::Node>("nameSprite");
    mPlanetNode = mView.find<eng::Node>("planetNode");
    // Both panels hold a text named "infoText", so each is searched for inside its own panel; a
    // search from the root could not tell them apart.
    if (mLockPanel) mLockInfoText = eng::ui::findWidget<eng::ui::Text>(mLockPanel, "infoText");
    if (mUnlockPanel) mUnlockInfoText = eng::ui::findWidget<eng::ui::Text>(mUnlockPanel, "infoText");
    if (mPlanetNode) {
        // Removed so that it does not stay visible beside the planet that attachPlanetScene() adds
        // to the same node.
        if (eng::Node* placeholder = mPlanetNode->getChildByName("referenceNode"))
            placeholder->removeFromParent();
    }
    if (mTouchPanel) {
        mTouchPanel->setTouchEnabled(true);
        // The id is read at the time of the click, so a page later given another planet reports
        // the new one.
        mTouchPanel->addClickEventListener([this](eng::Ref*) {
            if (mCallback) mCallback(mPlanetID);
        });
    }
    return true;
}

void PlanetItemView::setContentSize(const eng::Size& size) {
    eng::ui::Layout::setContentSize(size);
    // A page is as large as the page view: lay the page's file out again at the new size.
    if (mView.isLoaded() && mView.root()->getContentSize() != size) mView.fitTo(size);
}

// The fields come first because the refresh methods read them: updatePlanetVisual() picks the
// banner by mLocked and the files by mPlanetID.
void PlanetItemView::setupPlanet(int planetID, int bestDistance, bool locked) {
    mPlanetID = planetID;
    mBestDistance = bestDistance;
    mLocked = locked;
    updatePlanetVisual();
    updateInfoText();
    setUnlockText();
    setIsLocked(locked);
}

// Changes the banner and the planet scene only; the lock state, the distance and both info texts
// stay as they were.
void PlanetItemView::setPlanet(int planetID) {
    mPlanetID = planetID;
    updatePlanetVisual();
}

void PlanetItemView::setBestDistance(int distance) {
    mBestDistance = distance;
    updateInfoText();
}

void PlanetItemView::setPlanetAction(eng::Timeline* timeline) {
    mPlanetAction = timeline;
}

// Closed planet 3 uses "planet/planet_003_name_l.png", open it uses "planet/planet_003_name.png";
// both load "planetGUI/planet_gui_003.csb". Each call builds the planet scene anew.
void PlanetItemView::updatePlanetVisual() {
    char name[64];
    // Planet 1 is open from the start: it has no locked banner.
    std::snprintf(name, sizeof name, "planet/planet_%03d_name%s.png", mPlanetID,
                  mLocked && mPlanetID > 1 ? "_l" : "");
    eng::setNodePicture(mNameSprite, name);
    std::snprintf(name, sizeof name, "planetGUI/planet_gui_%03d.csb", mPlanetID);
    setPlanetCsb(name, mLocked);
}

bool PlanetItemView::attachPlanetScene(eng::Node* host, const std::string& file, bool locked, const char* who,
                                       eng::RefPtr<eng::Node>& scene, eng::RefPtr<eng::Timeline>& timeline) {
    // The old planet goes before the new one is tried, so after a false result both references are
    // null and the host shows no planet.
    if (scene) {
        scene->removeFromParent();
        scene = nullptr;
    }
    timeline = nullptr;
    if (!host) return false;
    eng::Node* planet = eng::SceneLoader::createNode(file);
    if (!planet) return false;
    scene = planet;
    const eng::Size size = planet->getContentSize();
    // Shifts the planet back by half its size: one of 400 by 300 goes to (-200, -150), which puts
    // its middle on the host's origin.
    planet->setPosition({-size.width / 2, -size.height / 2});
    host->addChild(planet);
    eng::Timeline* created = eng::SceneLoader::createTimeline(file);
    if (!created) {
        ENG_LOGW("%s cannot create the timeLine: %s", who, file.c_str());
        // A planet without a timeline still counts as attached. Its timeline reference stays null,
        // which playLockState() accepts.
        return true;
    }
    created->setTimeSpeed(0.3f);
    timeline = created;
    planet->runAction(created);
    playLockState(created, locked);
    return true;
}

void PlanetItemView::playLockState(eng::Timeline* timeline, bool locked) {
    if (timeline) timeline->play(locked ? "locked" : "unlock", true);
}

void PlanetItemView::setPlanetCsb(const std::string& file, bool locked) {
    attachPlanetScene(mPlanetNode, file, locked, "PlanetItemView.", mPlanetSceneNode, mPlanetAction);
}

void PlanetItemView::setPlanetCsbAnimationForLockState(bool locked) {
    playLockState(mPlanetAction.get(), locked);
}

// Swaps the panels and the animation but not the banner picture, which follows mLocked only when
// updatePlanetVisual() runs.
void PlanetItemView::setIsLocked(bool locked) {
    mLocked = locked;
    if (mLockPanel) mLockPanel->setVisible(locked);
    if (mUnlockPanel) mUnlockPanel->setVisible(!locked);
    setPlanetCsbAnimationForLockState(locked);
}

std::string PlanetItemView::bestDistanceText(int distance) {
    // The longest int takes 11 characters, which makes 33 with the fixed text and the closing
    // zero, so nothing is cut.
    char text[64];
    std::snprintf(text, sizeof text, "Best distance\n%d metres", distance);
    return text;
}

std::string PlanetItemView::unlockText(const std::string& planetName, int unlockedDogs) {
    char text[160];
    // For the name "Moon" and 3 dogs the second line reads "3/5 members". snprintf() cuts a name
    // too long for the buffer instead of writing past it.
    std::snprintf(text, sizeof text, "Complete the %s team to unlock\n%d/%d members", planetName.c_str(),
                  unlockedDogs, kTeamSize);
    return text;
}

void PlanetItemView::updateInfoText() {
    if (mUnlockInfoText) mUnlockInfoText->setString(bestDistanceText(mBestDistance));
}

// Also filled in on an open planet, where setIsLocked() keeps the panel around it hidden.
void PlanetItemView::setUnlockText() {
    if (!mLockInfoText) return;
    PlanetManager* planets = PlanetManager::instance();
    PlanetData* data = planets->getPlanetData(mPlanetID);
    mLockInfoText->setString(
        unlockText(data ? data->getName() : "unknown", planets->getUnlockedDogs(mPlanetID)));
}
