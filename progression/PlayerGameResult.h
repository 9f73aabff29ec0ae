// The result of one run: which dog on which planet, stars collected, distance and kills. The game
// world fills it and hands it to the player record at game over.
#pragma once

#include <string>

#include "engine/core/Ref.h"

class PlayerGameResult : public eng::Ref {
public:
    static PlayerGameResult* create();

    ~PlayerGameResult() override;
    virtual bool init();

    virtual int getDogPlayed() const { return mDogPlayed; }
    virtual void setDogPlayed(int value) { mDogPlayed = value; }
    virtual int getPlanetPlayed() const { return mPlanetPlayed; }
    virtual void setPlanetPlayed(int value) { mPlanetPlayed = value; }
    virtual int getStarCollected() const { return mStarCollected; }
    virtual void setStarCollected(int value) { mStarCollected = value; }
    virtual int getDistance() const { return mDistance; }
    virtual void setDistance(int value) { mDistance = value; }
    virtual int getPlayCount() const { return mPlayCount; }
    virtual void setPlayCount(int value) { mPlayCount = value; }
    virtual int getKill() const { return mKill; }
    virtual void setKill(int value) { mKill = value; }

    // A new run on the same dog and planet: the counts go back to 0.
    void reset();
    std::string toString() const;

protected:
    PlayerGameResult();

private:
    int mDogPlayed = 0;
    int mPlanetPlayed = 0;
    int mStarCollected = 0;
    int mDistance = 0;
    int mPlayCount = 1;
    int mKill = 0;
};
