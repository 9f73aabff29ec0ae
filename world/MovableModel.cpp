// Line-following movement: the climb / cross / resume rule, slope consumption and effect status.
#include "world/MovableModel.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"
#include "util/GeometryHelper.h"
#include "world/GameMap.h"
#include "world/GameWorld.h"
#include "world/MapLine.h"
#include "world/MapTypes.h"

using eng::Vec2;
using kelvane::GeometryHelper;

// Both constructor and init leave the default direction at None. A model meant to climb on after
// crossing a segment needs setDefaultDir first, because calculateMovement copies the default into
// the pending direction and a pending None changes nothing.
MovableModel::MovableModel() : mDir(Dir::Up), mNextDir(Dir::None), mDefaultDir(Dir::None) {}

MovableModel::~MovableModel() = default;

MovableModel* MovableModel::create() {
    return eng::createNode<MovableModel>();
}

bool MovableModel::init() {
    if (!GameModel::init()) {
        ENG_LOGE("MovableModel: fail to create");
        return false;
    }
    setScale(0.5f);
    mSpeedX = 100.f;
    mSpeedY = 100.f;
    mDefaultDir = Dir::None;
    mDir = Dir::Up;
    mNextDir = Dir::None;
    mHoriLine = nullptr;
    return true;
}

void MovableModel::update(float dt) {
    move(dt);
}

void MovableModel::move(float dt) {
    setPosition(calculateMovement(dt));
}

// Speeds, position, effect status and the spare clone survive a reset. With a default of None the
// model also keeps its current action, since updateActionByDir does nothing for None.
void MovableModel::reset() {
    mDir = mDefaultDir;
    mNextDir = Dir::None;
    mHoriLine = nullptr;
    updateActionByDir();
}

// Here the sign of the speed steers, whereas getNewPosition takes its size only and lets mDir
// steer.
void MovableModel::moveFree(float dt) {
    Vec2 speed = getFinalSpeed();
    setPosition(getPosition() + speed * dt);
}

Dir MovableModel::getDir() const {
    return mDir;
}
void MovableModel::setDir(Dir dir) {
    mDir = dir;
}
Dir MovableModel::getNextDir() const {
    return mNextDir;
}
void MovableModel::setNextDir(Dir dir) {
    mNextDir = dir;
}
Dir MovableModel::getDefaultDir() const {
    return mDefaultDir;
}
void MovableModel::setDefaultDir(Dir dir) {
    mDefaultDir = dir;
}
MapLine* MovableModel::getHoriLine() const {
    return mHoriLine.get();
}
void MovableModel::setHoriLine(MapLine* line) {
    mHoriLine = line;
}

void MovableModel::setSpeed(float speed) {
    mSpeedX = speed;
    mSpeedY = speed;
}

Vec2 MovableModel::getFinalSpeed() const {
    return {mSpeedX, mSpeedY};
}

Vec2 MovableModel::getCenterPosition() const {
    eng::Rect box = getBoundingBox();
    return {box.getMidX(), box.getMidY()};
}

// A map set by setGameMap wins. Otherwise the world is asked on each call, so a replaced world map
// is picked up without telling the model. The pointer is not owned and must stay valid while it is
// set.
GameMap* MovableModel::getGameMap() const {
    if (mGameMap) return mGameMap;
    return GameWorld::instance()->getMap();
}

std::string MovableModel::toString() const {
    Vec2 speed = getFinalSpeed();
    char text[256];
    // snprintf cuts the text at 255 characters instead of overrunning the buffer.
    std::snprintf(text, sizeof text,
                  "pos:(%.2f,%.2f) speed:(%.2f,%.2f) speedX=%.2f speedY=%.2f defaultDir:%d dir:%d nextDir:%d",
                  getPositionX(), getPositionY(), speed.x, speed.y, mSpeedX, mSpeedY,
                  static_cast<int>(mDefaultDir), static_cast<int>(mDir), static_cast<int>(mNextDir));
    return text;
}

void MovableModel::updateActionByDir() {
    switch (mDir) {
        case Dir::Left:
        case Dir::Right:
            setAction(Action::Walk);
            setFace(mDir != Dir::Left);
            break;
        case Dir::Up:
        case Dir::Down:
            setAction(Action::Climb);
            break;
        default:
            break;
    }
}

// The step is speed times dt along mDir: at speed 100 and dt 0.1, Up from y 100 gives y 110. It
// changes no state, so turns and segment ends are left to calculateMovement.
Vec2 MovableModel::getNewPosition(float dt) const {
    const Vec2 pos = getPosition();
    const Vec2 speed = getFinalSpeed();
    const bool vertical = mDir == Dir::Up || mDir == Dir::Down;
    const float s = std::fabs(vertical ? speed.y : speed.x);
    if (s == 0.f) return pos;

    // Only a slope bends the step. The clone of a flat segment stays in mHoriLine after the walk
    // and must not affect the climb that follows.
    if (mHoriLine && mHoriLine->isSlopeLine()) {
        Vec2 target = mHoriLine->getSlopeDestinationPoint(mDir);
        return GeometryHelper::calculateNewTracePosition(pos, target, s, dt, false);
    }

    const float step = s * dt;
    switch (mDir) {
        case Dir::Up:
            return {pos.x, pos.y + step};
        case Dir::Down:
            return {pos.x, pos.y - step};
        case Dir::Left:
            return {pos.x - step, pos.y};
        case Dir::Right:
            return {pos.x + step, pos.y};
        default:
            return pos;
    }
}

