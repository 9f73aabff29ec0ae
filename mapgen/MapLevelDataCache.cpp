/*
 * Parses map files into MapLevelData objects and keeps them by map ID in one store for the whole
 * process. loadAllMap takes its IDs from MapLevelManager, so the configuration has to be loaded
 * first; getMap then answers from memory. The maps handed out are shared and change in use, since
 * picking lines reorders them, which restoreLineOrder undoes.
 */
#include "mapgen/MapLevelDataCache.h"

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "mapgen/MapConstants.h"
#include "mapgen/MapLevelManager.h"

MapLevelDataCache* MapLevelDataCache::instance() {
    // Created on first use and kept for the whole process.
    static MapLevelDataCache* cache = new MapLevelDataCache();
    return cache;
}

std::string MapLevelDataCache::mapFileName(int mapID) {
    return "map" + std::to_string(mapID) + ".dat";
}

bool MapLevelDataCache::loadMap(int mapID) {
    const std::string name = mapFileName(mapID);
    // Checked here because load returns true even for a missing file, which would be stored as an
    // empty map.
    if (!eng::FileUtils::instance().isFileExist(name)) return false;
    eng::RefPtr<MapLevelData> map(new MapLevelData());
    map->release();  // the RefPtr holds the only reference
    map->load(name);
    mMaps[mapID] = map;
    return true;
}

void MapLevelDataCache::loadAllMap() {
    mMaps.clear();
    std::vector<int> ids;
    MapLevelManager::instance()->getMapList(ids);
    ids.push_back(0);
    ids.push_back(kTutorialMapID);
    for (int i = 0; i < kExtraMapCount; ++i) ids.push_back(kExtraMapFirst + i);
    // A broken level.json may name thousands of missing maps: the first few are named, the rest counted.
    constexpr int kNamedMissing = 10;
    int missing = 0;
    for (int id : ids) {
        if (loadMap(id)) continue;
        if (++missing <= kNamedMissing) ENG_LOGW("loadAllMap: fail to load %d", id);
    }
    if (missing > kNamedMissing) ENG_LOGW("loadAllMap: %d more maps missing", missing - kNamedMissing);
}

// The store keeps the reference; a caller needing the map beyond a reload or clear must retain it.
MapLevelData* MapLevelDataCache::getMap(int mapID) const {
    auto it = mMaps.find(mapID);
    return it == mMaps.end() ? nullptr : it->second.get();
}

std::vector<int> MapLevelDataCache::getAvailableMaps() const {
    std::vector<int> ids;
    ids.reserve(mMaps.size());
    for (const auto& entry : mMaps) ids.push_back(entry.first);
    return ids;
}

void MapLevelDataCache::restoreLineOrder() {
    for (auto& entry : mMaps)
        if (entry.second) entry.second->restoreLineOrder();
}
