/*
 * Reads the level configuration from JSON and tracks a run's progress through it. Loading fills
 * the sections, the cycles of each planet and the active cycle list, which setMapCycleForPlanet
 * can replace. In a run, setup opens the first cycle, updateMapCycle moves on when a distance
 * leaves the current one, and needSpeedUp and takeSpeedUp hand out each cycle's speed increase
 * once. These calls share one MapCycleInfo. Loading must come before setup, because without cycles
 * there is nothing to open.
 */
#include "mapgen/MapLevelManager.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "mapgen/MapConstants.h"
#include "util/ContentLimits.h"
#include "util/JSONHelper.h"

using kelvane::JSONHelper;

namespace {
const rapidjson::Value& emptyObject() {
    // Static, so the reference handed out stays valid after the call; asObject's callers keep it
    // while they read their keys.
    static const rapidjson::Value object(rapidjson::kObjectType);
    return object;
}
// Entries of the configuration are objects; anything else reads as an object without members so
// that every key takes its default.
const rapidjson::Value& asObject(const rapidjson::Value& value) {
    return value.IsObject() ? value : emptyObject();
}
// Adds in 64 bits and caps the result, so a far end distance cannot wrap to a negative one:
// 2147483000 + 1200 gives 2147483647.
int saturatedAdd(int a, int b) {
    const int64_t sum = static_cast<int64_t>(a) + b;
    if (sum > INT32_MAX) return INT32_MAX;
    if (sum < INT32_MIN) return INT32_MIN;
    return static_cast<int>(sum);
}
}  // namespace

MapLevelManager* MapLevelManager::instance() {
    // Created on first use and kept for the whole process.
    static MapLevelManager* manager = new MapLevelManager();
    return manager;
}

MapLevelManager::MapLevelManager() : mCycleInfo(new MapCycleInfo()) {
    mCycleInfo->release();  // the RefPtr holds the only reference
}

bool MapLevelManager::loadConfig() {
    eng::FileUtils& files = eng::FileUtils::instance();
    if (!files.isFileExist(kConfigFile)) {
        ENG_LOGE("MapLevelManager::loadConfig: %s not found", kConfigFile);
        return false;
    }
    return loadConfigFromString(files.getStringFromFile(kConfigFile));
}

// Nothing is assigned until the document has parsed and its four top-level members have the right
// types, so a false return leaves the previous configuration working. Faults inside single entries
// do not fail the load; those entries take default values.
bool MapLevelManager::loadConfigFromString(const std::string& text) {
    rapidjson::Document doc;
    // Iterative parsing: a deeply nested document cannot exhaust the stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    if (doc.HasParseError()) {
        ENG_LOGE("MapLevelManager::loadConfig: %s does not parse (error %d at offset %lu)", kConfigFile,
                 static_cast<int>(doc.GetParseError()), static_cast<unsigned long>(doc.GetErrorOffset()));
        return false;
    }
    // Check the whole shape first: a broken document must not leave half a configuration.
    const rapidjson::Value* version = JSONHelper::findMember(doc, "version");
    const rapidjson::Value* sections = JSONHelper::findMember(doc, "sectionList");
    const rapidjson::Value* cycles = JSONHelper::findMember(doc, "cycleList");
    const rapidjson::Value* planets = JSONHelper::findMember(doc, "planetMap");
    if (!version || !version->IsString() || !sections || !sections->IsArray() || !cycles ||
        !cycles->IsArray() || !planets || !planets->IsObject()) {
        ENG_LOGE("MapLevelManager::loadConfig: %s lacks version, sectionList, cycleList or planetMap",
                 kConfigFile);
        return false;
    }

    mVersion.assign(version->GetString(), version->GetStringLength());

    mSections.clear();
    for (const auto& value : sections->GetArray()) {
        MapSection* section = parseMapSection(value);
        // The map's reference keeps the auto-released section alive. When two sections share an ID
        // the later one wins, and all sections without an "id" share 0.
        mSections[section->getSectionID()] = section;
    }

    mCycles.clear();
    // Document order matters: a cycle's position in this list is the index a run counts through.
    for (const auto& value : cycles->GetArray()) mCycles.emplace_back(parseMapCycle(value));

    // The document replaces the whole configuration: a planet it no longer lists has no cycles.
    mPlanetCycles.clear();
    parsePlanetDataMap(*planets);

    // The list in place is "cycleList", no planet's; install the first planet's if it has one.
    mActivePlanet = -1;
    // Resetting mActivePlanet first gets this call past its early return when planet 1 was already
    // active before a reload. If the document has no planet 1, "cycleList" stays in place.
    setMapCycleForPlanet(1);
    return true;
}

