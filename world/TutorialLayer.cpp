// The tutorial overlay: advancing through the steps, the step animations, the player's touches and
// the hint shown again to a player who waits.
#include "world/TutorialLayer.h"

#include <algorithm>
#include <string>

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scenefile/Timeline.h"
#include "progression/TutorialManager.h"
#include "services/Analytics.h"
#include "ui/ViewHelper.h"
#include "world/GameTouchLayer.h"
#include "world/GameWorld.h"

namespace {
// The tapping hand sits this far below a tap step's message.
constexpr float kTapHintOffsetY = 70.f;
}  // namespace

TutorialLayer* TutorialLayer::create(GameWorld* world) {
    return eng::createNode<TutorialLayer>(world);
}

TutorialLayer::~TutorialLayer() = default;

bool TutorialLayer::init() {
    const eng::Size design = eng::Director::instance().getDesignResolutionSize();
    if (!initWithColor(eng::Color4B{0, 0, 0, 0}, design.width, design.height)) return false;
    // Transparent itself: the animations keep their own opacity.
    setCascadeOpacityEnabled(false);
    setCascadeColorEnabled(false);
    setName("tutorialLayer");

    mTutorialStep = TutorialStep::create();
    mTutorialStep->setUILayer(this);

    auto* listener = eng::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](eng::Touch* t, eng::Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](eng::Touch* t, eng::Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](eng::Touch* t, eng::Event* e) { onTouchEnded(t, e); };
    listener->onTouchCancelled = [this](eng::Touch* t, eng::Event* e) { onTouchCancelled(t, e); };
    eng::Director::instance().getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);

    Analytics::instance()->logEvent(Analytics::Category::Tutorial, Analytics::Action::TutorialStart, "", 0);
    return true;
}

GameWorld* TutorialLayer::getGameWorld() const {
    return mWorld ? mWorld : GameWorld::instance();
}

void TutorialLayer::reset() {
    mCurrentStep = 0;
    mElapsed = 0.f;
    mDone = false;
    mSlopeStarted = false;
    mWaitTime = 0.f;
    mHintRepeats = 0;
    setCurrentAnimation(nullptr);
    mTutorialStep->setData(TutorialManager::instance()->getTutorialData(0));
    mTutorialStep->reset();
}

bool TutorialLayer::isWaitForPlayer() const {
    return mTutorialStep->isWaitForPlayer();
}

void TutorialLayer::update(float dt) {
    if (mDone) return;
    mElapsed += dt;
    mTutorialStep->update(dt);
    if (TutorialManager::instance()->isLastStep(mCurrentStep)) {
        mDone = true;
        Analytics::instance()->logEvent(Analytics::Category::Tutorial, Analytics::Action::TutorialEnd, "",
                                        static_cast<int>(mElapsed));
        return;
    }
    if (mTutorialStep->isDone()) {
        setNextStep();
        return;
    }
    if (isWaitForPlayer() && !mSlopeStarted) {
        mWaitTime += dt;
        if (mWaitTime >= kHintRepeatTime) repeatHint();
    }
}

void TutorialLayer::setNextStep() {
    const int next = mCurrentStep + 1;
    TutorialData* data = TutorialManager::instance()->getTutorialData(next);
    if (!data) return;
    mCurrentStep = next;
    setCurrentAnimation(nullptr);
    mSlopeStarted = false;
    mWaitTime = 0.f;
    mHintRepeats = 0;
    mTutorialStep->setData(data);
    mTutorialStep->reset();
    gaLogTutorialStep(mCurrentStep);
}

void TutorialLayer::repeatHint() {
    mWaitTime = 0.f;
    ++mHintRepeats;
    if (mCurrentAnimation) {
        if (auto* timeline = dynamic_cast<eng::Timeline*>(mCurrentAnimation->getUserObject())) {
            timeline->play(kAnimationName,
                           mTutorialStep->getData() && mTutorialStep->getData()->getEndCondition() ==
                                                           TutorialData::EndCondition::EndDropLine);
        }
    }
    TutorialData* data = mTutorialStep->getData();
    if (!data || data->getEndCondition() != TutorialData::EndCondition::EndTapAnywhere) return;
    if (getChildByName(kTapHintName)) return;
    // A tap step the player has not understood: the tapping hand under its message.
    eng::Node* hand = ViewHelper::createAnimationNode(kTapHintCsb, kTapHintAnimation, true, false, {});
    if (!hand) return;
    hand->setName(kTapHintName);
    const eng::Vec2 at = mCurrentAnimation
                             ? mCurrentAnimation->getPosition()
                             : eng::Vec2(getContentSize().width * 0.5f, getContentSize().height * 0.5f);
    hand->setPosition(at.x, at.y - kTapHintOffsetY);
    addChild(hand, 1);
    mTutorialStep->addExtraDisplayNode(hand);
}

