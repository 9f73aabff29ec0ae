/*
 * Keeps the planet catalogue, the selected planet and which planets are open. The catalogue comes
 * from a JSON file, selection and locks from the key-value store, and setup() reads them in that
 * order. Changes go to memory and are flushed to the store at once. Whether a planet may open
 * depends on DogManager: all dogs of its team must be unlocked, and getNewUnlockedPlanets() turns
 * that state into opened planets. Planet 1 is open at all times, and both the lock getter and the
 * setter treat it specially.
 */
#include "progression/PlanetManager.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/KeyValueStore.h"
#include "progression/DogManager.h"
#include "progression/GameManager.h"
#include "progression/PlayerRecord.h"
#include "util/JSONHelper.h"

using kelvane::JSONHelper;

namespace {
PlanetManager* gInstance = nullptr;
}

PlanetManager* PlanetManager::instance() {
    if (!gInstance) gInstance = new PlanetManager();
    return gInstance;
}

void PlanetManager::destroyInstance() {
    delete gInstance;
    gInstance = nullptr;
}

PlanetManager::PlanetManager() = default;

PlanetManager::~PlanetManager() = default;

void PlanetManager::setup() {
    // The catalogue must be there first: loadGameData() checks the stored selection against it and
    // reads one lock per catalogue planet.
    loadData();
    loadGameData();
}

void PlanetManager::loadData() {
    loadDataFromText(eng::FileUtils::instance().getStringFromFile(kCatalogueFile));
}

bool PlanetManager::parsePlanetMemberName(const std::string& name, int& planetID) {
    static const std::string prefix = "planet_";
    // Gives the number after "planet_", or false with planetID untouched. "planet_12x" gives 12,
    // while "planet_" and "planet_x" fail for want of a digit.
    if (name.compare(0, prefix.size(), prefix) != 0) return false;
    // Every digit counts ("planet_01" is 1, "planet_123" is 123); text after the digits is ignored.
    size_t pos = prefix.size();
    long long value = 0;
    const size_t start = pos;
    // isdigit is undefined for negative char values, hence the cast to unsigned char.
    while (pos < name.size() && std::isdigit(static_cast<unsigned char>(name[pos]))) {
        value = value * 10 + (name[pos++] - '0');
        // Testing after every digit stops a long run of digits before it can overflow value, and
        // ensures the result fits an int.
        if (value > 1000000000LL) return false;
    }
    if (pos == start) return false;
    planetID = static_cast<int>(value);
    return true;
}

bool PlanetManager::loadDataFromText(const std::string& text) {
    rapidjson::Document document;
    document.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    if (document.HasParseError() || !document.IsObject()) return false;
    // Existing planets are not cleared, so a second load adds to them or replaces those with the
    // same ID. A bad member is logged and skipped; false means that the text as a whole was
    // refused.
    for (auto it = document.MemberBegin(); it != document.MemberEnd(); ++it) {
        const std::string name(it->name.GetString(), it->name.GetStringLength());
        int planetID = 0;
        if (!parsePlanetMemberName(name, planetID)) {
            ENG_LOGE("PlanetManager: member \"%s\" does not name a planet", name.c_str());
            continue;
        }
        if (!it->value.IsObject()) {
            ENG_LOGE("PlanetManager: planet \"%s\" is not an object", name.c_str());
            continue;
        }
        PlanetData* planet = generateSinglePlanetFromJSON(it->value);
        // The ID comes from the member's name, not from its body, so it is set here and must be
        // set before addPlanetData(), which uses it as the key.
        planet->setPlanetID(planetID);
        addPlanetData(planet);
    }
    return true;
}

PlanetData* PlanetManager::generateSinglePlanetFromJSON(const rapidjson::Value& value) {
    PlanetData* planet = PlanetData::create();
    planet->setName(JSONHelper::getString(value, "name", ""));
    planet->setmUnlockStatement(JSONHelper::getString(value, "unlockInfo", ""));
    std::vector<int> dogs;
    JSONHelper::getJsonIntArray(value, "dogs", dogs);
    planet->setDogList(dogs);
    // Without a first background the layers get an empty name, which the background layer skips.
    if (!JSONHelper::findMember(value, "background1"))
        ENG_LOGW("PlanetManager: a planet has no \"background1\"");
    const std::string first = JSONHelper::getString(value, "background1", "");
    planet->setFirstBg(first);
    // A planet with no second background uses the first one for both.
    planet->setSecondBg(JSONHelper::getString(value, "background2", first));
    return planet;
}

void PlanetManager::addPlanetData(PlanetData* planet) {
    if (!planet) {
        ENG_LOGE("PlanetManager: planetData is null");
        return;
    }
    // A planet with the same ID is replaced, so of "planet_1" and "planet_01" the later one stays.
    mPlanets[planet->getPlanetID()] = planet;
}

std::string PlanetManager::unlockKey(int planetID) {
    char key[48];
    std::snprintf(key, sizeof(key), "%s_%d", kKeyUnlockPrefix, planetID);
    return key;
}

void PlanetManager::loadGameData() {
    eng::KeyValueStore* store = eng::KeyValueStore::shared();
    if (!store) {
        ENG_LOGE("PlanetManager.load: userDefault not available");
        return;
    }
    mSelectedPlanet = store->getIntegerForKey(kKeySelected, 1);
    // A stored planet that the catalogue does not have (an old build's, a damaged value) gives way to
    // the first planet for this session; nothing is written until the player chooses one.
    if (!mPlanets.empty() && !mPlanets.count(mSelectedPlanet)) {
        ENG_LOGW("PlanetManager: the selected planet %d does not exist; planet %d is shown", mSelectedPlanet,
                 mPlanets.begin()->first);
        // The map is sorted, so this is the lowest ID: with planets 2 and 5 and a stored 9, planet
        // 2 is selected.
        mSelectedPlanet = mPlanets.begin()->first;
    }
    // The locks are rebuilt from the store, where an absent key means closed and any number but 0
    // means open.
    mLockStatus.clear();
    for (const auto& entry : mPlanets)
        mLockStatus[entry.first] = store->getIntegerForKey(unlockKey(entry.first), 0) != 0;
    // Set after the loop so that a stored 0 cannot close planet 1.
    mLockStatus[1] = true;
}