// An entry that is no object still gives a section, with ID 0 and maps 1 to 5.
MapSection* MapLevelManager::parseMapSection(const rapidjson::Value& value) {
    const rapidjson::Value& object = asObject(value);
    MapSection* section = MapSection::create();
    section->setSectionID(JSONHelper::getInt(object, "id", 0));
    section->setMapStart(JSONHelper::getInt(object, "start", 1));
    section->setMapEnd(JSONHelper::getInt(object, "end", 5));
    return section;
}

MapCycle* MapLevelManager::parseMapCycle(const rapidjson::Value& value) {
    const rapidjson::Value& object = asObject(value);
    MapCycle* cycle = MapCycle::create();
    cycle->setName(JSONHelper::getString(object, "name", "unknown"));
    const int increase = JSONHelper::getInt(object, "increaseSpeed", 0);
    if (!content::kIncreaseSpeed.contains(increase))
        ENG_LOGW("MapLevelManager: cycle \"%s\": increaseSpeed %d clamped to %g..%g",
                 cycle->getName().c_str(), increase, content::kIncreaseSpeed.low,
                 content::kIncreaseSpeed.high);
    // The warning above reports the value as written; the run only ever sees the clamped one.
    cycle->setIncreaseSpeed(static_cast<int>(content::kIncreaseSpeed.clamp(increase)));
    std::vector<int> sections;
    JSONHelper::getJsonIntArray(object, "sectionList", sections);
    // Also sets the cycle's total distance, so it has to be called even with an empty list. Three
    // sections make 3 * 600 = 1800 units.
    cycle->setSection(sections);
    return cycle;
}

// A value that is no array still gives a planet, with an empty cycle list, so getPlanetCycle finds
// it.
PlanetMapCycle* MapLevelManager::parsePlanetMapCycle(int planetID, const rapidjson::Value& value) {
    PlanetMapCycle* planet = PlanetMapCycle::create();
    planet->setPlanetID(planetID);
    if (value.IsArray()) {
        for (const auto& cycle : value.GetArray()) planet->addCycle(parseMapCycle(cycle));
    } else {
        ENG_LOGW("MapLevelManager::parsePlanetMapCycle: planet %d has no cycle array", planetID);
    }
    return planet;
}

void MapLevelManager::parsePlanetDataMap(const rapidjson::Value& value) {
    if (!value.IsObject()) return;
    for (auto it = value.MemberBegin(); it != value.MemberEnd(); ++it) {
        const std::string key(it->name.GetString(), it->name.GetStringLength());
        const int planetID = planetIDFromKey(key);
        PlanetMapCycle* planet = parsePlanetMapCycle(planetID, it->value);
        ENG_LOGD("debug: key=%s planetID=%d", key.c_str(), planetID);
        ENG_LOGD("debug:\n%s\n", planet->info().c_str());
        // Keys that read as the same ID replace one another, the last one staying. This includes
        // keys without a readable number, which all become planet 0.
        addPlantMapCycle(planet);
    }
}

void MapLevelManager::addPlantMapCycle(PlanetMapCycle* planetCycle) {
    if (!planetCycle) return;
    mPlanetCycles[planetCycle->getPlanetID()] = planetCycle;
}

