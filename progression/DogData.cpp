/*
 * Builds dog records in two phases, construction then init(), and leaves the setters to fill them
 * afterwards. Reads go straight to the stored fields, except that mastery lookups have a floor of
 * 1.
 */
#include "progression/DogData.h"

#include <cstdio>

DogData* DogData::create() {
    auto* dog = new DogData();
    if (!dog->init()) {
        dog->release();
        return nullptr;
    }
    dog->autorelease();
    return dog;
}

DogData::DogData() = default;

DogData::~DogData() = default;

bool DogData::init() {
    return true;
}

int DogData::getMasteryLevel(int masteryID) const {
    auto it = mMasteryMap.find(masteryID);
    if (it == mMasteryMap.end() || it->second <= 0) return 1;
    return it->second;
}

std::string DogData::toString() const {
    char buffer[256];
    // Output beyond 255 characters is cut, so a very long name can push out the suit; suit 903
    // prints as 9/3.
    std::snprintf(buffer, sizeof(buffer), "dogID=%d name=%s icon=%d animeID=%d price=%d suit=%d/%d", mDogID,
                  mName.c_str(), mIcon, mAnimeID, mPrice, getSuitID(), getSuitLevel());
    std::string text = buffer;
    for (const auto& entry : mMasteryMap) {
        std::snprintf(buffer, sizeof(buffer), " mastery%d=%d", entry.first, entry.second);
        text += buffer;
    }
    // Appended directly, so the buffer's size doesn't limit these texts.
    text += " info=" + mInfo + " unlockInfo=" + mUnlockInfo + "\n";
    for (const auto& entry : mUnlockCondList)
        text += " " + entry.first + ": " + std::to_string(entry.second) + "\n";
    return text;
}