std::vector<int> PlanetManager::getPlanetList() const {
    std::vector<int> ids;
    for (const auto& entry : mPlanets) ids.push_back(entry.first);
    return ids;
}

PlanetData* PlanetManager::getPlanetData(int planetID) const {
    auto it = mPlanets.find(planetID);
    return it == mPlanets.end() ? nullptr : it->second.get();
}

std::string PlanetManager::getPlanetName(int planetID) const {
    PlanetData* planet = getPlanetData(planetID);
    return planet ? planet->getName() : "Earth";
}

void PlanetManager::selectPlanet(int planetID) {
    // The screens report the planet they show; only a change is the player's choice. (A stored planet
    // that did not exist stays stored until the player picks another.)
    if (planetID == mSelectedPlanet) return;
    // Memory changes before the store is checked, so without a store the choice still holds for
    // this session.
    mSelectedPlanet = planetID;
    eng::KeyValueStore* store = eng::KeyValueStore::shared();
    if (!store) {
        ENG_LOGE("setSelectedPlanet: userDefault not available");
        return;
    }
    store->setIntegerForKey(kKeySelected, planetID);
    store->flush();
}

bool PlanetManager::isPlanetUnLocked(int planetID) const {
    if (planetID == 1) return true;
    auto it = mLockStatus.find(planetID);
    // A planet with no lock entry, such as an unknown ID, counts as closed.
    return it != mLockStatus.end() && it->second;
}

void PlanetManager::setPlanetLockStatus(int planetID, bool open) {
    if (planetID == 1) return;
    eng::KeyValueStore* store = eng::KeyValueStore::shared();
    // Here the store is checked before memory changes, the reverse of selectPlanet(): without a
    // store the lock stays as it was.
    if (!store) {
        ENG_LOGE("PlanetManager.setPlanetLockStatus: userDefault not available");
        return;
    }
    mLockStatus[planetID] = open;
    store->setIntegerForKey(unlockKey(planetID), open ? 1 : 0);
    store->flush();
}

void PlanetManager::unlockAllPlanet() {
    for (const auto& entry : mPlanets) setPlanetLockStatus(entry.first, true);
}

void PlanetManager::lockAllPlanet() {
    // Planet 1 stays open, because setPlanetLockStatus() ignores it.
    for (const auto& entry : mPlanets) setPlanetLockStatus(entry.first, false);
}

bool PlanetManager::isPlanetReadyToUnlock(int planetID) const {
    PlanetData* planet = getPlanetData(planetID);
    if (!planet) return false;
    DogManager* dogs = DogManager::instance();
    // One dog that is not unlocked is enough to refuse. A planet with an empty team passes the
    // loop and counts as ready.
    for (int dogID : planet->getDogList())
        if (dogs->getUnlockStatus(dogID) != DogManager::DogUnlocked) return false;
    return true;
}

int PlanetManager::getUnlockedDogs(int planetID) const {
    PlanetData* planet = getPlanetData(planetID);
    if (!planet) return 0;
    DogManager* dogs = DogManager::instance();
    // For a team of 1, 2, 3 with dogs 1 and 3 unlocked this gives 2. An unknown planet gives 0,
    // the same as a team with none unlocked.
    return static_cast<int>(
        std::count_if(planet->getDogList().begin(), planet->getDogList().end(),
                      [dogs](int dogID) { return dogs->getUnlockStatus(dogID) == DogManager::DogUnlocked; }));
}

int PlanetManager::getPlanetWithDog(int dogID) const {
    for (const auto& entry : mPlanets) {
        const auto& team = entry.second->getDogList();
        // If several teams include the dog, the planet with the lowest ID is returned, as the map
        // is walked in ascending order.
        if (std::find(team.begin(), team.end(), dogID) != team.end()) return entry.first;
    }
    ENG_LOGW("cannot find planet with dog%02d!", dogID);
    return -1;
}

int PlanetManager::getBestDistance(int planetID) const {
    return GameManager::instance()->getPlayerRecord()->getPlanetRecord(PlayerRecord::KeyBestDistance,
                                                                       planetID);
}

std::vector<int> PlanetManager::getNewUnlockedPlanets() {
    std::vector<int> opened;
    for (int planetID : getPlanetList()) {
        // Planets already open are passed over, so one opened by this call is not reported by the
        // next; the caller has to use the list when it gets it.
        if (isPlanetUnLocked(planetID) || !isPlanetReadyToUnlock(planetID)) continue;
        unlockPlanet(planetID);
        // Only a planet that really opened is announced (without a store nothing opens).
        if (isPlanetUnLocked(planetID)) opened.push_back(planetID);
    }
    return opened;
}

std::string PlanetManager::infoGameData() const {
    std::string text = "Game Information:\nSelected Planet: " + std::to_string(mSelectedPlanet) + "\n";
    for (int planetID : getPlanetList())
        text += "planet " + std::to_string(planetID) +
                ": unlocked=" + std::to_string(isPlanetUnLocked(planetID) ? 1 : 0) + "\n";
    return text;
}

std::string PlanetManager::infoPlanetData() const {
    std::string text = "infoPlanetData: count=" + std::to_string(mPlanets.size()) + "\n";
    for (const auto& entry : mPlanets) text += entry.second->toString() + "\n";
    return text;
}