// "planet_002" gives 2, "planet_-12" gives -12 and "planet_0012" gives 1, as only "001" is read. A
// wrong prefix or a missing number gives 0, the same as "planet_000".
int MapLevelManager::planetIDFromKey(const std::string& key) {
    // Same reading as sscanf(key, "planet_%03d"): the prefix must match, white space is skipped,
    // then at most three characters (sign included) form the number.
    static const std::string kPrefix = "planet_";
    if (key.compare(0, kPrefix.size(), kPrefix) != 0) return 0;
    size_t pos = kPrefix.size();
    while (pos < key.size() && (key[pos] == ' ' || (key[pos] >= '\t' && key[pos] <= '\r'))) ++pos;
    // Fixed before the sign is skipped, so that a sign uses up one of the three characters. The
    // value thus stays within -99 to 999 and cannot overflow.
    const size_t limit = pos + 3;
    bool negative = false;
    if (pos < key.size() && (key[pos] == '+' || key[pos] == '-')) {
        negative = key[pos] == '-';
        ++pos;
    }
    int value = 0;
    bool anyDigit = false;
    for (; pos < key.size() && pos < limit && key[pos] >= '0' && key[pos] <= '9'; ++pos) {
        value = value * 10 + (key[pos] - '0');
        anyDigit = true;
    }
    if (!anyDigit) return 0;
    return negative ? -value : value;
}

// An unknown planet leaves the current list and mActivePlanet unchanged. The cycle info is not
// touched either: the range in progress still comes from the old list until setup or the next
// change of cycle.
void MapLevelManager::setMapCycleForPlanet(int planetID) {
    if (planetID == mActivePlanet) return;
    PlanetMapCycle* planet = getPlanetCycle(planetID);
    if (!planet) {
        ENG_LOGW("MapLevelManager: cycle is nullptr. planetID=%d", planetID);
        return;
    }
    mActivePlanet = planetID;
    mCycles.clear();
    for (MapCycle* cycle : planet->getCycleList()) mCycles.emplace_back(cycle);
}

PlanetMapCycle* MapLevelManager::getPlanetCycle(int planetID) const {
    auto it = mPlanetCycles.find(planetID);
    return it == mPlanetCycles.end() ? nullptr : it->second.get();
}

MapSection* MapLevelManager::getSectionByID(int sectionID) const {
    auto it = mSections.find(sectionID);
    return it == mSections.end() ? nullptr : it->second.get();
}

MapCycle* MapLevelManager::getMapCycle(int index) const {
    if (mCycles.empty()) return nullptr;
    // Negative values are dealt with before the cast to size_t, which would turn them into huge
    // ones. With 3 cycles, index 7 gives the last, index 2.
    if (index < 0) index = 0;
    if (static_cast<size_t>(index) >= mCycles.size()) index = static_cast<int>(mCycles.size()) - 1;
    return mCycles[static_cast<size_t>(index)].get();
}

// Appends to `out` without emptying it. IDs covered by two sections are listed twice and count
// twice towards the overall cap.
void MapLevelManager::getMapList(std::vector<int>& out) const {
    // In section order, so that a cap keeps the same (first) sections every time.
    std::vector<const MapSection*> sections;
    sections.reserve(mSections.size());
    for (const auto& entry : mSections) sections.push_back(entry.second.get());
    std::sort(sections.begin(), sections.end(),
              [](const MapSection* a, const MapSection* b) { return a->getSectionID() < b->getSectionID(); });
    size_t listed = 0;
    for (const MapSection* section : sections) {
        // 64-bit values keep the length below from overflowing for extreme ranges, and let the
        // loop pass an end of INT32_MAX and stop. A section whose end lies below its start lists
        // nothing.
        const int64_t start = section->getMapStart();
        int64_t end = section->getMapEnd();
        if (end - start + 1 > kMaxMapsPerSection) {
            ENG_LOGE(
                "MapLevelManager::getMapList: section %d lists maps %d to %d; only the first %d are used",
                section->getSectionID(), section->getMapStart(), section->getMapEnd(), kMaxMapsPerSection);
            end = start + kMaxMapsPerSection - 1;
        }
        for (int64_t id = start; id <= end; ++id) {
            if (++listed > static_cast<size_t>(kMaxMapsInAll)) {
                ENG_LOGE(
                    "MapLevelManager::getMapList: the sections list more than %d maps; only the first %d are "
                    "used",
                    kMaxMapsInAll, kMaxMapsInAll);
                return;
            }
            out.push_back(static_cast<int>(id));
        }
    }
}

