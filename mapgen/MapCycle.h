// The pieces of the level configuration ("level.json"): a section (a range of map IDs of like
// difficulty), a cycle (sections in the order a run passes them, plus a speed increase), the run's
// position in its cycles (MapCycleInfo) and one planet's list of cycles.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Ref.h"

class MapSection : public eng::Ref {
public:
    static MapSection* create();
    MapSection() = default;

    virtual int getSectionID() const { return mSectionID; }
    virtual void setSectionID(int id) { mSectionID = id; }
    virtual int getMapStart() const { return mMapStart; }
    virtual void setMapStart(int mapID) { mMapStart = mapID; }
    virtual int getMapEnd() const { return mMapEnd; }
    virtual void setMapEnd(int mapID) { mMapEnd = mapID; }

    // A map ID from mapStart to mapEnd, both included.
    int getRandomMap() const;
    std::string toString() const;

private:
    int mSectionID = 0;
    int mMapStart = 0;
    int mMapEnd = 0;
};

class MapCycle : public eng::Ref {
public:
    static MapCycle* create();
    MapCycle() = default;

    virtual const std::string& getName() const { return mName; }
    virtual void setName(const std::string& name) { mName = name; }
    virtual int getIncreaseSpeed() const { return mIncreaseSpeed; }
    virtual void setIncreaseSpeed(int speed) { mIncreaseSpeed = speed; }

    // Replaces the sections; the cycle then covers kMapHeight units per section.
    void setSection(const std::vector<int>& sections);
    const std::vector<int>& getSections() const { return mSections; }
    // 0 without sections; the first ID below index 0, the last at or past the end.
    int getSectionIDByIndex(int index) const;
    // A map for the stretch `distance` units into the cycle (0 when its section is unknown).
    int getRandomMapByDistance(int distance) const;
    int getTotalDistance() const { return mTotalDistance; }

    std::string toString() const;

private:
    std::string mName;
    int mIncreaseSpeed = 0;
    int mTotalDistance = 0;
    std::vector<int> mSections;
};

// Where the run is in its cycles. mCycle keeps growing past the last cycle; lookups clamp it, so
// the last cycle repeats with a fresh speed-up each time.
class MapCycleInfo : public eng::Ref {
public:
    static MapCycleInfo* create();
    MapCycleInfo() = default;

    virtual int getCycle() const { return mCycle; }
    virtual void setCycle(int cycle) { mCycle = cycle; }
    virtual int getStartDistance() const { return mStartDistance; }
    virtual void setStartDistance(int distance) { mStartDistance = distance; }
    virtual int getEndDistance() const { return mEndDistance; }
    virtual void setEndDistance(int distance) { mEndDistance = distance; }
    virtual bool getHasSpeedUp() const { return mHasSpeedUp; }
    virtual void setHasSpeedUp(bool hasSpeedUp) { mHasSpeedUp = hasSpeedUp; }
    virtual int getSpeedUpValue() const { return mSpeedUpValue; }
    virtual void setSpeedUpValue(int value) { mSpeedUpValue = value; }

    // startDistance <= distance < endDistance.
    bool isInRange(int distance) const;
    // The map for the stretch starting at `distance`, drawn from the section of the active cycle
    // (MapLevelManager) that covers it; 0 without a cycle or when the section is unknown.
    int getMapID(int distance) const;

    std::string toString() const;

private:
    int mCycle = 0;
    int mStartDistance = 0;
    int mEndDistance = 0;
    bool mHasSpeedUp = false;
    int mSpeedUpValue = 0;
};

class PlanetMapCycle : public eng::Ref {
public:
    static PlanetMapCycle* create();
    PlanetMapCycle() = default;

    virtual bool init() { return true; }
    virtual int getPlanetID() const { return mPlanetID; }
    virtual void setPlanetID(int planetID) { mPlanetID = planetID; }

    void addCycle(MapCycle* cycle);
    void clearCycleList() { mCycleList.clear(); }
    const eng::RefVector<MapCycle*>& getCycleList() const { return mCycleList; }

    // "Planet %d\n" and one cycle per line.
    std::string info() const;

private:
    int mPlanetID = 0;
    eng::RefVector<MapCycle*> mCycleList;
};