void TutorialLayer::setCurrentAnimation(eng::Node* node) {
    if (mCurrentAnimation == node) return;
    if (mCurrentAnimation) mCurrentAnimation->removeFromParent();
    mCurrentAnimation = node;
}

eng::Node* TutorialLayer::placeAnimation(eng::Node* node, const eng::Vec2& position, float scale) {
    if (!node) return nullptr;
    node->setScale(scale);
    // A message placed at the dog near an edge is moved in so that it stays readable.
    eng::Vec2 at = position;
    if (!node->getChildren().empty()) {
        float minX = 0.f;
        float maxX = 0.f;
        bool first = true;
        for (eng::Node* child : node->getChildren()) {
            // At its full size: the pop-up animation starts the parts small.
            const float w = child->getContentSize().width;
            const float x0 = child->getPositionX() - w * child->getAnchorPoint().x;
            minX = first ? x0 : std::min(minX, x0);
            maxX = first ? x0 + w : std::max(maxX, x0 + w);
            first = false;
        }
        const float width = getContentSize().width;
        const float left = kEdgeMargin - minX * scale;
        const float right = width - kEdgeMargin - maxX * scale;
        if (left <= right) at.x = std::clamp(at.x, left, right);
    }
    node->setPosition(at);
    setCurrentAnimation(nullptr);
    addChild(node);
    setCurrentAnimation(node);
    return node;
}

eng::Node* TutorialLayer::addLoopAnimation(const std::string& csb, const eng::Vec2& position, float scale) {
    return placeAnimation(ViewHelper::createAnimationNode(csb, kAnimationName, true, false, {}), position,
                          scale);
}

eng::Node* TutorialLayer::addOneTimeAnimation(const std::string& csb, const eng::Vec2& position, float scale,
                                              bool removeAtEnd, std::function<void()> callback) {
    eng::Node* node =
        ViewHelper::createAnimationNode(csb, kAnimationName, false, removeAtEnd, [this, callback]() {
            // It removed itself: forget it first.
            mCurrentAnimation = nullptr;
            if (callback) callback();
        });
    return placeAnimation(node, position, scale);
}

void TutorialLayer::gaLogTutorialStep(int step) {
    static const Analytics::Action kActions[] = {
        Analytics::Action::TutorialStep1, Analytics::Action::TutorialStep2, Analytics::Action::TutorialStep3,
        Analytics::Action::TutorialStep4, Analytics::Action::TutorialStep5};
    if (step < 1 || step > 5) return;
    Analytics::instance()->logEvent(Analytics::Category::Tutorial, kActions[step - 1], std::to_string(step),
                                    static_cast<int>(mElapsed));
}

bool TutorialLayer::onTouchBegan(eng::Touch* touch, eng::Event* event) {
    ENG_LOGD("onTouchBegan: receive touch:%d", mCurrentStep);
    mWaitTime = 0.f;
    TutorialData* data = mTutorialStep->getData();
    if (data && data->getEndCondition() == TutorialData::EndCondition::EndDropLine &&
        mTutorialStep->getState() == TutorialStep::State::StepStarted) {
        mSlopeStarted = mTutorialStep->canSlopeLineStart(touch->getLocation(), &mSlopeReversed);
    }
    return true;
}

void TutorialLayer::onTouchMoved(eng::Touch* touch, eng::Event* event) {
    GameWorld* world = getGameWorld();
    if (!mSlopeStarted || !world) return;
    world->getGameTouchLayer()->showDrawingSlopeLine(mTutorialStep->getSlopeLineMidPoint(mSlopeReversed),
                                                     touch->getLocation());
}

void TutorialLayer::onTouchEnded(eng::Touch* touch, eng::Event* event) {
    mWaitTime = 0.f;
    const bool reversed = mSlopeStarted && mSlopeReversed;
    mSlopeStarted = false;
    if (mDone) return;
    mTutorialStep->handleInput(touch->getLocation(), reversed);
}

void TutorialLayer::onTouchCancelled(eng::Touch* touch, eng::Event* event) {
    mSlopeStarted = false;
    if (GameWorld* world = getGameWorld()) world->getGameTouchLayer()->hideTouchIndicator();
}
