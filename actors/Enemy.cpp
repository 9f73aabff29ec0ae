// Enemy: states, activation with alerts, per-frame update, knock-back.
#include "actors/Enemy.h"

#include <cstdio>

#include "app/GameSound.h"
#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/scenefile/SceneLoader.h"
#include "engine/scenefile/Timeline.h"
#include "util/RandomHelper.h"
#include "world/EffectLayer.h"
#include "world/GameWorld.h"

using eng::Vec2;

namespace {

// getDefaultXDir's alternation for enemies without horizontal speed, shared by every enemy.
bool sNextXDirRight = true;

}  // namespace

Enemy::~Enemy() = default;

Enemy* Enemy::create() {
    return eng::createNode<Enemy>();
}

bool Enemy::init() {
    if (!MovableModel::init()) return false;
    setScale(getDefaultScale());
    startAsNew();
    return true;
}

void Enemy::startAsNew() {
    mSpeedX = 0.f;
    mSpeedY = 0.f;
    mDefaultDir = Dir::Down;
    mDir = Dir::Down;
    mNextDir = Dir::None;
    mHoriLine = nullptr;
    mState = State::None;
    mWasVisible = false;
    mModelReady = false;
    mAlertShown = false;
    mSoundPlayed = false;
    mMoving = false;
    setVisible(false);
}

bool Enemy::restoreAsLoaded() {
    if (getParent() || isRunning()) return false;
    // An effect status (slow, time stop) carries an icon a look restore does not undo; an alert
    // cut short by the enemy's end is taken off (kept for the next show).
    removeStatusIcon();
    if (mAlertNode && mAlertNode->getParent() == this) removeChild(mAlertNode.get());
    if (!MovableModel::restoreAsLoaded()) return false;
    // What init() set, and what the enemy's life changed since.
    startAsNew();
    mVertLine = 0;
    mSlowFactor = kDefaultSlowFactor;
    mEffectStatus = EffectStatus::None;
    mGameMap = nullptr;
    mObjectID = 0;
    return true;
}

void Enemy::setBehaviour(EnemyBehaviour* behaviour) {
    mBehaviour = behaviour;
}

std::string Enemy::modelNameForResource(int res) {
    if (res > kMaxResID) res = kMaxResID;
    char name[32];
    std::snprintf(name, sizeof name, "monster%02d.csb", res);
    return name;
}

void Enemy::setResource(int res) {
    if (res > kMaxResID) res = kMaxResID;
    mResID = res;
    setup(modelNameForResource(res), Action::Idle);
}

void Enemy::setupAttribute() {
    if (mBehaviour) {
        mSpeedX = mBehaviour->getSpeedX();
        mSpeedY = mBehaviour->getSpeedY();
    }
    const Dir vertical = mSpeedY > 0.f ? Dir::Up : Dir::Down;
    mDefaultDir = vertical;
    mDir = mHoriLine ? getDefaultXDir() : vertical;
    mNextDir = Dir::None;
}

void Enemy::updateSetDefaultDir() {
    if (mSpeedX != 0.f) return;
    const eng::Director& director = eng::Director::instance();
    const float centreX = director.getVisibleOrigin().x + director.getVisibleSize().width * 0.5f;
    setFace(getPositionX() <= centreX);
}

Dir Enemy::getDefaultXDir() const {
    if (mSpeedX > 0.f) return Dir::Right;
    if (mSpeedX < 0.f) return Dir::Left;
    const Dir dir = sNextXDirRight ? Dir::Right : Dir::Left;
    sNextXDirRight = !sNextXDirRight;
    return dir;
}

void Enemy::resetDefaultXDirToggle() {
    sNextXDirRight = true;
}

AlertType Enemy::getAlertType() const {
    return mBehaviour ? mBehaviour->getAlertType() : AlertType::NoAlert;
}

int Enemy::getDataType() const {
    EnemyData* data = mBehaviour ? mBehaviour->getData() : nullptr;
    return data ? data->getType() : 0;
}

