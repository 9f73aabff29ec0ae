// The three record kinds of a map data file ("map%d.dat"): a horizontal line, an enemy and a
// collectable, each parsed from one data line of its section and written back in the same format.
#pragma once

#include <string>

#include "engine/core/Ref.h"

// Reads the integer fields of a data line with scanf conventions (literal text must match, a blank
// matches any run of white space including none, %d reads an optionally signed decimal integer and
// skips white space before it). Stops at the first mismatch; returns the number of fields read.
// Fields that are not reached keep their value. Out-of-range numbers saturate at the int range.
int scanLevelFields(const std::string& line, const char* format, int* const* fields, int fieldCount);

// One horizontal line: from vertical line xLine to xLine + 1 at height y above the map's bottom.
class LevelLineData : public eng::Ref {
public:
    // Returns an autoreleased record; the map reader owns its records directly.
    static LevelLineData* create();
    LevelLineData() = default;

    virtual int getId() const { return mId; }
    virtual void setId(int id) { mId = id; }
    virtual int getType() const { return mType; }
    virtual void setType(int type) { mType = type; }
    virtual int getXLine() const { return mXLine; }
    virtual void setXLine(int xLine) { mXLine = xLine; }
    virtual int getY() const { return mY; }
    virtual void setY(int y) { mY = y; }
    virtual int getProb() const { return mProb; }
    virtual void setProb(int prob) { mProb = prob; }

    // "id=%d type=%d xLine=%d y=%d prob=%d"; returns the number of fields read.
    int parse(const std::string& line);
    // Brings coordinates (and speeds) beyond what a run survives into range; how many it changed.
    int clampToLimits();
    std::string toString() const;

private:
    int mId = 0;
    int mType = 0;
    int mXLine = 0;
    int mY = 0;
    int mProb = 0;
};

// One enemy: monster ID and position relative to vertical line 0 and the map's bottom.
class LevelEnemyData : public eng::Ref {
public:
    // Returns an autoreleased record; the map reader owns its records directly.
    static LevelEnemyData* create();
    LevelEnemyData() = default;

    virtual int getType() const { return mType; }
    virtual void setType(int type) { mType = type; }
    virtual int getX() const { return mX; }
    virtual void setX(int x) { mX = x; }
    virtual int getY() const { return mY; }
    virtual void setY(int y) { mY = y; }
    virtual int getRes() const { return mRes; }
    virtual void setRes(int res) { mRes = res; }
    virtual int getSpeed() const { return mSpeed; }
    virtual void setSpeed(int speed) { mSpeed = speed; }

    // "type=%d x=%d y=%d speed=%d res=%d" (speed comes before res in the file).
    int parse(const std::string& line);
    // Brings coordinates (and speeds) beyond what a run survives into range; how many it changed.
    int clampToLimits();
    std::string toString() const;

private:
    int mType = 0;
    int mX = 0;
    int mY = 0;
    int mRes = 0;
    int mSpeed = 0;
};

// One collectable: 200 star, 201 energy potion, 202 capsule place; other types are ignored.
class LevelItemData : public eng::Ref {
public:
    // Returns an autoreleased record; the map reader owns its records directly.
    static LevelItemData* create();
    LevelItemData() = default;

    virtual int getType() const { return mType; }
    virtual void setType(int type) { mType = type; }
    virtual int getX() const { return mX; }
    virtual void setX(int x) { mX = x; }
    virtual int getY() const { return mY; }
    virtual void setY(int y) { mY = y; }

    // "type=%d x=%d y=%d"
    int parse(const std::string& line);
    // Brings coordinates (and speeds) beyond what a run survives into range; how many it changed.
    int clampToLimits();
    std::string toString() const;

private:
    int mType = 0;
    int mX = 0;
    int mY = 0;
};