// Call this once per step, as it changes direction and segment even though the node stays put. A
// turn found in one call is stored in mNextDir and adopted at the start of the next. Climbing from
// y 100 with a step of 10 into a segment starting at y 104 returns 104; the remaining 6 are
// dropped, and the following call walks sideways.
Vec2 MovableModel::calculateMovement(float dt) {
    const Vec2 origin = getPosition();
    if (mNextDir != Dir::None) {
        mDir = mNextDir;
        mNextDir = Dir::None;
        updateActionByDir();
    }
    Vec2 next = getNewPosition(dt);

    if (mDir == Dir::Up || mDir == Dir::Down) {
        GameMap* map = getGameMap();
        bool atStart = false;
        // Without a map nothing can be hit and the model climbs on. atStart reports which end of
        // the segment was met.
        MapLine* hit = map ? map->willCrossAnyHoriLine(origin, next, atStart) : nullptr;
        if (hit) {
            // A walker steps onto lines all the time: its own clone of the last line, held by no
            // one else, becomes the new one instead of a fresh clone.
            MapLine* kept = mHoriLine.get();
            // A count of 1 means mHoriLine is the sole holder. Overwriting a clone held elsewhere
            // would change that holder's segment too.
            if (kept && kept != hit && kept->getReferenceCount() == 1) {
                kept->copyFrom(*hit);
            } else if (!kept && mSpareLine && mSpareLine->getReferenceCount() == 1) {
                // The clone of a slope it consumed, kept for this.
                mSpareLine->copyFrom(*hit);
                mHoriLine = std::move(mSpareLine);
            } else {
                // A clone, not the map's own object, so the walker keeps its end points and object
                // ID even after the map drops the segment.
                setHoriLine(MapLine::cloneMapLine(hit));
            }
            // Snap onto the end met: exact map coordinates are what later crossings compare.
            next = atStart ? hit->getStartPoint() : hit->getEndPoint();
            if (hit->isSlopeLine()) {
                const Vec2& other = atStart ? hit->getEndPoint() : hit->getStartPoint();
                // A slope may be drawn in either direction, so the x of its far end decides: met
                // at x 200 with the other end at 120, the walker goes Left. Equal x also gives
                // Left.
                mNextDir = other.x <= origin.x ? Dir::Left : Dir::Right;
            } else {
                // Generated and tapped segments always run from left to right.
                mNextDir = atStart ? Dir::Right : Dir::Left;
            }
        }
        return next;
    }

    if (mDir == Dir::Left || mDir == Dir::Right) {
        MapLine* line = mHoriLine.get();
        // With no segment there is no end to reach, so the model keeps stepping sideways until its
        // direction or segment is changed from outside.
        if (!line) {
            ENG_LOGE("No horiLine found!!");
            return next;
        }
        const Vec2 target = mDir == Dir::Right ? line->getEndPoint() : line->getStartPoint();
        const bool reached = GeometryHelper::isLineIntersect(origin, next, target, true, false);
        if (!line->isSlopeLine()) {
            if (reached) {
                // The overshoot is dropped so that the climb resumes exactly on the vertical line:
                // a step from x 296 to 306 past an end at 300 returns 300.
                next = target;
                mNextDir = mDefaultDir;
            }
            return next;
        }

        const Vec2 dest = line->getSlopeDestinationPoint(mDir);
        bool passed;
        if (line->getStartPoint().y == line->getEndPoint().y) {
            // A level slope has no higher end: judged by height alone it would count as passed on
            // its first step and the walker would jump across. It is finished once reached.
            passed = origin == dest;
        } else if (line->isMovingUpwardAlongSlopeLine(mDir)) {
            // Height is judged where the step began, not where it lands. With the destination at y
            // 180, a step starting at 178 is not yet passed, while one starting at 180 is.
            passed = origin.y >= dest.y;
        } else {
            passed = origin.y <= dest.y;
        }
        if (!passed && !reached) return next;

        // The walker consumes the slope: the clone carries the drawn segment's object ID.
        const int objectID = line->getLineObjectID();
        // No segment now; its clone is kept for the next one walked.
        mSpareLine = std::move(mHoriLine);
        // Removal goes by ID because the walker holds a clone, not the map's object. Another
        // walker on the same slope has its own clone and can still finish.
        if (GameMap* map = getGameMap()) map->removeLineFromMap(objectID);
        next = dest;
        mNextDir = mDefaultDir;
    }
    // A finished slope ends here, as does direction None, which matches neither branch above.
    return next;
}

// One status is held at a time, the new one replacing the old. calculateMovement does not read it;
// a status affects the step only through what getFinalSpeed returns.
void MovableModel::setEffectStatus(EffectStatus status) {
    mEffectStatus = status;
    switch (status) {
        case EffectStatus::Slow:
            setTimeSpeedByPercent(0.5f);
            setStatusIconByName("status_slow.png");
            break;
        case EffectStatus::TimeStop:
            setTimeSpeedByPercent(0.f);
            setStatusIconByName("status_timestop.png");
            break;
        // None, Shield and Invulnerable restore normal time but leave the icon alone;
        // removeEffectStatus is what takes it away.
        default:
            setTimeSpeedByPercent(1.f);
            break;
    }
}

void MovableModel::removeEffectStatus() {
    mEffectStatus = EffectStatus::None;
    setTimeSpeedByPercent(1.f);
    removeStatusIcon();
}

// A null node never collides. Both boxes must be in the same coordinate space for the test to mean
// anything.
bool MovableModel::isCollide(const eng::Node* other) const {
    if (!other) return false;
    return getBoundingBox().intersectsRect(other->getBoundingBox());
}
