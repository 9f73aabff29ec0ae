// The level configuration and the run's progress through it.
//
// "level.json" defines sections (ranges of map IDs), the default cycle list and each planet's cycle
// list. The manager installs one planet's cycles as the active list, tells the game world which map
// fills the stretch at a given height, when to generate the next stretch and when to speed the dog
// up. Past the last cycle the last one repeats, each time with its own speed-up.
//
// Calling order: the main screen calls loadConfig(), setMapCycleForPlanet(selected planet) and then
// MapLevelDataCache::loadAllMap(); the game world calls setup() at each run start and, per stretch,
// updateMapCycle(getGeneratedDistance()), getCurrentCycleInfo()->getMapID(...) and
// setGeneratedDistance(end of the stretch); the running state calls needNewMap(cameraY) and
// needSpeedUp(playerY) / updatePlayerSpeed(player) every frame.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include <rapidjson/document.h>

#include "engine/core/Ref.h"
#include "mapgen/MapCycle.h"

class MapLevelManager {
public:
    static constexpr const char* kConfigFile = "level.json";
    // Guards against a section whose range would list an absurd number of maps.
    static constexpr int kMaxMapsPerSection = 10000;
    // And against many sections that list maps between them: at most this many maps are looked up
    // in all (the shipped game has fewer than fifty).
    static constexpr int kMaxMapsInAll = 20000;

    static MapLevelManager* instance();

    virtual ~MapLevelManager() = default;
    virtual const std::string& getVersion() const { return mVersion; }
    virtual void setVersion(const std::string& version) { mVersion = version; }
    virtual int getInitialDistance() const { return mInitialDistance; }
    virtual int getGeneratedDistance() const { return mGeneratedDistance; }
    virtual void setGeneratedDistance(int distance) { mGeneratedDistance = distance; }

    // Reads and applies "level.json". False, with the previous configuration left in force, when
    // the document does not parse or lacks one of its required members.
    bool loadConfig();
    bool loadConfigFromString(const std::string& text);

    // Per-object readers (missing keys take their defaults; a value that is not an object reads as
    // an empty object).
    MapSection* parseMapSection(const rapidjson::Value& value);
    MapCycle* parseMapCycle(const rapidjson::Value& value);
    PlanetMapCycle* parsePlanetMapCycle(int planetID, const rapidjson::Value& value);
    void parsePlanetDataMap(const rapidjson::Value& value);
    // Stores a planet's cycles under its planet ID, replacing an older entry; null is ignored.
    void addPlantMapCycle(PlanetMapCycle* planetCycle);
    // "planet_%03d" read like scanf: planet_007 is 7; a name that does not match is planet 0.
    static int planetIDFromKey(const std::string& key);

    // Installs the planet's cycles as the active list; an unknown planet keeps the active list.
    void setMapCycleForPlanet(int planetID);
    int getActivePlanet() const { return mActivePlanet; }

    PlanetMapCycle* getPlanetCycle(int planetID) const;
    MapSection* getSectionByID(int sectionID) const;
    // The index is clamped into the active list; null only when the list is empty.
    MapCycle* getMapCycle(int index) const;
    int getMapCycleCount() const { return static_cast<int>(mCycles.size()); }

    // Appends every map ID of every section, start to end inclusive (duplicates included).
    // The maps the sections list, by section ID (a map in two sections twice), at most kMaxMapsInAll
    // of them (one log line when the sections list more).
    void getMapList(std::vector<int>& out) const;

    // Run start: generation begins at initialDistance in cycle 0.
    void setup(int initialDistance);
    void updateCycleInfo(int cycleIndex, int startDistance);
    void setNextMapCycle();
    // One step to the next cycle when `distance` is outside the current one.
    void updateMapCycle(int distance);
    MapCycleInfo* getCurrentCycleInfo() const { return mCycleInfo; }
    int getCurrentCycle() const { return mCycleInfo->getCycle(); }

    // True when less than one stretch (600 units) is generated above the camera.
    bool needNewMap(float cameraY) const;
    // True once the dog reaches the current cycle's start, until its speed-up is applied.
    bool needSpeedUp(float playerY) const;
    // Gives the dog the current cycle's speed increase (player->increaseSpeed) and marks it done.
    template <class PlayerT>
    void updatePlayerSpeed(PlayerT* player) {
        const int value = takeSpeedUp();
        if (player) player->increaseSpeed(value);
    }
    // Marks the current cycle's speed-up as applied and returns its value.
    int takeSpeedUp();

    std::string infoSectionData() const;
    std::string infoCycleData() const;

private:
    MapLevelManager();
    MapLevelManager(const MapLevelManager&) = delete;
    MapLevelManager& operator=(const MapLevelManager&) = delete;

    std::string mVersion;
    int mInitialDistance = 0;
    int mGeneratedDistance = 0;
    std::unordered_map<int, eng::RefPtr<MapSection>> mSections;
    std::vector<eng::RefPtr<MapCycle>> mCycles;  // index 0, 1, 2, ...
    std::unordered_map<int, eng::RefPtr<PlanetMapCycle>> mPlanetCycles;
    eng::RefPtr<MapCycleInfo> mCycleInfo;
    int mActivePlanet = -1;
};
