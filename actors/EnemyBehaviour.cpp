// Enemy behaviours: activation and deactivation rules, and the per-behaviour hooks.
#include "actors/EnemyBehaviour.h"

#include <cstdio>
#include <vector>

#include "actors/Enemy.h"
#include "actors/EnemyFactory.h"
#include "app/GameSound.h"
#include "engine/core/Log.h"
#include "util/StringHelper.h"
#include "world/GameWorld.h"
#include "world/ModelLayer.h"

using kelvane::StringHelper;

// --- EnemyBehaviour ----------------------------------------------------------------------------

void EnemyBehaviour::setData(EnemyData* data) {
    // A null entry is stored too, but it leaves the speed and acceleration from the previous entry
    // in place.
    mData = data;
    if (!data) return;
    setAcceler({data->getAccelerX(), data->getAccelerY()});
    // Enemy::setupAttribute() copies this speed into the enemy, so the entry has to be set before
    // that call for the enemy to start with it.
    setSpeed(data->getSpeedVec());
}

// A number outside the enum, such as 2 cast to the type, ends up as Normal, so the result can be
// compared with getKind() of an existing object.
EnemyBehaviour::BehaviourType EnemyBehaviour::kindOf(BehaviourType type) {
    switch (type) {
        case BehaviourType::FreeMove:
        case BehaviourType::DropStuff:
        case BehaviourType::AutoHide:
            return type;
        default:
            return BehaviourType::Normal;
    }
}

// mKind stays, since it belongs to the object's class. Until setEnemy() and setData() are called
// again, the position reads as (0, 0) and the activation condition counts as met.
void EnemyBehaviour::restoreDefaults() {
    mEnemy = nullptr;
    mSpeed = eng::Vec2::ZERO;
    mAcceler = eng::Vec2::ZERO;
    mData = nullptr;
}

int EnemyBehaviour::getRes() const {
    return mData ? mData->getRes() : 1;
}

AlertType EnemyBehaviour::getAlertType() const {
    return mData ? mData->getAlertType() : AlertType::NoAlert;
}

eng::Vec2 EnemyBehaviour::getPosition() const {
    return mEnemy ? mEnemy->getPosition() : eng::Vec2{};
}

// The two map edges are heights in the world, while the player measures start from this enemy's
// position, so they mean something only once an enemy is set.
float EnemyBehaviour::getInfo(InfoType type) const {
    GameWorld* world = GameWorld::instance();
    switch (type) {
        case InfoType::TopY:
            return world->getTopMapY();
        case InfoType::BottomY:
            return world->getBottomMapY();
        case InfoType::Player:
            return world->getDistanceToPlayer(getPosition());
        case InfoType::PlayerY:
            return world->getYDistanceToPlayer(getPosition());
        case InfoType::PlayerX:
            return world->getXDistanceToPlayer(getPosition());
    }
    return 0.f;
}

// Each comparison is strict. For the two edges the argument shifts the line: with the top at 2000
// and an argument of 100, an enemy at 2099 matches and one at 2100 does not. For the player
// conditions the argument is the distance to come within.
bool EnemyBehaviour::isActiveConditionMatch() const {
    if (!mData) return true;
    const float a = mData->getActiveCondArg1();
    const float y = getPosition().y;
    switch (static_cast<ActiveCondition>(mData->getActiveCond())) {
        case ActiveCondition::TopY:
            return y < getInfo(InfoType::TopY) + a;
        case ActiveCondition::BottomY:
            return y < getInfo(InfoType::BottomY) + a;
        case ActiveCondition::Player:
            return getInfo(InfoType::Player) < a;
        case ActiveCondition::PlayerY:
            return getInfo(InfoType::PlayerY) < a;
        case ActiveCondition::PlayerX:
            return getInfo(InfoType::PlayerX) < a;
        // Always lands here, as does a stored number that matches no condition.
        default:
            return true;
    }
}

// Enemy::update() asks this every frame while the enemy is in None or Idle. It may stay true
// during an alert, because changeToActive() returns early while one runs.
bool EnemyBehaviour::shouldActive() {
    return isActiveConditionMatch();
}

// Asked only in the Active state; waiting enemies are tested with isLeftBehind() instead.
bool EnemyBehaviour::shouldInActive() {
    return isOutOfPlayArea(getPosition());
}

// There is no upper limit here, because an enemy waiting far above the screen may still be reached
// as the camera climbs.
bool EnemyBehaviour::isLeftBehind(const eng::Vec2& position) {
    return position.y < GameWorld::instance()->getCameraY() - kInActiveBelowCamera;
}