Vec2 Enemy::getFinalSpeed() const {
    switch (mEffectStatus) {
        case EffectStatus::Slow:
            return {mSpeedX * mSlowFactor, mSpeedY * mSlowFactor};
        case EffectStatus::TimeStop:
            return {0.f, 0.f};
        default:
            return {mSpeedX, mSpeedY};
    }
}

std::string Enemy::toString() const {
    char text[96];
    std::snprintf(text, sizeof text, " objID=%d resID=%d state=%d", mObjectID, mResID,
                  static_cast<int>(mState));
    std::string result = MovableModel::toString() + text;
    result += mBehaviour ? " behaviour=[" + mBehaviour->toString() + "]" : std::string(" behaviour=null");
    return result;
}

void Enemy::update(float dt) {
    if (!mModelReady) {
        if (mBehaviour) {
            mBehaviour->onCreate();
        } else {
            changeToActive();
        }
        mModelReady = true;
    }
    if (mState == State::InActive) return;

    // The node's own update only: MovableModel::update would move along the lines, which is the
    // behaviour's decision here.
    GameModel::update(dt);
    const bool visible = GameWorld::instance()->isModelVisible(this);
    if (visible && !mWasVisible && mBehaviour) mBehaviour->onVisible();
    mWasVisible = visible;

    if (mState == State::BeHit) {
        moveFree(dt);
        // Once it has flown out of the play area it is let go like any other, so knocked-away
        // enemies do not pile up in the model layer over a long run.
        if (EnemyBehaviour::isOutOfPlayArea(getPosition())) changeToInActive();
        return;
    }
    if (mState == State::None || mState == State::Idle) {
        // Whatever it waits for (a condition never met, an alert), an enemy the camera has left
        // behind will not be seen again: it is let go rather than pile up in the model layer.
        if (EnemyBehaviour::isLeftBehind(getPosition())) {
            changeToInActive();
            return;
        }
        if (mBehaviour && mBehaviour->shouldActive()) changeToActive();
        if (mState == State::None) return;
    }
    if (mBehaviour) mBehaviour->onUpdate(dt);

    if (mState == State::Active) {
        if (mEffectStatus != EffectStatus::TimeStop) {
            const Vec2 acceler = mBehaviour ? mBehaviour->getAcceler() : Vec2{};
            mSpeedX += dt * acceler.x;
            mSpeedY += dt * acceler.y;
        }
        // Without a behaviour an enemy stands still; it is still let go once far out of the play
        // area, so unknown monsters do not pile up over a long run.
        const bool gone =
            mBehaviour ? mBehaviour->shouldInActive() : EnemyBehaviour::isOutOfPlayArea(getPosition());
        if (gone) changeToInActive();
    }
}

void Enemy::changeState(State state) {
    if (state == mState) return;
    switch (state) {
        case State::Idle:
            changeToIdle();
            break;
        case State::Active:
            changeToActive();
            break;
        case State::InActive:
            changeToInActive();
            break;
        case State::BeHit:
            changeToBeHit();
            break;
        default:
            mState = state;
            break;
    }
}

void Enemy::changeToIdle() {
    mState = State::Idle;
    setVisible(true);
    setAction(Action::Idle);
}

void Enemy::changeToActive() {
    if (mAlertShown) return;  // an alert runs; it starts the enemy when it ends
    switch (getAlertType()) {
        case AlertType::ModelAlert: {
            if (!showModelAlert()) {
                // Without the alert's animation nothing would ever end it: start now.
                ENG_LOGW("Enemy::changeToActive: no %s, starting without the alert", kAlertCsb);
                startActive();
                return;
            }
            mAlertShown = true;
            return;
        }
        case AlertType::ScreenAlert: {
            EffectLayer* effects = GameWorld::instance()->getEffectLayer();
            if (mWasVisible || !effects) {
                startActive();
                return;
            }
            mAlertShown = true;
            const int id = mObjectID;
            // The layer holds the enemy until the sign's end has called back (or the sign is gone).
            effects->showEnemyAlert(
                getPositionX(), mSpeedY <= 0.f, id,
                [this, id] {
                    if (EffectLayer* layer = GameWorld::instance()->getEffectLayer())
                        layer->eraseCautionById(id);
                    onAlertEnded();
                },
                this);
            if (!effects->getCautionMap().count(id)) {
                // The caution sign could not be made (no picture): nothing would end the wait.
                ENG_LOGW("Enemy::changeToActive: no caution sign, starting without the alert");
                mAlertShown = false;
                startActive();
            }
            return;
        }
        default:
            startActive();
            return;
    }
}

