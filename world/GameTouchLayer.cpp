/*
 * Passes raw touches on to the delegate as run input and, depending on mType, turns drags into
 * slope lines or taps into horizontal ones. A slope drag goes through handleSlopeStart,
 * handleSlopeMove and handleSlopeEnd, which share mSlopeLineStartPoint and mIsDrawingSlope; a move
 * or an end without an accepted start does nothing. The delegate answers for energy and geometry
 * and places the line, while this layer keeps the preview: two indicator sprites and a draw node.
 * init must have succeeded first, since the indicators and the draw node are used without null
 * checks.
 */
#include "world/GameTouchLayer.h"

#include "app/GameSound.h"
#include "engine/actions/Actions.h"
#include "engine/core/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/nodes/DrawNode.h"
#include "engine/nodes/Sprite.h"

namespace {

const eng::Color4F kTargetColor(0.f, 1.f, 0.811f, 1.f);
const eng::Color4F kNoTargetColor(0.941f, 0.196f, 0.196f, 1.f);
constexpr float kPendingLineRadius = 1.5f;
constexpr float kIndicatorScale = 0.4f;

eng::Sprite* makeIndicator() {
    eng::Sprite* sprite = eng::Sprite::create(GameTouchLayer::kIndicatorPng);
    if (!sprite) sprite = eng::Sprite::create();  // logged by the sprite; the layer still works
    sprite->setScale(kIndicatorScale);
    sprite->setOpacity(0);
    return sprite;
}

// Stops a running fade first; left alone, it would go on lowering the opacity set here.
void showAt(eng::Sprite* sprite, const eng::Vec2& position) {
    sprite->stopAllActions();
    sprite->setPosition(position);
    sprite->setOpacity(255);
}

void hide(eng::Sprite* sprite) {
    sprite->stopAllActions();
    sprite->setOpacity(0);
}

}  // namespace

GameTouchLayer* GameTouchLayer::create() {
    return eng::createNode<GameTouchLayer>();
}

bool GameTouchLayer::init() {
    if (!XTLayer::init()) return false;
    // Taps are reported at once and there are no long taps.
    mDoubleTapInterval = 0.f;
    mLongTapTime = 0.f;
    mSwipeMaxTime = 500.f;

    mDrawNode = eng::DrawNode::create();
    mDrawNode->setPosition(eng::Vec2::ZERO);
    addChild(mDrawNode);
    mStartIndicator = makeIndicator();
    addChild(mStartIndicator, 0);
    mEndIndicator = makeIndicator();
    addChild(mEndIndicator, 0);
    return true;
}

GameTouchLayer::Delegate* GameTouchLayer::getDelegate() const {
    return mDelegate;
}

bool GameTouchLayer::onTouchBegan(eng::Touch* touch, eng::Event* event) {
    // A disabled layer lets the touch pass to whatever lies below.
    if (!mEnable) return false;
    // Reported before the base class sees the touch, so the raw input comes ahead of whatever the
    // gesture handling does with it.
    if (mDelegate) mDelegate->touchInput(RunInputType::TouchBegan, touch->getLocation(), touch->getId());
    return XTLayer::onTouchBegan(touch, event);
}

void GameTouchLayer::onTouchMoved(eng::Touch* touch, eng::Event* event) {
    // mEnable is not tested here: a touch taken while the layer was enabled still reports its
    // moves and its end after the layer is disabled.
    if (mDelegate) mDelegate->touchInput(RunInputType::TouchMoved, touch->getLocation(), touch->getId());
    XTLayer::onTouchMoved(touch, event);
}

void GameTouchLayer::onTouchEnded(eng::Touch* touch, eng::Event* event) {
    if (mDelegate) mDelegate->touchInput(RunInputType::TouchEnded, touch->getLocation(), touch->getId());
    XTLayer::onTouchEnded(touch, event);
}

void GameTouchLayer::onTouchCancelled(eng::Touch* touch, eng::Event* event) {
    if (mDelegate) mDelegate->touchInput(RunInputType::TouchCancelled, touch->getLocation(), touch->getId());
    XTLayer::onTouchCancelled(touch, event);
}

void GameTouchLayer::xtTouchesBegan(const eng::Vec2& position) {
    if (mType == Type::SlopeLine) handleSlopeStart(position);
}

void GameTouchLayer::xtTouchesMoved(const eng::Vec2& position) {
    if (mType == Type::SlopeLine) handleSlopeMove(position);
}

void GameTouchLayer::xtTouchesEnded(const eng::Vec2& position) {
    if (mType == Type::SlopeLine) handleSlopeEnd(position);
}

