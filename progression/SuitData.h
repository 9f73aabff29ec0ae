// One suit of the suit catalogue ("json/suit.json"): texts and icons, the capsule item effect it gives,
// an optional passive effect for the whole run, and a value and a price per level.
//
// Effect types are ItemEffect::Type values (0 none, 1 invulnerable, 2 shield, 3 time stop, 4 slow,
// 5 grab star, 6 missile), held as integers here so that the catalogue does not depend on the effect
// classes.
#pragma once

#include <string>

#include "engine/core/Ref.h"
#include "progression/LevelTable.h"

class SuitData : public eng::Ref {
public:
    static SuitData* create();

    ~SuitData() override;

    virtual int getSuitID() const { return mSuitID; }
    virtual void setSuitID(int value) { mSuitID = value; }
    virtual int getMaxLevel() const { return mMaxLevel; }
    virtual void setMaxLevel(int value) { mMaxLevel = value; }
    virtual const std::string& getName() const { return mName; }
    virtual void setName(const std::string& value) { mName = value; }
    virtual const std::string& getInfo() const { return mInfo; }
    virtual void setInfo(const std::string& value) { mInfo = value; }
    virtual const std::string& getCharIcon() const { return mCharIcon; }
    virtual void setCharIcon(const std::string& value) { mCharIcon = value; }
    virtual const std::string& getItemIcon() const { return mItemIcon; }
    virtual void setItemIcon(const std::string& value) { mItemIcon = value; }
    virtual const std::string& getDisplayFormat() const { return mDisplayFormat; }
    virtual void setDisplayFormat(const std::string& value) { mDisplayFormat = value; }
    virtual int getPassiveSkill() const { return mPassiveSkill; }
    virtual void setPassiveSkill(int type) { mPassiveSkill = type; }
    virtual int getItemEffect() const { return mItemEffect; }
    virtual void setItemEffect(int type) { mItemEffect = type; }

    void addLevelValue(float value) { mLevels.addLevelValue(value); }
    // 0 for a negative level; levels past the list use its last value.
    float getLevelValue(int level) const { return mLevels.getLevelValue(level); }
    void setLevelValue(int level, float value) { mLevels.setLevelValue(level, value); }
    void addLevelPrice(int price) { mLevels.addLevelPrice(price); }
    // 0 for level 0 or below; levels past the list use its last price.
    int getUpgradePrice(int level) const { return mLevels.getUpgradePrice(level); }
    void reset() { mLevels.reset(); }

    // The value text of a level, measured against level 1 (placeholders #diffp, #diff, #s, #).
    std::string getDisplayInfo(int level) const;
    std::string toString() const;

protected:
    SuitData();

private:
    int mSuitID = 0;
    int mMaxLevel = 0;
    std::string mName;
    std::string mInfo;
    std::string mCharIcon;
    std::string mItemIcon;
    std::string mDisplayFormat;
    int mPassiveSkill = 0;
    int mItemEffect = 0;
    LevelTable mLevels;
};
