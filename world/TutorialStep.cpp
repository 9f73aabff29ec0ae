// The tutorial step runner: start and end conditions, showing the step, and the player's touches.
#include "world/TutorialStep.h"

#include "app/GameSound.h"
#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "ui/ViewHelper.h"
#include "world/GameMap.h"
#include "world/GameTouchLayer.h"
#include "world/GameWorld.h"
#include "world/Player.h"
#include "world/TutorialLayer.h"

namespace {
// The closing dialog fades out over this long after its time.
constexpr float kDialogFadeTime = 0.4f;
constexpr int kDialogZOrder = 200;
}  // namespace

// The new step is autoreleased, so a caller that keeps it must hold its own reference, as
// TutorialLayer does through its RefPtr.
TutorialStep* TutorialStep::create() {
    auto* step = new TutorialStep();
    step->autorelease();
    return step;
}

// Gives back the references taken by addExtraDisplayNode() and setData(). Unlike changeToDone(),
// it leaves the nodes attached to their parents.
TutorialStep::~TutorialStep() {
    for (eng::Node* node : mExtraDisplayNodes) node->release();
    if (mData) mData->release();
}

// Takes the new reference before dropping the old one. The state and elapsed time stay as they
// were, so TutorialLayer calls reset() straight after to run the new data from its beginning.
void TutorialStep::setData(TutorialData* data) {
    if (data == mData) return;
    if (data) data->retain();
    if (mData) mData->release();
    mData = data;
}

// Moves on by one state at most per call, and the call that starts the step adds no time to it.
// With an end time of 2 s and a dt of 0.5, the first call starts the step and the fifth one ends
// it.
bool TutorialStep::update(float dt) {
    switch (mState) {
        case State::StepNotStart:
            if (canStart()) setState(State::StepStarted);
            break;
        case State::StepStarted:
            mElapsed += dt;
            // Only timed steps end here; tap and line steps wait for handleInput().
            if (mData && mData->getEndCondition() == TutorialData::EndCondition::EndAfterTime &&
                mElapsed >= mData->getEndConditionArg()) {
                setState(State::StepDone);
            }
            break;
        case State::StepDone:
            break;
    }
    return isDone();
}

// Entering the started or done state runs its side effects (showing the step, clearing the extra
// nodes), whereas going back to StepNotStart just stores the value.
void TutorialStep::setState(State state) {
    switch (state) {
        case State::StepStarted:
            changeToStart();
            break;
        case State::StepDone:
            changeToDone();
            break;
        case State::StepNotStart:
            mState = state;
            break;
    }
}

void TutorialStep::changeToStart() {
    mState = State::StepStarted;
    mElapsed = 0.f;
    showTutorial();
}

void TutorialStep::changeToDone() {
    mState = State::StepDone;
    // The step's own reference keeps each node alive through removeFromParent(), so it is released
    // last. The main animation is not in this list; TutorialLayer drops it when it moves to the
    // next step.
    for (eng::Node* node : mExtraDisplayNodes) {
        node->removeFromParent();
        node->release();
    }
    mExtraDisplayNodes.clear();
}

// The reference taken here is returned in changeToDone() or in the destructor.
void TutorialStep::addExtraDisplayNode(eng::Node* node) {
    if (!node) return;
    node->retain();
    mExtraDisplayNodes.push_back(node);
}

bool TutorialStep::canStart() const {
    if (!mData) {
        ENG_LOGE("TutorialStep: error: mData is null");
        return false;
    }
    // Any condition other than StartAuto is a height: the player must have reached the argument's
    // y in map space. Without a player the step stays unstarted and is asked again on the next
    // update.
    if (mData->getStartCondition() == TutorialData::StartCondition::StartAuto) return true;
    GameWorld* w = world();
    Player* player = w ? w->getPlayer() : nullptr;
    return player && player->getPositionY() >= static_cast<float>(mData->getStartConditionArg());
}

