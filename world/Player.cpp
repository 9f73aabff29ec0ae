// The dog: energy, stars, the item effect slot, hits, dying and reviving.
#include "world/Player.h"

#include <algorithm>
#include <cstdio>

#include "actors/Enemy.h"
#include "actors/ItemEffect.h"
#include "app/GameRes.h"
#include "app/GameSound.h"
#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "progression/GameManager.h"
#include "progression/MasteryManager.h"
#include "progression/SuitManager.h"
#include "services/Analytics.h"
#include "world/EffectLayer.h"
#include "world/GameWorld.h"
#include "world/MapTypes.h"

using eng::Vec2;

namespace {
constexpr float kDyingSpinTime = 0.7f;
constexpr float kDyingRise = 70.f;
constexpr float kDyingSideways = 30.f;
// Each blink is one fade down and one fade up, so reviving lasts 8 x 2 x 0.25 = 4 seconds.
constexpr unsigned kReviveBlinks = 8;
constexpr float kReviveBlinkHalf = 0.25f;
}  // namespace

Player::Player() = default;
Player::~Player() = default;

Player* Player::create() {
    return eng::createNode<Player>();
}

bool Player::init() {
    if (!MovableModel::init()) return false;
    setScale(0.4f);
    mSpeedX = kDefaultSpeed;
    mSpeedY = kDefaultSpeed;
    // Set before reset(), which copies mDefaultDir into mDir.
    mDefaultDir = Dir::Up;
    mDir = Dir::Up;
    mNextDir = Dir::None;
    mHoriLine = nullptr;
    reset();
    // Must follow reset(): a new dog's total energy is 0 until the mastery attributes have been
    // applied there, and the refill copies that total.
    resetPlayerEnergy();
    ENG_LOGD("DEBUG: initial dir=%d", static_cast<int>(mDir));
    return true;
}

// Leaves mPlayerEnergy alone, so a caller that wants a full bar also calls resetPlayerEnergy(), as
// init() does. It reaches the GameWorld and GameManager singletons, so both must be usable by the
// time a dog is created.
void Player::reset() {
    mCollectCoin = 0;
    mNumberOfCapsuleUsed = 0;
    mReviving = false;
    mDir = mDefaultDir;
    mNextDir = Dir::None;
    mHoriLine = nullptr;
    mSpeedX = kDefaultSpeed;
    mSpeedY = kDefaultSpeed;
    removeEffectStatus();
    resetItemEffect();
    GameManager::instance()->getMasteryManager()->setPlayerMasteryAttribute(this);
    setup(GameRes::getSelectedCharacterCsb(), Action::Idle);
    // Works from the direction, so mDir has to be back at its default by now.
    updateActionByDir();
}

void Player::update(float dt) {
    if (mItemEffect) {
        // The effect may detach itself (and be released) during its update.
        eng::RefPtr<ItemEffect> effect(mItemEffect);
        effect->update(dt);
    }
    // Runs after the effect's update, so a speed or status the effect changes in this step already
    // counts for this step's movement.
    move(dt);
}

// --- energy

void Player::resetPlayerEnergy() {
    mPlayerEnergy = getTotalEnergy();
}

// Spending exactly what is left still counts as enough: with 5 left, a cost of 5 leaves 0 and
// returns false, while a cost of 6 also leaves 0 but returns true.
bool Player::deductPlayerEnergy(float x) {
    mPlayerEnergy -= x;
    if (mPlayerEnergy < 0.f) {
        mPlayerEnergy = 0.f;
        return true;
    }
    return false;
}

// The number shown is cut to a whole one while the full cost is paid: a rate of 12.7 shows 12 and
// deducts 12.7. The result of the deduction is ignored, so a line dearer than the energy left just
// empties the bar.
void Player::consumeEnergyByLine() {
    const float cost = getConsumeRate();
    if (EffectLayer* effects = GameWorld::instance()->getEffectLayer()) {
        effects->showDeduceEnergyEffect(static_cast<int>(cost));
    }
    deductPlayerEnergy(cost);
}

// With a total of 100, 95 + 10 gives 100. Energy already above the total, which setPlayerEnergy()
// allows, is left as it is and not cut down.
void Player::addPlayerEnergy(float x) {
    const float total = getTotalEnergy();
    if (mPlayerEnergy < total) mPlayerEnergy = std::min(mPlayerEnergy + x, total);
}

// The step that fills the bar still returns true, so StateLogicRunning sends the full value to the
// screen once before the updates stop.
bool Player::regenerateEnergy(float dt) {
    if (mPlayerEnergy >= getTotalEnergy()) return false;
    addPlayerEnergy(dt * getRegenerateRate());
    return true;
}

// --- stars, distance, speed

void Player::addCoin(int count) {
    if (count == 0) return;
    mCollectCoin += count;
}

// Follows the current position (y = 1250 gives 12.5), so it also grows while the dying animation
// lifts the dog; the game-over state freezes the run's distance before starting that animation.
float Player::getTravelDistance() const {
    return getPositionY() / 100.f;
}

void Player::increaseSpeed(float n) {
    mSpeedX += n;
    mSpeedY += n;
}

// --- item effect slot

void Player::resetItemEffect() {
    if (mItemEffect) {
        // The slot is cleared first, so that nothing the detaching effect does finds it attached.
        eng::RefPtr<ItemEffect> effect(mItemEffect);
        mItemEffect = nullptr;
        effect->detach();
        removeChild(effect.get(), true);
    }
    GameWorld::instance()->disableCapsuleButton();
}

