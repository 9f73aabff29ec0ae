// The planets: the planet catalogue ("json/planet.json"), which planets are open and which is
// selected. Planet 1 is always open; any other opens once its whole dog team is unlocked. The open
// states and the selection live in the key-value store.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "engine/core/Ref.h"
#include "progression/PlanetData.h"

class PlanetManager {
public:
    static constexpr const char* kCatalogueFile = "json/planet.json";
    static constexpr const char* kKeySelected = "planet_selected";
    static constexpr const char* kKeyUnlockPrefix = "planet_unlock";

    static PlanetManager* instance();
    static void destroyInstance();

    void setup();
    void loadData();
    // Catalogue from JSON text; false (catalogue untouched) when it is not a JSON object.
    bool loadDataFromText(const std::string& text);
    // The ID in a member name "planet_<digits>"; false for any other name.
    static bool parsePlanetMemberName(const std::string& name, int& planetID);
    static PlanetData* generateSinglePlanetFromJSON(const rapidjson::Value& value);
    void addPlanetData(PlanetData* planet);
    void loadGameData();

    // Catalogue planet IDs, ascending.
    std::vector<int> getPlanetList() const;
    PlanetData* getPlanetData(int planetID) const;
    // The name, or "Earth" for an unknown planet.
    std::string getPlanetName(int planetID) const;

    int getSelectedPlanet() const { return mSelectedPlanet; }
    void selectPlanet(int planetID);

    bool isPlanetUnLocked(int planetID) const;
    void setPlanetLockStatus(int planetID, bool open);
    void unlockPlanet(int planetID) { setPlanetLockStatus(planetID, true); }
    void unlockAllPlanet();
    void lockAllPlanet();
    bool isPlanetReadyToUnlock(int planetID) const;
    int getUnlockedDogs(int planetID) const;
    int getPlanetWithDog(int dogID) const;
    int getBestDistance(int planetID) const;
    // Opens every closed planet whose team is complete; returns those planets, ascending.
    std::vector<int> getNewUnlockedPlanets();

    // "planet_unlock_<id>"
    static std::string unlockKey(int planetID);

    std::string infoGameData() const;
    std::string infoPlanetData() const;

private:
    PlanetManager();
    ~PlanetManager();
    PlanetManager(const PlanetManager&) = delete;
    PlanetManager& operator=(const PlanetManager&) = delete;

    std::map<int, bool> mLockStatus;
    std::map<int, eng::RefPtr<PlanetData>> mPlanets;
    int mSelectedPlanet = 1;
};