bool EnemyBehaviour::isOutOfPlayArea(const eng::Vec2& position) {
    GameWorld* world = GameWorld::instance();
    // With the camera at 1000 and the top at 2000, heights from 800 to 2700 are kept, both ends
    // included.
    return position.y < world->getCameraY() - kInActiveBelowCamera ||
           position.y > world->getTopMapY() + kInActiveAboveTop;
}

EnemyBehaviour::BehaviourType EnemyBehaviour::getBehaviourType(const std::string& text) {
    if (text == "freeMove") return BehaviourType::FreeMove;
    if (text == "dropStuff") return BehaviourType::DropStuff;
    if (text == "autoHide") return BehaviourType::AutoHide;
    return BehaviourType::Normal;
}

// "player:300" gives Player with 300, and "topY" alone gives TopY with 0. Pieces after the second
// are ignored.
void EnemyBehaviour::parseActiveCondition(EnemyData* data, const std::string& text) {
    if (!data) return;
    const std::vector<std::string> pieces = StringHelper::split(text, ':');
    const std::string keyword = pieces.empty() ? std::string() : pieces[0];
    const std::string arg = pieces.size() > 1 ? pieces[1] : std::string("0");
    // An unknown keyword keeps this value, so such an enemy activates at its first check instead
    // of waiting forever.
    ActiveCondition cond = ActiveCondition::Always;
    if (keyword == "topY") {
        cond = ActiveCondition::TopY;
    } else if (keyword == "bottomY") {
        cond = ActiveCondition::BottomY;
    } else if (keyword == "player") {
        cond = ActiveCondition::Player;
    } else if (keyword == "playerY") {
        cond = ActiveCondition::PlayerY;
    } else if (keyword == "playerX") {
        cond = ActiveCondition::PlayerX;
    }
    // Stored as a plain int, which isActiveConditionMatch() casts back; the enum's numbers must
    // agree on both sides.
    data->setActiveCond(static_cast<int>(cond));
    data->setActiveCondArg1(StringHelper::parseFloat(arg));
}

// --- NormalBehaviour ---------------------------------------------------------------------------

NormalBehaviour* NormalBehaviour::create() {
    // The new object is handed to the autorelease pool, so a caller that wants to keep it must
    // retain it, as Enemy does through its RefPtr.
    auto* behaviour = new NormalBehaviour();
    behaviour->autorelease();
    return behaviour;
}

// Enemy::update() calls this once, before its first state check, and again after restoreAsLoaded()
// has cleared the ready flag.
void NormalBehaviour::onCreate() {
    // A hidden monster stays in None, unseen and harmless, until it activates.
    if (mEnemy && !(mData && mData->isHideAtStart())) mEnemy->changeToIdle();
}

// Called on each change from out of view to in view, not on every visible frame.
void NormalBehaviour::onVisible() {
    if (mEnemy && !mEnemy->getSoundPlayed()) GameSound::playEnemyAppearSound(mEnemy->getResID());
}

void NormalBehaviour::onUpdate(float dt) {
    // Enemy::update() also calls onUpdate() for an Idle enemy, so this state test is what keeps a
    // waiting one in place.
    if (mEnemy && mEnemy->getState() == Enemy::State::Active) mEnemy->move(dt);
}

// --- FreeMoveBehaviour -------------------------------------------------------------------------

FreeMoveBehaviour* FreeMoveBehaviour::create() {
    auto* behaviour = new FreeMoveBehaviour();
    behaviour->autorelease();
    return behaviour;
}

// The entry's hide-at-start flag is not consulted here: the enemy is shown and can be hit while it
// waits.
void FreeMoveBehaviour::onCreate() {
    if (mEnemy) mEnemy->changeToIdle();
}

void FreeMoveBehaviour::onVisible() {
    if (mEnemy && !mEnemy->getSoundPlayed()) GameSound::playEnemyAppearSound(mEnemy->getResID());
}

void FreeMoveBehaviour::onUpdate(float dt) {
    if (mEnemy && mEnemy->getState() == Enemy::State::Active) mEnemy->moveFree(dt);
}

// --- AutoHideBehaviour -------------------------------------------------------------------------

AutoHideBehaviour* AutoHideBehaviour::create() {
    auto* behaviour = new AutoHideBehaviour();
    behaviour->autorelease();
    return behaviour;
}

// Replaces the NormalBehaviour version, so the monster is seen idle first even if its entry asks
// for a hidden start.
void AutoHideBehaviour::onCreate() {
    if (mEnemy) mEnemy->changeToIdle();
}

