/*
 * Creates planet records that start out with placeholder texts and ID -1, and prints them for
 * logs.
 */
#include "progression/PlanetData.h"

#include "util/StringHelper.h"

PlanetData* PlanetData::create() {
    auto* planet = new PlanetData();
    if (!planet->init()) {
        planet->release();
        return nullptr;
    }
    // The caller gets no reference of its own and must retain the planet to keep it.
    planet->autorelease();
    return planet;
}

PlanetData::PlanetData() = default;

PlanetData::~PlanetData() = default;

bool PlanetData::init() {
    return true;
}

std::string PlanetData::toString() const {
    return "planetID=" + std::to_string(mPlanetID) + " name=" + mName + " statement=" + mUnlockStatement +
           " dog=" + kelvane::StringHelper::vectorToString(mDogList, ",");
}
