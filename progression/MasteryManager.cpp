/*
 * Loads the mastery catalogue from JSON and answers what a mastery is worth for the selected dog.
 * The text is parsed and checked as a whole, then each array element becomes a MasteryData, with
 * defaults for absent members. A value lookup joins two sources: the level comes from DogManager,
 * the number from the catalogue entry. Nothing is cached, so a change of dog or level shows in the
 * next call.
 */
#include "progression/MasteryManager.h"

#include "engine/io/FileUtils.h"
#include "progression/DogData.h"
#include "progression/DogManager.h"
#include "util/ContentLimits.h"
#include "util/JSONHelper.h"

using kelvane::JSONHelper;

MasteryManager::MasteryManager() = default;

MasteryManager::~MasteryManager() = default;

void MasteryManager::loadMasteryData() {
    const std::string text = eng::FileUtils::instance().getStringFromFile(kCatalogueFile);
    ENG_LOGD("mastery json content:\n%s", text.c_str());
    loadMasteryDataFromText(text);
}

bool MasteryManager::loadMasteryDataFromText(const std::string& text) {
    rapidjson::Document document;
    document.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    if (document.HasParseError() || !document.IsArray()) {
        ENG_LOGE("MasteryManager::loadMasteryData: %s does not hold a JSON array of masteries",
                 kCatalogueFile);
        return false;
    }
    // The old catalogue is dropped only once the new text is known to be an array, so a bad text
    // changes nothing. An element that is not an object is skipped and the rest still load.
    mMasteries.clear();
    for (const auto& element : document.GetArray()) {
        MasteryData* mastery = generateSingleMasteryFromJSON(element);
        if (mastery) mMasteries.pushBack(mastery);
    }
    return true;
}

MasteryData* MasteryManager::generateSingleMasteryFromJSON(const rapidjson::Value& value) {
    if (!value.IsObject()) {
        ENG_LOGE("MasteryManager: a mastery entry is not an object");
        return nullptr;
    }
    // A missing member only causes a warning; the reads below fall back to 0, false or an empty
    // string.
    for (const char* name :
         {"masteryID", "name", "info", "maxLevel", "isFloat", "isPercentage", "valueIcon", "price", "value"})
        if (!JSONHelper::findMember(value, name))
            ENG_LOGW("MasteryManager: mastery member \"%s\" is missing", name);
    MasteryData* mastery = MasteryData::create();
    mastery->setMasteryID(JSONHelper::getInt(value, "masteryID", 0));
    mastery->setName(JSONHelper::getString(value, "name", ""));
    mastery->setInfo(JSONHelper::getString(value, "info", ""));
    mastery->setMaxLevel(JSONHelper::getInt(value, "maxLevel", 0));
    mastery->setFloatFlag(JSONHelper::getBool(value, "isFloat", false));
    mastery->setPercentFlag(JSONHelper::getBool(value, "isPercentage", false));
    mastery->setItemIcon(JSONHelper::getString(value, "valueIcon", ""));
    std::vector<int> prices;
    JSONHelper::getJsonIntArray(value, "price", prices);
    for (int p : prices) mastery->addLevelPrice(p);
    ENG_LOGD("\nlevelValue:");
    std::vector<float> values;
    JSONHelper::getJsonFloatArray(value, "value", values);
    // Values no run survives (an energy tank of 1e38) are brought into range, with one log line.
    const content::Range range = content::masteryValueRange(mastery->getMasteryID());
    int clamped = 0;
    for (float v : values) mastery->addLevelValue(content::clampCounted(v, range, clamped));
    if (clamped > 0)
        ENG_LOGW("MasteryManager: mastery %d: %d values outside %g..%g clamped", mastery->getMasteryID(),
                 clamped, range.low, range.high);
    return mastery;
}

MasteryData* MasteryManager::getMasteryData(int masteryID) const {
    // The first match wins, so a repeated ID later in the catalogue is never returned.
    for (MasteryData* mastery : mMasteries)
        if (mastery->getMasteryID() == masteryID) return mastery;
    return nullptr;
}

std::string MasteryManager::getMasteryName(int masteryID) const {
    MasteryData* mastery = getMasteryData(masteryID);
    return mastery ? mastery->getName() : "mastery_" + std::to_string(masteryID);
}

int MasteryManager::getDogMasteryLevel(int masteryID) const {
    DogData* dog = DogManager::instance()->getSelectedDogData();
    return dog ? dog->getMasteryLevel(masteryID) : 1;
}

float MasteryManager::getCurrentMasteryValue(int masteryID) const {
    MasteryData* mastery = getMasteryData(masteryID);
    // With values 10, 12, 15, a dog at level 2 gets 15, and so does one at level 5, since the
    // table repeats its last entry.
    return mastery ? mastery->getLevelValue(getDogMasteryLevel(masteryID)) : 0.0f;
}
