// The suit catalogue ("json/suit.json") and the suit and level of the selected dog, which decide the
// capsule item a run's capsules give (and its strength) and the passive effect at run start.
#pragma once

#include <string>

#include <rapidjson/document.h>

#include "engine/core/Ref.h"
#include "progression/SuitData.h"

class ItemEffect;

class SuitManager {
public:
    static constexpr const char* kCatalogueFile = "json/suit.json";

    // ItemEffect::Type values and their configuration names.
    enum EffectType {
        EffectNone = 0,
        EffectInvulnerable,
        EffectShield,
        EffectTimeStop,
        EffectSlow,
        EffectGrabStar,
        EffectMissile
    };
    // The type named by a configuration text; 0 for any other text (the names are case-sensitive).
    static int getEffectTypeByName(const std::string& name);
    // The four effects that have a capsule model: invulnerable, time stop, slow and missile.
    static bool isCapsuleItemEffect(int type);

    SuitManager();
    ~SuitManager();

    // Reads the catalogue; a text that does not parse leaves the catalogue as it was.
    void loadSuitData();
    // Catalogue from JSON text (the file's content); false when it does not parse as an array.
    bool loadSuitDataFromText(const std::string& text);
    static SuitData* generateSuitDataFromJSON(const rapidjson::Value& value);

    SuitData* getSuitData(int suitID) const;
    eng::RefVector<SuitData*> getSuitArray() const { return mSuits; }
    std::string getSuitName(int suitID) const;
    int getSelectedSuit() const { return mSelectedSuit; }
    int getSelectedSuitLevel() const { return mSelectedSuitLevel; }

    // The selected dog's suit; set at every dog selection, never stored.
    void setDogSuitAndLevel(int suitID, int level);

    // The capsule effect of the selected suit and its value at the selected level; none and 0 when the
    // suit is unknown or its effect has no capsule.
    void getCapsuleItemEffectAndValue(int& type, float& value) const;
    // The passive effect type of the selected suit and its value; false (none, 0) when there is none.
    bool getPassiveSkillAndValue(int& type, float& value) const;
    // A new effect of the selected suit's passive skill, given the level's value; nullptr when the
    // suit is unknown or has no passive. The dog attaches it at the start of a run.
    ItemEffect* getPassiveItemEffect() const;

private:
    eng::RefVector<SuitData*> mSuits;
    int mSelectedSuit = 1;
    int mSelectedSuitLevel = 1;
};