void MapLevelManager::setup(int initialDistance) {
    mInitialDistance = initialDistance;
    // Starts level with the run, so needNewMap asks for the first map once the camera is less than
    // kMapHeight below this point.
    mGeneratedDistance = initialDistance;
    updateCycleInfo(0, initialDistance);
}

void MapLevelManager::updateCycleInfo(int cycleIndex, int startDistance) {
    MapCycle* cycle = getMapCycle(cycleIndex);
    if (!cycle) {
        ENG_LOGE("updateCycleInfo: cycleData is nullptr");
        return;
    }
    // Stores the index unclamped, so it goes on counting while getMapCycle repeats the last cycle.
    mCycleInfo->setCycle(cycleIndex);
    mCycleInfo->setStartDistance(startDistance);
    // A cycle of three sections opened at 1200 ends at 1200 + 1800 = 3000.
    mCycleInfo->setEndDistance(saturatedAdd(startDistance, cycle->getTotalDistance()));
    // Arms the speed increase again, also when the last cycle repeats.
    mCycleInfo->setHasSpeedUp(false);
    mCycleInfo->setSpeedUpValue(cycle->getIncreaseSpeed());
}

void MapLevelManager::setNextMapCycle() {
    const int next = mCycleInfo->getCycle() < INT32_MAX ? mCycleInfo->getCycle() + 1 : INT32_MAX;
    // The new cycle starts exactly where the old one ended, so no distance falls between them. The
    // index stops at INT32_MAX instead of overflowing.
    updateCycleInfo(next, mCycleInfo->getEndDistance());
}

// Moves one cycle at most per call, and a distance below the start counts as outside too.
// Distances should therefore rise in steps no longer than a cycle. In a range of 1200 to 3000,
// 2999 stays and 3000 moves on.
void MapLevelManager::updateMapCycle(int distance) {
    if (mCycleInfo->isInRange(distance)) return;
    setNextMapCycle();
}

// With maps generated up to 1800, a camera at 1200 needs none yet; just above 1200 it does.
bool MapLevelManager::needNewMap(float cameraY) const {
    return static_cast<float>(mGeneratedDistance) < cameraY + static_cast<float>(kMapHeight);
}

bool MapLevelManager::needSpeedUp(float playerY) const {
    if (mCycleInfo->getHasSpeedUp()) return false;
    // A cycle can be opened before the player gets there, so the increase waits until the player
    // reaches its start.
    return playerY >= static_cast<float>(mCycleInfo->getStartDistance());
}

// Marks the increase as used, so needSpeedUp stays false until another cycle is opened.
int MapLevelManager::takeSpeedUp() {
    mCycleInfo->setHasSpeedUp(true);
    return mCycleInfo->getSpeedUpValue();
}

std::string MapLevelManager::infoSectionData() const {
    std::string text = "Section Count: " + std::to_string(mSections.size()) + "\n";
    for (const auto& entry : mSections) {
        text += "id=" + std::to_string(entry.first) + " data=[" + entry.second->toString() + "]\n";
    }
    return text;
}

std::string MapLevelManager::infoCycleData() const {
    std::string text = "Cycle Count: " + std::to_string(mCycles.size()) + "\n";
    for (size_t i = 0; i < mCycles.size(); ++i) {
        // The id printed is the position in the active list, as getMapCycle takes it.
        text += "id=" + std::to_string(i) + " data=[" + mCycles[i]->toString() + "]\n";
    }
    return text;
}