// A null effect simply empties the slot. The order matters: the effect gets its player, becomes a
// child (which keeps it alive, as mItemEffect is a plain pointer) and fills the slot before
// attach() runs, so attach() can already use all three. The button call comes last because
// resetItemEffect() has just disabled the button.
void Player::attachItemEffect(ItemEffect* effect) {
    resetItemEffect();
    if (!effect) return;
    effect->setPlayer(this);
    effect->setPosition(eng::Vec2::ZERO);
    addChild(effect, kItemEffectZOrder);
    mItemEffect = effect;
    effect->attach();
    // The world shows the button only for effects that wait for it.
    GameWorld::instance()->enableCapsuleButton(static_cast<int>(effect->getType()));
}

// An effect that has since been replaced is ignored, so its late call cannot throw out its
// successor.
void Player::detachItemEffect(ItemEffect* effect) {
    if (effect && effect == mItemEffect) resetItemEffect();
}

void Player::setupDefaultItemEffect() {
    // Without a passive effect, whatever is in the slot stays attached.
    if (ItemEffect* effect = GameManager::instance()->getSuitManager()->getPassiveItemEffect()) {
        attachItemEffect(effect);
    }
}

void Player::activateCapsule() {
    if (!mItemEffect) {
        ENG_LOGI("activateCapsule: no effect yet");
        return;
    }
    ++mNumberOfCapsuleUsed;
    // Holds the effect through activate(), which may empty the slot and drop the child's
    // reference.
    eng::RefPtr<ItemEffect> effect(mItemEffect);
    effect->activate();
    GameSound::vibrate(GameSound::Vibration::Capsule);
    // Only the first capsule since reset() is logged, with the distance at that moment.
    if (mNumberOfCapsuleUsed == 1) {
        Analytics::instance()->logEvent(Analytics::Category::InGame, Analytics::Action::UseCapsule, "",
                                        GameWorld::instance()->getPlayerDistance());
    }
}

// --- enemies, dying, reviving

bool Player::hitBy(MovableModel* model) {
    switch (mEffectStatus) {
        case EffectStatus::Invulnerable:
            // An invulnerable dog knocks an enemy away with twice its climbing speed and is
            // never hurt.
            if (auto* enemy = dynamic_cast<Enemy*>(model)) enemy->beHit(Vec2{0.f, 2.f * mSpeedY}, true);
            return false;
        case EffectStatus::Shield:
            // The shield breaks (or is still protecting); the dog is not hurt.
            if (mItemEffect) {
                // Held locally because breaking the shield can detach the effect while its own
                // onEvent() is still running.
                eng::RefPtr<ItemEffect> effect(mItemEffect);
                effect->onEvent(ItemEffect::Event::Hit);
            }
            return false;
        default:
            break;
    }
    GameSound::playSound(GameSound::Sound::Hit);
    GameSound::vibrate(GameSound::Vibration::Hit);
    ENG_LOGD("DEBUG: hitted model=%s debug=%s", model ? model->toString().c_str() : "(null)",
             GameWorld::instance()->getDebugInfo().c_str());
    return true;
}

void Player::showDyingAnimation() {
    // Saved before any action moves the dog, because stopDyingAnimation() puts it back here.
    mDeathPosition = getPosition();
    auto* spin = eng::RotateBy::create(kDyingSpinTime, 360.f);
    spin->setTag(kDyingSpinTag);
    runAction(spin);

    const eng::Director& director = eng::Director::instance();
    const float centreX = director.getVisibleOrigin().x + director.getVisibleSize().width * 0.5f;
    // With a visible area 320 wide starting at 0, the centre is 160: a dog at x = 200 drifts to
    // 170, one at 100 to 130. A dog exactly on the centre goes right.
    const float sideways = getPositionX() > centreX ? -kDyingSideways : kDyingSideways;
    const Vec2 target = mDeathPosition + Vec2{sideways, kDyingRise};
    auto* rise = eng::EaseOut::create(eng::MoveTo::create(kDyingRiseTime, target), 2.f);
    rise->setTag(kDyingRiseTag);
    runAction(rise);

    setAction(Action::Die);
}

// Needs an earlier showDyingAnimation(), which sets mDeathPosition. Both actions are stopped
// before rotation and position are restored, since one still running would move the dog again on
// the next frame. If they have already finished, stopping them does nothing and the restore still
// applies.
void Player::stopDyingAnimation() {
    setAction(Action::Climb);
    stopActionByTag(kDyingSpinTag);
    stopActionByTag(kDyingRiseTag);
    setRotation(0.f);
    setPosition(mDeathPosition);
}

void Player::setReviving() {
    mReviving = true;
    auto* blink = eng::Sequence::create(eng::FadeTo::create(kReviveBlinkHalf, 50),
                                        eng::FadeTo::create(kReviveBlinkHalf, 150));
    // The flag is set at once but cleared only by this final callback or by reset(). The callback
    // also restores full opacity, because the last fade ends at 150.
    runAction(eng::Sequence::create(eng::Repeat::create(blink, kReviveBlinks), eng::CallFunc::create([this] {
                                        setOpacity(255);
                                        mReviving = false;
                                    })));
}

std::string Player::infoAttribute() const {
    char text[256];
    // Longer text is cut to 255 characters by snprintf, which still ends it properly.
    std::snprintf(text, sizeof text,
                  "TotalEnergy=%.2f ConsumeRate=%.2f DoubleStarRate=%.2f "
                  "RegenerateRate=%.2f Status=%d Effect=%s",
                  getTotalEnergy(), getConsumeRate(), getDoubleStarRate(), getRegenerateRate(),
                  static_cast<int>(mEffectStatus), mItemEffect ? mItemEffect->toString().c_str() : "none");
    return text;
}
