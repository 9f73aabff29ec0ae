// One planet of the planet catalogue ("json/planet.json"): name, the text shown while it is closed, the
// game screen's two background pictures and its dog team.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Ref.h"

class PlanetData : public eng::Ref {
public:
    static PlanetData* create();

    ~PlanetData() override;
    virtual bool init();

    virtual int getPlanetID() const { return mPlanetID; }
    virtual void setPlanetID(int value) { mPlanetID = value; }
    virtual const std::string& getName() const { return mName; }
    virtual void setName(const std::string& value) { mName = value; }
    virtual const std::string& getmUnlockStatement() const { return mUnlockStatement; }
    virtual void setmUnlockStatement(const std::string& value) { mUnlockStatement = value; }
    virtual const std::string& getFirstBg() const { return mFirstBg; }
    virtual void setFirstBg(const std::string& value) { mFirstBg = value; }
    virtual const std::string& getSecondBg() const { return mSecondBg; }
    virtual void setSecondBg(const std::string& value) { mSecondBg = value; }

    // The dog team: dog IDs in display order.
    const std::vector<int>& getDogList() const { return mDogList; }
    void setDogList(const std::vector<int>& dogs) { mDogList = dogs; }

    std::string toString() const;

protected:
    PlanetData();

private:
    int mPlanetID = -1;
    std::string mName = "Star";
    std::string mUnlockStatement = "Get team to unlock";
    std::string mFirstBg;
    std::string mSecondBg;
    std::vector<int> mDogList;
};
