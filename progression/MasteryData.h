// One mastery of the mastery catalogue ("json/mastery.json"): the dog's energy capacity (1),
// regeneration (2), double-star chance (3) and line cost (4), each with a value and a price per level.
#pragma once

#include <string>

#include "engine/core/Ref.h"
#include "progression/LevelTable.h"

class MasteryData : public eng::Ref {
public:
    static MasteryData* create();

    ~MasteryData() override;

    virtual int getMasteryID() const { return mMasteryID; }
    virtual void setMasteryID(int value) { mMasteryID = value; }
    virtual int getMaxLevel() const { return mMaxLevel; }
    virtual void setMaxLevel(int value) { mMaxLevel = value; }
    virtual const std::string& getName() const { return mName; }
    virtual void setName(const std::string& value) { mName = value; }
    // Also the template of the value text.
    virtual const std::string& getInfo() const { return mInfo; }
    virtual void setInfo(const std::string& value) { mInfo = value; }
    virtual const std::string& getItemIcon() const { return mItemIcon; }
    virtual void setItemIcon(const std::string& value) { mItemIcon = value; }
    virtual bool getPercentFlag() const { return mPercentFlag; }
    virtual void setPercentFlag(bool value) { mPercentFlag = value; }
    virtual bool getFloatFlag() const { return mFloatFlag; }
    virtual void setFloatFlag(bool value) { mFloatFlag = value; }

    void addLevelValue(float value) { mLevels.addLevelValue(value); }
    float getLevelValue(int level) const { return mLevels.getLevelValue(level); }
    void setLevelValue(int level, float value) { mLevels.setLevelValue(level, value); }
    void addLevelPrice(int price) { mLevels.addLevelPrice(price); }
    int getUpgradePrice(int level) const { return mLevels.getUpgradePrice(level); }
    void reset() { mLevels.reset(); }

    // The value text of a level, measured against level 0 (placeholders #diffp, #diff, #).
    std::string getDisplayInfo(int level) const;
    std::string toString() const;

protected:
    MasteryData();

private:
    int mMasteryID = 0;
    int mMaxLevel = 0;
    std::string mName;
    std::string mInfo;
    std::string mItemIcon;
    bool mPercentFlag = false;
    bool mFloatFlag = false;
    LevelTable mLevels;
};
