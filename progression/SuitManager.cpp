/*
 * Loads the suit catalogue from JSON and answers which effect the selected suit gives. Loading
 * turns each array element into a SuitData, translating effect names into integer types and
 * limiting the level values. Afterwards setDogSuitAndLevel stores a suit ID and a level, and the
 * capsule and passive queries look that suit up again on each call. Both queries read the same
 * value list of the suit, so they return the same strength at a given level.
 */
#include "progression/SuitManager.h"

#include <rapidjson/document.h>

#include "actors/ItemEffect.h"
#include "actors/ItemEffectFactory.h"
#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "util/ContentLimits.h"
#include "util/JSONHelper.h"

using kelvane::JSONHelper;

namespace {

struct EffectName {
    const char* name;
    int type;
};
// Spellings must match the catalogue exactly, including case.
const EffectName kEffectNames[] = {
    {"invulnerable", SuitManager::EffectInvulnerable}, {"shield", SuitManager::EffectShield},
    {"timeStop", SuitManager::EffectTimeStop},         {"slow", SuitManager::EffectSlow},
    {"grabStar", SuitManager::EffectGrabStar},         {"missile", SuitManager::EffectMissile},
};

// Every member of a suit is required: a missing one is logged and read as its zero value.
void checkRequired(const rapidjson::Value& value, const char* name) {
    if (!JSONHelper::findMember(value, name)) ENG_LOGW("SuitManager: suit member \"%s\" is missing", name);
}

}  // namespace

// Empty and unlisted names both give EffectNone, so a misspelt effect in the catalogue loads as no
// effect, without a log line.
int SuitManager::getEffectTypeByName(const std::string& name) {
    for (const EffectName& entry : kEffectNames)
        if (name == entry.name) return entry.type;
    return EffectNone;
}

// Shield and grab star are left out: a suit with one of these as its item effect gets EffectNone
// from getCapsuleItemEffectAndValue.
bool SuitManager::isCapsuleItemEffect(int type) {
    return type == EffectInvulnerable || type == EffectTimeStop || type == EffectSlow ||
           type == EffectMissile;
}

SuitManager::SuitManager() = default;

SuitManager::~SuitManager() = default;

void SuitManager::loadSuitData() {
    const std::string text = eng::FileUtils::instance().getStringFromFile(kCatalogueFile);
    ENG_LOGD("suit json content:\n%s", text.c_str());
    loadSuitDataFromText(text);
}

// Returns true once the text is an array, even if some entries were skipped or the array is empty.
bool SuitManager::loadSuitDataFromText(const std::string& text) {
    rapidjson::Document document;
    // Iterative parsing keeps deeply nested text from using up the call stack.
    document.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    if (document.HasParseError() || !document.IsArray()) {
        ENG_LOGE("SuitManager::loadSuitData: %s does not hold a JSON array of suits", kCatalogueFile);
        return false;
    }
    // Cleared only after the text has proved usable, so a failed load leaves the previous
    // catalogue in place.
    mSuits.clear();
    for (const auto& element : document.GetArray()) {
        SuitData* suit = generateSuitDataFromJSON(element);
        if (suit) mSuits.pushBack(suit);
    }
    return true;
}

// Null only for an entry that is not an object. Missing members are logged but the suit is still
// built, with 0, empty text or no effect in their place.
SuitData* SuitManager::generateSuitDataFromJSON(const rapidjson::Value& value) {
    if (!value.IsObject()) {
        ENG_LOGE("SuitManager: a suit entry is not an object");
        return nullptr;
    }
    for (const char* name : {"suitID", "name", "info", "maxLevel", "icon", "valueIcon", "displayFormat",
                             "passive", "item", "value", "price"})
        checkRequired(value, name);
    SuitData* suit = SuitData::create();
    suit->setSuitID(JSONHelper::getInt(value, "suitID", 0));
    suit->setName(JSONHelper::getString(value, "name", ""));
    suit->setInfo(JSONHelper::getString(value, "info", ""));
    suit->setMaxLevel(JSONHelper::getInt(value, "maxLevel", 0));
    suit->setCharIcon(JSONHelper::getString(value, "icon", ""));
    suit->setItemIcon(JSONHelper::getString(value, "valueIcon", ""));
    suit->setDisplayFormat(JSONHelper::getString(value, "displayFormat", ""));
    suit->setPassiveSkill(getEffectTypeByName(JSONHelper::getString(value, "passive", "")));
    suit->setItemEffect(getEffectTypeByName(JSONHelper::getString(value, "item", "")));
    std::vector<float> values;
    JSONHelper::getJsonFloatArray(value, "value", values);
    int clamped = 0;
    // Values are limited one by one and counted, so a bad list gives one warning per suit rather
    // than one per value.
    for (float v : values) suit->addLevelValue(content::clampCounted(v, content::kSuitValue, clamped));
    if (clamped > 0)
        ENG_LOGW("SuitManager: suit %d: %d values outside %g..%g clamped", suit->getSuitID(), clamped,
                 content::kSuitValue.low, content::kSuitValue.high);
    std::vector<int> prices;
    JSONHelper::getJsonIntArray(value, "price", prices);
    for (int p : prices) suit->addLevelPrice(p);
    return suit;
}

// Searches in catalogue order; if two suits share an ID, the first one wins.
SuitData* SuitManager::getSuitData(int suitID) const {
    for (SuitData* suit : mSuits)
        if (suit->getSuitID() == suitID) return suit;
    return nullptr;
}

std::string SuitManager::getSuitName(int suitID) const {
    SuitData* suit = getSuitData(suitID);
    return suit ? suit->getName() : std::string();
}

// Nothing is checked here. An unknown suit ID shows up later, when the queries below find no suit
// and report no effect.
void SuitManager::setDogSuitAndLevel(int suitID, int level) {
    mSelectedSuit = suitID;
    mSelectedSuitLevel = level;
}

void SuitManager::getCapsuleItemEffectAndValue(int& type, float& value) const {
    // Both outputs are set before any early return, so the caller gets EffectNone and 0 whenever
    // the suit has no capsule effect.
    type = EffectNone;
    value = 0.0f;
    SuitData* suit = getSuitData(mSelectedSuit);
    if (!suit) {
        ENG_LOGD("debug: suit is null. %d", mSelectedSuit);
        return;
    }
    if (!isCapsuleItemEffect(suit->getItemEffect())) {
        ENG_LOGD("debug: not capsule item. %d type=%d", mSelectedSuit, suit->getItemEffect());
        return;
    }
    type = suit->getItemEffect();
    value = suit->getLevelValue(mSelectedSuitLevel);
}

// Unlike the capsule query, this accepts every named effect, shield and grab star included. False
// means an unknown suit or one without a passive effect.
bool SuitManager::getPassiveSkillAndValue(int& type, float& value) const {
    type = EffectNone;
    value = 0.0f;
    SuitData* suit = getSuitData(mSelectedSuit);
    if (!suit || suit->getPassiveSkill() == EffectNone) return false;
    type = suit->getPassiveSkill();
    value = suit->getLevelValue(mSelectedSuitLevel);
    return true;
}

// Asks the factory for an effect on each call and gives it the level value as its main property.
// The result is null when there is no passive effect or the factory returns none, so callers must
// check it.
ItemEffect* SuitManager::getPassiveItemEffect() const {
    int type = EffectNone;
    float value = 0.0f;
    if (!getPassiveSkillAndValue(type, value)) return nullptr;
    ItemEffect* effect = ItemEffectFactory::createEffectByType(type);
    if (!effect) return nullptr;
    effect->setMainProperty(value);
    return effect;
}
