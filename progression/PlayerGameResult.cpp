/*
 * Builds autoreleased run results, clears their per-run counts and prints them as one line of
 * text.
 */
#include "progression/PlayerGameResult.h"

#include <cstdio>

PlayerGameResult* PlayerGameResult::create() {
    auto* result = new PlayerGameResult();
    if (!result->init()) {
        result->release();
        return nullptr;
    }
    result->autorelease();
    return result;
}

PlayerGameResult::PlayerGameResult() = default;

PlayerGameResult::~PlayerGameResult() = default;

bool PlayerGameResult::init() {
    return true;
}

// The dog, the planet and mPlayCount keep their values, so a reused result still carries its play
// count into the records.
void PlayerGameResult::reset() {
    mStarCollected = 0;
    mDistance = 0;
    mKill = 0;
}

std::string PlayerGameResult::toString() const {
    char text[160];
    std::snprintf(text, sizeof(text), "dog=%d planet=%d star=%d kill=%d playCount=%d distance=%d", mDogPlayed,
                  mPlanetPlayed, mStarCollected, mKill, mPlayCount, mDistance);
    return text;
}
