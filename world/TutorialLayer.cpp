// The tutorial overlay: advancing through the steps, the step animations, the player's touches and
// the hint shown again to a player who waits.
#include "world/TutorialLayer.h"

#include <algorithm>
#include <cmath>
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
#include "world/Player.h"

namespace {
// The tapping hand's finger tip touches its message this far inside the message's lower edge.
constexpr float kTapHintInset = 18.f;
// Where the hand of tapAnime.csb reaches from the hint's position (its 80 x 84 picture hangs down
// and to the right of the finger tip).
constexpr float kTapHandLeft = 12.f;
constexpr float kTapHandRight = 72.f;
constexpr float kTapHandDrop = 92.f;
// Nothing of the tutorial's hints goes lower than this above the screen's bottom edge: the HUD's
// energy bar is there.
constexpr float kHintBottomClearance = 60.f;
// The room kept between a message and the dog it is placed at.
constexpr float kDogClearance = 8.f;
// A dog-sized square around the dog's position, at least (its model may draw beyond its box).
constexpr float kDogHalfSize = 22.f;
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
    // A tap step the player has not understood: the tapping hand at its message.
    eng::Node* hand = ViewHelper::createAnimationNode(kTapHintCsb, kTapHintAnimation, true, false, {});
    if (!hand) return;
    hand->setName(kTapHintName);
    placeTapHint(hand);
    addChild(hand, 1);
    mTutorialStep->addExtraDisplayNode(hand);
}

void TutorialLayer::placeTapHint(eng::Node* hand) {
    const eng::Size size = getContentSize();
    const eng::Rect message = mCurrentAnimation ? messageBox(mCurrentAnimation)
                                                : eng::Rect(size.width * 0.5f, size.height * 0.5f, 0.f, 0.f);
    // The finger taps the message's lower edge and the hand hangs below it: towards the message's
    // right end, or its left end where the dog is under the right one, never over the dog.
    const float lowest = std::max(message.getMinX(), kEdgeMargin) + kTapHandLeft;
    const float highest = std::min(message.getMaxX(), size.width - kEdgeMargin) - kTapHandRight;
    float left = 0.f, right = 0.f;
    const bool dogShown = dogBox(left, right);
    float x = std::max(lowest, highest);
    if (dogShown && x - kTapHandLeft < right + kDogClearance && x + kTapHandRight > left - kDogClearance) {
        const float beside = left - kDogClearance - kTapHandRight;  // left of the dog
        const float past = right + kDogClearance + kTapHandLeft;    // right of the dog
        if (past <= highest)
            x = std::max(past, lowest);
        else if (beside >= lowest)
            x = std::min(beside, highest);
    }
    // Whole above the energy bar.
    const float y = std::max(message.getMinY() + kTapHintInset, kHintBottomClearance + kTapHandDrop);
    hand->setPosition(x, y);
}

bool TutorialLayer::dogBox(float& left, float& right, float* bottom, float* top) const {
    GameWorld* world = getGameWorld();
    Player* dog = world ? world->getPlayer() : nullptr;
    if (!dog || !dog->getParent()) return false;
    // The dog in this layer's space: its picture's box, and a dog-sized square at least.
    const eng::Rect picture = dog->getBoundingBox();
    const eng::Vec2 low = convertToNodeSpace(dog->getParent()->convertToWorldSpace(picture.origin));
    const eng::Vec2 high = convertToNodeSpace(
        dog->getParent()->convertToWorldSpace(eng::Vec2(picture.getMaxX(), picture.getMaxY())));
    const eng::Vec2 at = convertToNodeSpace(dog->getParent()->convertToWorldSpace(dog->getPosition()));
    left = std::min({low.x, high.x, at.x - kDogHalfSize});
    right = std::max({low.x, high.x, at.x + kDogHalfSize});
    if (bottom) *bottom = std::min({low.y, high.y, at.y - kDogHalfSize});
    if (top) *top = std::max({low.y, high.y, at.y + kDogHalfSize});
    return true;
}

