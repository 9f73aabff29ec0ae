/*
 * Turns a travelled distance into a map ID. The distance is divided by the stretch height to give
 * an index into a cycle's section list, and a map is then drawn at random from that section's
 * range. Cycles and sections are looked up by ID in MapLevelManager, so its configuration has to
 * be loaded first. A failed lookup gives map 0 instead of an error.
 */
#include "mapgen/MapCycle.h"

#include <cstdint>
#include <cstdio>

#include "engine/core/Log.h"
#include "mapgen/MapConstants.h"
#include "mapgen/MapLevelManager.h"
#include "util/RandomHelper.h"
#include "util/StringHelper.h"

namespace {
// Leaves the new object's first reference to the autorelease pool, so a caller that wants to keep
// the object must retain it.
template <class T>
T* autoreleased(T* object) {
    object->autorelease();
    return object;
}

int clampToInt(int64_t value) {
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int>(value);
}

// The map drawn from the section with that ID; 0 (the always-loaded map) when the configuration
// names a section it does not define.
int randomMapOfSection(int sectionID) {
    MapSection* section = MapLevelManager::instance()->getSectionByID(sectionID);
    if (!section) {
        ENG_LOGW("MapCycle: no section with id=%d; using map 0", sectionID);
        return 0;
    }
    return section->getRandomMap();
}
}  // namespace

// --- MapSection

MapSection* MapSection::create() {
    return autoreleased(new MapSection());
}

int MapSection::getRandomMap() const {
    return kelvane::RandomHelper::randomBetween(mMapStart, mMapEnd);
}

std::string MapSection::toString() const {
    return "id=" + std::to_string(mSectionID) + " start=" + std::to_string(mMapStart) +
           " end=" + std::to_string(mMapEnd);
}

// --- MapCycle

MapCycle* MapCycle::create() {
    return autoreleased(new MapCycle());
}

void MapCycle::setSection(const std::vector<int>& sections) {
    mSections = sections;
    // Multiplied in 64 bits and then clamped to int. Three sections give 1800.
    mTotalDistance = clampToInt(static_cast<int64_t>(kMapHeight) * static_cast<int64_t>(mSections.size()));
}

// An index outside the list takes the nearest end: with sections 4, 7, 9, index 5 gives 9 and
// index -1 gives 4. An empty list gives 0.
int MapCycle::getSectionIDByIndex(int index) const {
    if (mSections.empty()) return 0;
    if (index < 0) return mSections.front();
    if (static_cast<size_t>(index) >= mSections.size()) return mSections.back();
    return mSections[static_cast<size_t>(index)];
}

// Distance 1250 gives index 2, the third section. Distances past the end stay in the last section.
int MapCycle::getRandomMapByDistance(int distance) const {
    return randomMapOfSection(getSectionIDByIndex(distance / kMapHeight));
}

std::string MapCycle::toString() const {
    return "name=" + mName + " mIncreaseSpeed=" + std::to_string(mIncreaseSpeed) +
           " totalDistance=" + std::to_string(mTotalDistance) + " section=[" +
           kelvane::StringHelper::vectorToString(mSections, ",") + "]";
}

// --- MapCycleInfo

MapCycleInfo* MapCycleInfo::create() {
    return autoreleased(new MapCycleInfo());
}

bool MapCycleInfo::isInRange(int distance) const {
    // The end is excluded, so of two ranges meeting at 600 only the second contains 600.
    return mStartDistance <= distance && distance < mEndDistance;
}

int MapCycleInfo::getMapID(int distance) const {
    MapCycle* cycle = MapLevelManager::instance()->getMapCycle(mCycle);
    if (!cycle) return 0;
    // Counts from the range's start: with start 1000, distance 2300 gives 1300 / 600 = 2. The
    // subtraction is done in 64 bits because it can exceed int.
    const int64_t offset = static_cast<int64_t>(distance) - mStartDistance;
    const int sectionIndex = clampToInt(offset / kMapHeight);  // truncates toward zero
    return randomMapOfSection(cycle->getSectionIDByIndex(sectionIndex));
}

std::string MapCycleInfo::toString() const {
    return "cycle=" + std::to_string(mCycle) + " range=[" + std::to_string(mStartDistance) + "," +
           std::to_string(mEndDistance) + "]" +
           " rangeLen=" + std::to_string(static_cast<int64_t>(mEndDistance) - mStartDistance) +
           " speedUpValue=" + std::to_string(mSpeedUpValue) +
           " hasSpeedUp=" + (mHasSpeedUp ? "true" : "false");
}

// --- PlanetMapCycle

PlanetMapCycle* PlanetMapCycle::create() {
    auto* planet = new PlanetMapCycle();
    planet->init();
    return autoreleased(planet);
}

void PlanetMapCycle::addCycle(MapCycle* cycle) {
    // Null is dropped here because info() dereferences every element.
    if (cycle) mCycleList.pushBack(cycle);
}

std::string PlanetMapCycle::info() const {
    char header[32];
    std::snprintf(header, sizeof(header), "Planet %d\n", mPlanetID);
    std::string text = header;
    for (const MapCycle* cycle : mCycleList) text += cycle->toString() + "\n";
    return text;
}
