// One dog of the dog catalogue ("json/dog.json"): texts, icon and animation numbers, price, the suit it
// wears with its level, its mastery levels and the record conditions that unlock it.
#pragma once

#include <map>
#include <string>

#include "engine/core/Ref.h"

class DogData : public eng::Ref {
public:
    static DogData* create();

    ~DogData() override;
    virtual bool init();

    virtual int getDogID() const { return mDogID; }
    virtual void setDogID(int value) { mDogID = value; }
    virtual const std::string& getName() const { return mName; }
    virtual void setName(const std::string& value) { mName = value; }
    virtual const std::string& getInfo() const { return mInfo; }
    virtual void setInfo(const std::string& value) { mInfo = value; }
    virtual const std::string& getUnlockInfo() const { return mUnlockInfo; }
    virtual void setUnlockInfo(const std::string& value) { mUnlockInfo = value; }
    virtual int getIcon() const { return mIcon; }
    virtual void setIcon(int value) { mIcon = value; }
    virtual int getAnimeID() const { return mAnimeID; }
    virtual void setAnimeID(int value) { mAnimeID = value; }
    virtual int getPrice() const { return mPrice; }
    virtual void setPrice(int value) { mPrice = value; }
    // The suit as suit ID x 100 + suit level.
    virtual int getSuit() const { return mSuit; }
    virtual void setSuit(int value) { mSuit = value; }

    int getSuitID() const { return mSuit / 100; }
    int getSuitLevel() const { return mSuit % 100; }

    void setMasteryList(const std::map<int, int>& masteries) { mMasteryMap = masteries; }
    std::map<int, int> getMasteryMap() const { return mMasteryMap; }
    // The dog's level of that mastery; 1 when it has no positive level for it.
    int getMasteryLevel(int masteryID) const;

    // Record key -> value the player record must reach.
    void setUnlockCondList(const std::map<std::string, int>& conditions) { mUnlockCondList = conditions; }
    const std::map<std::string, int>& getUnlockCondList() const { return mUnlockCondList; }

    std::string toString() const;

protected:
    DogData();

private:
    int mDogID = 0;
    std::string mName;
    std::string mInfo;
    std::string mUnlockInfo;
    int mIcon = 1;
    int mAnimeID = 0;
    int mPrice = 100000;
    int mSuit = 0;
    std::map<int, int> mMasteryMap;
    std::map<std::string, int> mUnlockCondList;
};
