// The mastery catalogue ("json/mastery.json") and the values of the selected dog's mastery levels,
// which set the dog's energy capacity, line cost, regeneration and double-star chance at every reset.
#pragma once

#include <string>

#include <rapidjson/document.h>

#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "progression/MasteryData.h"

class MasteryManager {
public:
    static constexpr const char* kCatalogueFile = "json/mastery.json";
    enum MasteryID { MasteryEnergy = 1, MasteryRegenerate = 2, MasteryDoubleStar = 3, MasteryConsume = 4 };

    MasteryManager();
    ~MasteryManager();

    // Reads the catalogue; a text that does not parse leaves the catalogue as it was.
    void loadMasteryData();
    bool loadMasteryDataFromText(const std::string& text);
    static MasteryData* generateSingleMasteryFromJSON(const rapidjson::Value& value);

    MasteryData* getMasteryData(int masteryID) const;
    eng::RefVector<MasteryData*> getMasteryArray() const { return mMasteries; }
    // The name, or "mastery_<id>" for an unknown mastery.
    std::string getMasteryName(int masteryID) const;
    // The selected dog's level of that mastery (at least 1); 1 when no dog is selected.
    int getDogMasteryLevel(int masteryID) const;
    // The value at the selected dog's level; 0 for an unknown mastery.
    float getCurrentMasteryValue(int masteryID) const;

    // Applies the four mastery values to a player about to start a run: capacity (1), line cost (4),
    // regeneration (2), then double-star chance (3). Any type with those four setters will do.
    template <class PlayerT>
    void setPlayerMasteryAttribute(PlayerT* player) const {
        if (!player) {
            ENG_LOGE("error:setPlayerMasteryAttribute: player is null");
            return;
        }
        const float energy = getCurrentMasteryValue(MasteryEnergy);
        const float consume = getCurrentMasteryValue(MasteryConsume);
        const float regenerate = getCurrentMasteryValue(MasteryRegenerate);
        const float doubleStar = getCurrentMasteryValue(MasteryDoubleStar);
        player->setTotalEnergy(energy);
        player->setConsumeRate(consume);
        player->setRegenerateRate(regenerate);
        player->setDoubleStarRate(doubleStar);
    }

private:
    eng::RefVector<MasteryData*> mMasteries;
};
