// Everything that moves on the map (the dog, enemies, moving items): a GameModel with a direction,
// speeds, a pending direction change and the segment it walks. The one rule of motion: climb a
// vertical line until a segment begins or ends on it, walk that segment to its other end, then
// resume the default vertical direction. A slope segment is consumed (removed from the map) by
// whoever finishes walking it. The model also carries an effect status with its status icon.
#pragma once

#include <string>

#include "actors/GameModel.h"
#include "engine/core/Ref.h"
#include "world/MapLine.h"
#include "world/MapTypes.h"

class GameMap;

enum class EffectStatus : int {
    None = 0,
    Slow = 1,          // put on enemies by the slow effect
    Shield = 2,        // put on the dog
    TimeStop = 3,      // put on enemies by the time-stop effect
    Invulnerable = 4,  // put on the dog
};

class MovableModel : public GameModel {
public:
    static constexpr float kDefaultSlowFactor = 0.5f;

    static MovableModel* create();
    // Scale 0.5, speeds 100, default direction None, direction Up, nothing pending, no segment.
    bool init() override;
    // The engine's per-frame update moves the model.
    void update(float dt) override;

    // position := calculateMovement(dt).
    virtual void move(float dt);
    // Back to the default direction with nothing pending and no segment.
    virtual void reset();
    // position += final speed x dt with signs, ignoring lines (free-flying enemies and items).
    virtual void moveFree(float dt);
    virtual Dir getDir() const;
    virtual void setDir(Dir dir);
    virtual Dir getNextDir() const;
    virtual void setNextDir(Dir dir);
    virtual int getVertLine() const { return mVertLine; }
    virtual void setVertLine(int line) { mVertLine = line; }
    virtual MapLine* getHoriLine() const;
    // Retains the new segment, releases the old one.
    virtual void setHoriLine(MapLine* line);
    virtual float getSpeedY() const { return mSpeedY; }
    virtual void setSpeedY(float speed) { mSpeedY = speed; }
    virtual float getSpeedX() const { return mSpeedX; }
    virtual void setSpeedX(float speed) { mSpeedX = speed; }
    virtual float getSlowFactor() const { return mSlowFactor; }
    virtual void setSlowFactor(float factor) { mSlowFactor = factor; }
    virtual std::string toString() const;
    // (speed X, speed Y); enemies apply slow and time stop here.
    virtual eng::Vec2 getFinalSpeed() const;
    // The centre of the bounding box.
    virtual eng::Vec2 getCenterPosition() const;

    // The line-following step: the new position, with direction state updated; the node is not moved.
    eng::Vec2 calculateMovement(float dt);
    // The raw step in the current direction, ignoring crossings.
    eng::Vec2 getNewPosition(float dt) const;
    void setSpeed(float speed);
    // Walk (facing the direction) for Left/Right, climb for Up/Down, nothing for None.
    void updateActionByDir();

    Dir getDefaultDir() const;
    void setDefaultDir(Dir dir);

    EffectStatus getEffectStatus() const { return mEffectStatus; }
    // Slow: time speed 0.5 and "status_slow.png"; TimeStop: time speed 0 and "status_timestop.png";
    // anything else: time speed 1 and no new icon.
    virtual void setEffectStatus(EffectStatus status);
    virtual void removeEffectStatus();

    // The two bounding boxes intersect.
    bool isCollide(const eng::Node* other) const;

    // The map the model follows. Unset, it is the game world's map.
    void setGameMap(GameMap* map) { mGameMap = map; }
    GameMap* getGameMap() const;

    MovableModel();

protected:
    ~MovableModel() override;

    Dir mDir;
    Dir mNextDir;
    int mVertLine = 0;
    eng::RefPtr<MapLine> mHoriLine;   // a clone (same object ID) of the segment walked or last walked
    eng::RefPtr<MapLine> mSpareLine;  // a clone no longer walked, filled again for the next segment
    float mSpeedY = 100.f;
    float mSpeedX = 100.f;
    float mSlowFactor = kDefaultSlowFactor;
    Dir mDefaultDir;
    EffectStatus mEffectStatus = EffectStatus::None;
    GameMap* mGameMap = nullptr;  // not owned
};
