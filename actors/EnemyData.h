// One entry of the enemy catalogue ("json/enemy.json"): which model a monster shows, how it moves
// (behaviour, speeds, acceleration), when it wakes up (activation condition), how its arrival is
// announced (alert) and, for dropping monsters, what they drop ("dropSetting").
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

enum class AlertType : int {
    NoAlert = 0,
    ScreenAlert = 1,  // a caution sign at the top or bottom of the screen first
    ModelAlert = 2,   // a wake-up animation on the enemy itself first
};

// The behaviour and activation enumerations live with the behaviour class (EnemyBehaviour.h);
// the entry stores them as plain integers so this header stays free of the behaviour family.
class EnemyData : public eng::Ref {
public:
    using PropertyMap = std::map<std::string, std::string>;

    static EnemyData* create();
    EnemyData() = default;
    ~EnemyData() override = default;

    virtual int getType() const { return mType; }
    virtual void setType(int type) { mType = type; }
    virtual int getRes() const { return mRes; }
    virtual void setRes(int res) { mRes = res; }
    virtual AlertType getAlertType() const { return mAlertType; }
    virtual void setAlertType(AlertType type) { mAlertType = type; }
    virtual int getBehaviour() const { return mBehaviour; }
    virtual void setBehaviour(int behaviour) { mBehaviour = behaviour; }
    virtual int getActiveCond() const { return mActiveCond; }
    virtual void setActiveCond(int cond) { mActiveCond = cond; }
    virtual float getActiveCondArg1() const { return mActiveCondArg1; }
    virtual void setActiveCondArg1(float arg) { mActiveCondArg1 = arg; }
    virtual float getAccelerX() const { return mAccelerX; }
    virtual void setAccelerX(float a) { mAccelerX = a; }
    virtual float getAccelerY() const { return mAccelerY; }
    virtual void setAccelerY(float a) { mAccelerY = a; }
    virtual bool isHideAtStart() const { return mHideAtStart; }
    virtual void setHideAtStart(bool hide) { mHideAtStart = hide; }

    // 0 for an empty list, the only entry of a one-entry list, else a uniformly drawn entry.
    float getSpeedX() const;
    float getSpeedY() const;
    // One drawn candidate pair: entry i of both lists (0 for a missing y entry); without x
    // candidates (0, getSpeedY()).
    eng::Vec2 getSpeedVec() const;
    void setSpeedXArray(const std::vector<float>& speeds) { mSpeedXArray = speeds; }
    void setSpeedYArray(const std::vector<float>& speeds) { mSpeedYArray = speeds; }
    const std::vector<float>& getSpeedXArray() const { return mSpeedXArray; }
    const std::vector<float>& getSpeedYArray() const { return mSpeedYArray; }

    void setMapProperty(const std::string& name, const PropertyMap& map);
    // An empty map when absent.
    const PropertyMap& getMapProperty(const std::string& name) const;

    std::string toString() const;
    static const char* alertTypeName(AlertType type);

private:
    int mType = 0;
    int mRes = 0;
    AlertType mAlertType = AlertType::NoAlert;
    int mBehaviour = 0;
    int mActiveCond = 5;  // always
    float mActiveCondArg1 = 0.f;
    float mAccelerX = 0.f;
    float mAccelerY = 0.f;
    bool mHideAtStart = false;
    std::vector<float> mSpeedXArray;
    std::vector<float> mSpeedYArray;
    std::map<std::string, PropertyMap> mMapProperties;
};