// False for timed steps, so TutorialLayer does not repeat their hint.
bool TutorialStep::isWaitForPlayer() const {
    return mState == State::StepStarted && mData &&
           mData->getEndCondition() != TutorialData::EndCondition::EndAfterTime;
}

GameWorld* TutorialStep::world() const {
    return mUILayer ? mUILayer->getGameWorld() : nullptr;
}

float TutorialStep::cameraY() const {
    GameWorld* w = world();
    return w ? w->getCameraY() : 0.f;
}

// Touches arrive in screen space while the hit areas are in map space, which scrolls vertically
// only: a touch at y 100 with the camera at 250 is map y 350.
eng::Vec2 TutorialStep::toMapPoint(const eng::Vec2& screenPoint) const {
    return eng::Vec2(screenPoint.x, screenPoint.y + cameraY());
}

// Returns a screen position, taking the camera's height off player and map positions. Needs mData
// to be set, which showTutorial() checks first.
eng::Vec2 TutorialStep::getDisplayPoint() const {
    const eng::Vec2& given = mData->getDisplayPosition();
    switch (mData->getDisplayPosType()) {
        case TutorialData::PositionType::PosPlayer: {
            GameWorld* w = world();
            Player* player = w ? w->getPlayer() : nullptr;
            if (!player) return given;
            return eng::Vec2(player->getPositionX(), player->getPositionY() - cameraY() + kPlayerOffsetY);
        }
        case TutorialData::PositionType::PosMap:
            return eng::Vec2(given.x, given.y - cameraY());
        case TutorialData::PositionType::PosDefault:
        case TutorialData::PositionType::PosScreen:
        default:
            return given;
    }
}

void TutorialStep::showTutorial() {
    if (!mData || !mUILayer) return;
    if (mData->getDisplayType() == TutorialData::DisplayType::DisplayDialog) {
        // The closing dialog goes on the game screen: it stays after the tutorial layer has left
        // with the end of the tutorial, then fades out on its own.
        GameWorld* w = world();
        GameWorldUI* ui = w ? w->getGameUILayer() : nullptr;
        eng::Node* parent = ui ? ui->getUINode() : nullptr;
        // Without a game screen the dialog falls back to the world's parent, and to this overlay
        // as the last resort.
        if (!parent) parent = w && w->getParent() ? w->getParent() : static_cast<eng::Node*>(mUILayer);
        eng::Node* dialog = ViewHelper::createAnimationNode(mData->getDisplayCsb(),
                                                            TutorialLayer::kAnimationName, false, false, {});
        if (!dialog) return;
        eng::Director& director = eng::Director::instance();
        const eng::Size visible = director.getVisibleSize();
        const eng::Vec2 origin = director.getVisibleOrigin();
        dialog->setPosition(origin.x + visible.width * 0.5f, origin.y + visible.height * 0.5f);
        dialog->setName("tutorialDialog");
        parent->addChild(dialog, kDialogZOrder);
        // An argument of zero or less means 2 s, so the dialog is then gone after 2.4 s including
        // its fade.
        const float hold = mData->getEndConditionArg() > 0.f ? mData->getEndConditionArg() : 2.f;
        dialog->runAction(eng::Sequence::create(
            eng::DelayTime::create(hold), eng::FadeOut::create(kDialogFadeTime), eng::RemoveSelf::create()));
        return;
    }
    const eng::Vec2 position = getDisplayPoint();
    // The line hint loops until the player has drawn the line; other messages play once and stay,
    // because removeAtEnd is false, until the layer replaces them.
    if (mData->getEndCondition() == TutorialData::EndCondition::EndDropLine) {
        mUILayer->addLoopAnimation(mData->getDisplayCsb(), position, kAnimationScale);
    } else {
        mUILayer->addOneTimeAnimation(mData->getDisplayCsb(), position, kAnimationScale, false, {});
    }
    if (mData->getStep() > 0) GameSound::playSound(GameSound::Sound::ButtonStart);
}