eng::Rect TutorialLayer::messageBox(const eng::Node* node) const {
    // At its full size: the pop-up animation starts the parts small.
    eng::Rect box(node->getPositionX(), node->getPositionY(), 0.f, 0.f);
    bool first = true;
    const float scale = node->getScale();
    for (const eng::Node* child : node->getChildren()) {
        const eng::Size s = child->getContentSize();
        const eng::Rect r(
            node->getPositionX() + (child->getPositionX() - s.width * child->getAnchorPoint().x) * scale,
            node->getPositionY() + (child->getPositionY() - s.height * child->getAnchorPoint().y) * scale,
            s.width * scale, s.height * scale);
        box = first ? r : box.unionWithRect(r);
        first = false;
    }
    return box;
}

void TutorialLayer::keepClearOfDog(eng::Node* node) {
    float dogLeft = 0.f, dogRight = 0.f, dogBottom = 0.f, dogTop = 0.f;
    if (!node || !dogBox(dogLeft, dogRight, &dogBottom, &dogTop)) return;
    const eng::Rect box = messageBox(node);
    if (box.getMaxX() < dogLeft || box.getMinX() > dogRight || box.getMaxY() < dogBottom - kDogClearance ||
        box.getMinY() > dogTop + kDogClearance)
        return;
    // Above the dog, where it climbs to; below it when the top edge is too near.
    float shift = dogTop + kDogClearance - box.getMinY();
    if (box.getMaxY() + shift > getContentSize().height - kEdgeMargin)
        shift = dogBottom - kDogClearance - box.getMaxY();
    node->setPositionY(node->getPositionY() + shift);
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
    // A message: readable, and never over the dog (a message placed at the dog goes above it).
    keepClearOfDog(placeAnimation(node, position, scale));
    return node;
}

void TutorialLayer::gaLogTutorialStep(int step) {
    static const Analytics::Action kActions[] = {
        Analytics::Action::TutorialStep1, Analytics::Action::TutorialStep2, Analytics::Action::TutorialStep3,
        Analytics::Action::TutorialStep4, Analytics::Action::TutorialStep5};
    if (step < 1 || step > 5) return;
    Analytics::instance()->logEvent(Analytics::Category::Tutorial, kActions[step - 1], std::to_string(step),
                                    static_cast<int>(mElapsed));
}

void TutorialLayer::recordTouch(RunInputType type, eng::Touch* touch) {
    const eng::Vec2 at = touch->getLocation();
    if (GameWorld* world = getGameWorld()) world->recordInput(type, at.x, at.y, touch->getId());
}

bool TutorialLayer::onTouchBegan(eng::Touch* touch, eng::Event* event) {
    ENG_LOGD("onTouchBegan: receive touch:%d", mCurrentStep);
    recordTouch(RunInputType::TutorialTouchBegan, touch);
    mWaitTime = 0.f;
    TutorialData* data = mTutorialStep->getData();
    if (data && data->getEndCondition() == TutorialData::EndCondition::EndDropLine &&
        mTutorialStep->getState() == TutorialStep::State::StepStarted) {
        mSlopeStarted = mTutorialStep->canSlopeLineStart(touch->getLocation(), &mSlopeReversed);
    }
    return true;
}

void TutorialLayer::onTouchMoved(eng::Touch* touch, eng::Event* event) {
    recordTouch(RunInputType::TutorialTouchMoved, touch);
    GameWorld* world = getGameWorld();
    if (!mSlopeStarted || !world) return;
    world->getGameTouchLayer()->showDrawingSlopeLine(mTutorialStep->getSlopeLineMidPoint(mSlopeReversed),
                                                     touch->getLocation());
}

void TutorialLayer::onTouchEnded(eng::Touch* touch, eng::Event* event) {
    recordTouch(RunInputType::TutorialTouchEnded, touch);
    mWaitTime = 0.f;
    const bool reversed = mSlopeStarted && mSlopeReversed;
    mSlopeStarted = false;
    if (mDone) return;
    mTutorialStep->handleInput(touch->getLocation(), reversed);
}

void TutorialLayer::onTouchCancelled(eng::Touch* touch, eng::Event* event) {
    recordTouch(RunInputType::TutorialTouchCancelled, touch);
    mSlopeStarted = false;
    if (GameWorld* world = getGameWorld()) world->getGameTouchLayer()->hideTouchIndicator();
}