void GameTouchLayer::xtTapGesture(const eng::Vec2& position) {
    // mEnable is tested again because the layer may have been disabled since the touch began.
    if (mType != Type::TapLine || !mEnable) return;
    Delegate* delegate = getDelegate();
    if (!delegate) return;
    if (!delegate->canPlayerDrawALine()) {
        GameSound::playSound(GameSound::Sound::LineRefused);
        delegate->showNotEnoughEnergyAlert();
        return;
    }
    delegate->drawAPlayingHoriLine(position);
}

void GameTouchLayer::handleSlopeStart(const eng::Vec2& position) {
    Delegate* delegate = getDelegate();
    if (!delegate) {
        ENG_LOGW("GameTouchLayer::handleSlopeStart: no game world");
        return;
    }
    if (!delegate->canPlayerDrawALine()) {
        GameSound::playSound(GameSound::Sound::LineRefused);
        delegate->showNotEnoughEnergyAlert();
        return;
    }
    // The start snaps sideways to the nearest vertical line and keeps its height: with lines at
    // 25, 115, 205 and 295, a touch at x 100 starts at 115.
    mSlopeLineStartPoint = eng::Vec2(delegate->getClostestLineX(position.x), position.y);
    showAt(mStartIndicator, mSlopeLineStartPoint);
    mTouchStartPoint = position;
    mIsDrawingSlope = true;
}

void GameTouchLayer::handleSlopeMove(const eng::Vec2& position) {
    Delegate* delegate = getDelegate();
    if (!mIsDrawingSlope || !mEnable || !delegate) return;
    // The draw node keeps what was drawn, so without this the previews of earlier moves would pile
    // up.
    mDrawNode->clear();
    const eng::Vec2 target = delegate->getIntersectPoint(mSlopeLineStartPoint, position);
    eng::Color4F color = kNoTargetColor;
    if (target != eng::Vec2::ZERO) {
        color = kTargetColor;
        showAt(mEndIndicator, target);
    } else {
        hide(mEndIndicator);
    }
    // A zero start point stands for none, the value clearTouchIndicator leaves behind.
    if (mSlopeLineStartPoint == eng::Vec2::ZERO) {
        mDrawNode->setVisible(false);
        return;
    }
    mDrawNode->setVisible(true);
    // The preview ends at the finger, not at the target; the colour and the end indicator tell
    // whether it would land.
    mDrawNode->drawSegment(mSlopeLineStartPoint, position, kPendingLineRadius, color);
}

void GameTouchLayer::handleSlopeEnd(const eng::Vec2& position) {
    Delegate* delegate = getDelegate();
    if (!mIsDrawingSlope || !delegate) return;
    // A layer disabled during the drag places no line, but the fades and the reset below still
    // run.
    if (mEnable) {
        const eng::Vec2 target = delegate->getIntersectPoint(mSlopeLineStartPoint, position);
        if (target != eng::Vec2::ZERO) {
            showAt(mEndIndicator, target);
            delegate->drawAPlayingSlopeLine(mSlopeLineStartPoint, target);
        } else {
            GameSound::playSound(GameSound::Sound::LineRefused);
        }
    }
    // Every line drawn fades the two indicators out: two kept actions, restarted each time.
    if (!mStartFade) mStartFade = eng::FadeTo::create(0.3f, 0);
    // The landing point stays lit for 0.2 s before its 0.3 s fade, so it is gone after 0.5 s and
    // the start point after 0.3 s.
    if (!mEndFade)
        mEndFade = eng::Sequence::create(eng::DelayTime::create(0.2f), eng::FadeTo::create(0.3f, 0));
    // The kept fade may still be running from the line before, so it is taken off the sprite
    // before it starts again.
    mStartIndicator->stopAllActions();
    mStartIndicator->runAction(mStartFade.get());
    mEndIndicator->stopAllActions();
    mEndIndicator->runAction(mEndFade.get());
    mDrawNode->clear();
    mIsDrawingSlope = false;
}

void GameTouchLayer::clearTouchIndicator() {
    mSlopeLineStartPoint = eng::Vec2::ZERO;
    hide(mStartIndicator);
    hide(mEndIndicator);
    mDrawNode->clear();
    // A drag under way when the run stops must not draw a line at its end.
    mIsDrawingSlope = false;
}

// Draws pictures alone: the start point and mIsDrawingSlope stay as they are, so this preview
// never becomes a line by itself.
void GameTouchLayer::showDrawingSlopeLine(const eng::Vec2& from, const eng::Vec2& to) {
    showAt(mStartIndicator, from);
    hide(mEndIndicator);
    mDrawNode->clear();
    mDrawNode->setVisible(true);
    mDrawNode->drawSegment(from, to, kPendingLineRadius, kTargetColor);
}

// Unlike clearTouchIndicator, this keeps the start point and lets a drag under way go on.
void GameTouchLayer::hideTouchIndicator() {
    hide(mStartIndicator);
    hide(mEndIndicator);
    mDrawNode->clear();
}