void TutorialStep::handleInput(const eng::Vec2& touchPoint, bool reversedDrag) {
    if (!mData) {
        ENG_LOGE("TutorialStep: error: data not set!");
        return;
    }
    switch (mData->getEndCondition()) {
        case TutorialData::EndCondition::EndTapAnywhere:
            // A tap that lands just as the message appears is ignored, so the player has time to
            // see it.
            if (isWaitForPlayer() && mElapsed > kMinTapTime) setState(State::StepDone);
            break;
        case TutorialData::EndCondition::EndDropLine:
            // A release in the end area completes the line whatever the drag looked like.
            if (GameWorld* w = world()) w->getGameTouchLayer()->hideTouchIndicator();
            // A drag begun in the end area may also finish in the start area, so the line can be
            // drawn from either end.
            if (mState == State::StepStarted &&
                (shouldAcceptSlopeLineDrop(touchPoint) ||
                 (reversedDrag && shouldAcceptSlopeLineDrop(touchPoint, true)))) {
                drawSlopeLine();
                setState(State::StepDone);
            }
            break;
        case TutorialData::EndCondition::EndAfterTime:
            // A timed step can end early, by a touch released inside its hit area.
            handleDropLine(touchPoint);
            break;
    }
}

// The hit test uses the map point, but the world is given the screen point to draw the line from.
void TutorialStep::handleDropLine(const eng::Vec2& touchPoint) {
    if (!mData || mState != State::StepStarted) return;
    if (!mData->getHitArea().containsPoint(toMapPoint(touchPoint))) return;
    if (GameWorld* w = world()) w->drawAPlayingHoriLine(touchPoint);
    setState(State::StepDone);
}

// Where the two areas overlap the start area wins and the drag counts as forward. With data set,
// the reversed flag is written even when the touch hits neither area, so it means something only
// if the result is true.
bool TutorialStep::canSlopeLineStart(const eng::Vec2& touchPoint, bool* reversed) const {
    if (!mData) return false;
    const eng::Vec2 point = toMapPoint(touchPoint);
    const bool inStart = mData->getHitArea().containsPoint(point);
    const bool inEnd = !inStart && mData->getSlopeEndHitArea().containsPoint(point);
    if (reversed) *reversed = inEnd;
    return inStart || inEnd;
}

bool TutorialStep::shouldAcceptSlopeLineDrop(const eng::Vec2& touchPoint, bool reversed) const {
    if (!mData) return false;
    const eng::Rect& target = reversed ? mData->getHitArea() : mData->getSlopeEndHitArea();
    return target.containsPoint(toMapPoint(touchPoint));
}

eng::Rect TutorialStep::getSlopeLineHitArea() const {
    return mData ? mData->getHitArea() : eng::Rect();
}

// The middle of the area the drag began in, in screen space; TutorialLayer anchors the pending
// line there while the finger moves.
eng::Vec2 TutorialStep::getSlopeLineMidPoint(bool reversed) const {
    if (!mData) return eng::Vec2::ZERO;
    const eng::Rect& area = reversed ? mData->getSlopeEndHitArea() : mData->getHitArea();
    return eng::Vec2(area.getMidX(), area.getMidY() - cameraY());
}

// The finished line ignores where the finger really was: it runs from the middle of the start area
// to the middle of the end area, even for a reversed drag. Each x is passed through
// getClostestLineX() and each y becomes a screen height, so a middle at map y 320 with the camera
// at 200 gives 120.
void TutorialStep::drawSlopeLine() {
    GameWorld* w = world();
    if (!w || !mData) return;
    const eng::Rect& from = mData->getHitArea();
    const eng::Rect& to = mData->getSlopeEndHitArea();
    const float camera = cameraY();
    w->drawAPlayingSlopeLine(eng::Vec2(w->getClostestLineX(from.getMidX()), from.getMidY() - camera),
                             eng::Vec2(w->getClostestLineX(to.getMidX()), to.getMidY() - camera));
}