// Enemy::startActive() calls this last, after updateActionByDir(), so the Invisible action is the
// one that stays. Only the look changes: the state is Active and the enemy remains collidable.
void AutoHideBehaviour::onActive() {
    GameSound::playSound(GameSound::Sound::Invisible);
    if (mEnemy) mEnemy->setAction(GameModel::Action::Invisible);
}

// --- DropStuffBehaviour ------------------------------------------------------------------------

DropStuffBehaviour* DropStuffBehaviour::create() {
    auto* behaviour = new DropStuffBehaviour();
    behaviour->autorelease();
    return behaviour;
}

// The countdown and the finished flag are progress rather than settings; without resetting them a
// reused enemy could wait out an old interval or never drop.
void DropStuffBehaviour::restoreDefaults() {
    EnemyBehaviour::restoreDefaults();
    mStartDropPosY = kDefaultStartDropPosY;
    mDropCount = kDefaultDropCount;
    mDropInterval = kDefaultDropInterval;
    mCountdown = -1.f;
    mDropItem.clear();
    mFinished = false;
}

void DropStuffBehaviour::onCreate() {
    // Stays in None (unseen) until it activates.
    updateProperty();
}

void DropStuffBehaviour::updateProperty() {
    if (!mData) {
        ENG_LOGE("DropStuffBehaviour::updateProperty :data is null");
        return;
    }
    const EnemyData::PropertyMap& setting = mData->getMapProperty("dropSetting");
    // The map is const, so the lookup goes through find(); operator[] would need to insert missing
    // keys.
    auto value = [&setting](const char* key) {
        auto it = setting.find(key);
        return it == setting.end() ? std::string() : it->second;
    };
    mStartDropPosY = StringHelper::parseInt(value("start"));
    mDropItem = value("item");
    mDropCount = StringHelper::parseInt(value("count"));
    mDropInterval = StringHelper::parseFloat(value("interval"));
}

void DropStuffBehaviour::onUpdate(float dt) {
    if (!mEnemy || mEnemy->getState() != Enemy::State::Active) return;
    // getFinalSpeed() brings in the slow and time-stop effects; the raw speed would ignore them.
    mEnemy->setPosition(mEnemy->getPosition() + mEnemy->getFinalSpeed() * dt);
    updateDrop(dt);
}

// Runs after the move, so the height tested and the place of the drop are those of the current
// frame.
void DropStuffBehaviour::updateDrop(float dt) {
    if (mFinished || !mEnemy) return;
    // The countdown starts below zero, so the first active frame checks at once. The frame that
    // uses up the countdown still returns: with an interval of 1 and frames of 0.5, checks fall on
    // frames 1, 4 and 7.
    if (mCountdown > 0.f) {
        mCountdown -= dt;
        return;
    }
    // Restarted before the height tests, so a check made too low also costs a full interval, and
    // the first drop can come up to about one interval after the enemy enters the zone.
    mCountdown = mDropInterval;
    GameWorld* world = GameWorld::instance();
    const float y = mEnemy->getPositionY();
    const float top = world->getTopMapY();
    // One full enemy height above the edge is required, so drops can still happen while it is
    // crossing the top. Drops left over at that point are given up.
    if (y > top + mEnemy->getContentSize().height) {
        mFinished = true;  // left through the top
        return;
    }
    // With the top at 2000 and a start distance of 200, dropping is possible from height 1800
    // upwards.
    if (y < top - static_cast<float>(mStartDropPosY)) return;  // not yet near the top

    ENG_LOGD("debug: Try to drop a star");
    // The dropped monster is always monster 7, whatever "item" says.
    Enemy* dropped = EnemyFactory::instance()->createEnemy(kDroppedMonsterID);
    dropped->setPosition(mEnemy->getPosition());
    if (ModelLayer* layer = world->getModelLayer()) layer->addEnemy(dropped);
    // A count of 3 goes to 2, 1 and 0; the third drop sets the flag, and later frames leave at the
    // first test.
    --mDropCount;
    if (mDropCount == 0) mFinished = true;
}

std::string DropStuffBehaviour::toString() const {
    char text[256];
    // snprintf() cuts the text to 255 characters plus the terminator, so a long item name is
    // shortened rather than written past the buffer.
    std::snprintf(text, sizeof text,
                  "%s DropStuff:  mStartDropPosY=%d mDropCount=%d mDropInterval=%.2f mDropItem=%s",
                  EnemyBehaviour::toString().c_str(), mStartDropPosY, mDropCount,
                  static_cast<double>(mDropInterval), mDropItem.c_str());
    return text;
}
