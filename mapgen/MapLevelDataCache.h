// The process-wide store of parsed maps: every map the configuration can ask for is parsed once,
// when the main screen is built, and handed to the generator during runs (no file access then).
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Ref.h"
#include "mapgen/MapLevelData.h"

class MapLevelDataCache {
public:
    // First of the five maps loaded after the configuration's maps, map 0 and the tutorial's.
    static constexpr int kExtraMapFirst = 20000;
    static constexpr int kExtraMapCount = 5;

    static MapLevelDataCache* instance();

    // The asset name of a map: "map%d.dat".
    static std::string mapFileName(int mapID);

    // Parses "map<mapID>.dat" and stores it under mapID (replacing an older one). False, with
    // nothing changed, when the file does not exist.
    bool loadMap(int mapID);
    // Empties the store, then loads every map of the configuration's sections
    // (MapLevelManager::getMapList), map 0, the tutorial's map and maps 20000 to 20004.
    void loadAllMap();

    MapLevelData* getMap(int mapID) const;
    bool hasMap(int mapID) const { return mMaps.count(mapID) != 0; }
    // In no particular order.
    std::vector<int> getAvailableMaps() const;
    void clear() { mMaps.clear(); }
    // Every map's lines back in their parsed order (MapLevelData::restoreLineOrder).
    void restoreLineOrder();

private:
    MapLevelDataCache() = default;
    MapLevelDataCache(const MapLevelDataCache&) = delete;
    MapLevelDataCache& operator=(const MapLevelDataCache&) = delete;

    std::unordered_map<int, eng::RefPtr<MapLevelData>> mMaps;
};