bool Enemy::buildModelAlert() {
    if (mAlertNode) return true;
    eng::RefPtr<eng::Node> node = eng::SceneLoader::createNode(kAlertCsb);
    if (!node) {
        ENG_LOGE("Enemy: cannot create the node: %s", kAlertCsb);
        return false;
    }
    eng::RefPtr<eng::Timeline> timeline = eng::SceneLoader::createTimeline(kAlertCsb);
    if (!timeline) {
        ENG_LOGE("Enemy: cannot create the timeline: %s", kAlertCsb);
        return false;
    }
    // The animation belongs to the enemy and goes with it, so the plain pointer is safe (holding a
    // reference here would make a cycle through the enemy's own timeline). Set once: the kept
    // timeline calls it at the end of every show.
    timeline->setAnimationEndCallFunc(kAlertAnimation, [this] { onModelAlertEnded(); });
    mAlertNode = std::move(node);
    mAlertTimeline = std::move(timeline);
    return true;
}

bool Enemy::showModelAlert() {
    if (!buildModelAlert()) return false;
    // On the model at its centre, a little higher, as any attached animation.
    mAlertNode->setScale(kAlertScale);
    mAlertNode->setPosition(getCenterPoint() + Vec2{0.f, 10.f});
    mAlertNode->setVisible(true);
    if (mAlertNode->getParent() != this) {
        mAlertNode->removeFromParent();
        addChild(mAlertNode.get());
    }
    mAlertNode->stopAllActions();
    mAlertNode->runAction(mAlertTimeline.get());
    mAlertTimeline->play(kAlertAnimation, false);
    return true;
}

void Enemy::onModelAlertEnded() {
    onAlertEnded();
    // Off the enemy until the next show (the end of its own animation stops it there).
    if (mAlertNode) mAlertNode->removeFromParent();
}

void Enemy::onAlertEnded() {
    mAlertShown = false;
    // A knock-back or the end of the enemy during the alert wins over the late start.
    if (mState == State::None || mState == State::Idle) startActive();
}

void Enemy::startActive() {
    mState = State::Active;
    setVisible(true);
    GameSound::playEnemyActiveSound(mResID);
    updateActionByDir();
    if (mBehaviour) mBehaviour->onActive();
}

void Enemy::changeToInActive() {
    mState = State::InActive;
    setVisible(false);
    if (mBehaviour) mBehaviour->onInActive();
}

void Enemy::changeToBeHit() {
    mState = State::BeHit;
    setAction(Action::Idle);
    setOpacity(static_cast<uint8_t>(kBeHitOpacity));
    GameSound::playSound(GameSound::Sound::Burning);
    GameSound::playSound(GameSound::Sound::Explosion);
    auto* spin = eng::RepeatForever::create(eng::RotateBy::create(1.f, kBeHitSpinPerSecond));
    spin->setTag(kBeHitSpinTag);
    runAction(spin);
}

void Enemy::beHit(const Vec2& velocity, bool scatter) {
    using kelvane::RandomHelper;
    mSpeedX = velocity.x + (scatter ? static_cast<float>(RandomHelper::randomBetween(-20, 20)) : 0.f);
    mSpeedY = velocity.y + (scatter ? static_cast<float>(RandomHelper::randomBetween(0, 20)) : 0.f);
    changeState(State::BeHit);
    GameWorld::instance()->addKill();
}
