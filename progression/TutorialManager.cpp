// The tutorial's step list: the step file, each element read member by member, then the closing
// step.
#include "progression/TutorialManager.h"

#include <rapidjson/document.h>

#include <vector>

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "util/JSONHelper.h"

using kelvane::JSONHelper;

namespace {

// x, y, width, height from an array of four numbers; the fallback when the member is not one.
eng::Rect readRect(const rapidjson::Value& object, const char* name, const eng::Rect& fallback) {
    std::vector<float> values;
    JSONHelper::getJsonFloatArray(object, name, values);
    // The array is taken whole or not at all: three or five numbers give the complete fallback,
    // never a mix of both.
    if (values.size() != 4) {
        ENG_LOGW("TutorialManager: step member \"%s\" is not four numbers", name);
        return fallback;
    }
    return eng::Rect(values[0], values[1], values[2], values[3]);
}

eng::Vec2 readPoint(const rapidjson::Value& object, const char* name) {
    std::vector<float> values;
    JSONHelper::getJsonFloatArray(object, name, values);
    if (values.size() != 2) {
        ENG_LOGW("TutorialManager: step member \"%s\" is not two numbers", name);
        // A point has no caller-supplied fallback; a missing or malformed one becomes the origin.
        return eng::Vec2::ZERO;
    }
    return eng::Vec2(values[0], values[1]);
}

TutorialData* generateSingleDataFromJSON(const rapidjson::Value& object) {
    TutorialData* data = TutorialData::create();
    // A step comes back even for a bad element, so list indexes keep matching the positions in the
    // file. Such a step holds the TutorialData defaults: it starts at once and a tap anywhere ends
    // it.
    if (!object.IsObject()) {
        ENG_LOGW("TutorialManager: a step is not a JSON object");
        return data;
    }
    data->setStep(JSONHelper::getInt(object, "step", 0));
    data->setStartCondition(
        TutorialData::parseStartCondition(JSONHelper::getString(object, "startCond", "")));
    data->setStartConditionArg(JSONHelper::getInt(object, "startCondArg", 0));
    data->setEndCondition(TutorialData::parseEndCondition(JSONHelper::getString(object, "endCond", "")));
    // The fallback is the area the new step already holds, so a missing member leaves the default
    // of TutorialData in place.
    data->setHitArea(readRect(object, "hitArea", data->getHitArea()));
    data->setSlopeEndHitArea(readRect(object, "slopeEndHitArea", data->getSlopeEndHitArea()));
    data->setDisplayPosType(
        TutorialData::parsePositionType(JSONHelper::getString(object, "positionType", "")));
    data->setDisplayPosition(readPoint(object, "displayPos"));
    data->setDisplayCsb(JSONHelper::getString(object, "displayCsb", ""));
    return data;
}

}  // namespace

TutorialManager* TutorialManager::instance() {
    // Built on the first call and kept until the process ends; the private constructor keeps other
    // code from making a second one.
    static TutorialManager manager;
    return &manager;
}

void TutorialManager::loadTutorialData() {
    const std::string text = eng::FileUtils::instance().getStringFromFile(kTutorialFile);
    ENG_LOGD("tutorial json content:\n%s", text.c_str());
    // A failed read keeps an earlier list, which already ends with the closing step; adding it
    // again would show the dialog twice. Only an empty list gets it here.
    if (!loadTutorialDataFromText(text) && mSteps.empty()) {
        // Nothing to show but the closing dialog: the tutorial still ends.
        addLastStep();
    }
}

bool TutorialManager::loadTutorialDataFromText(const std::string& text) {
    rapidjson::Document document;
    // Iterative parsing keeps its state off the call stack, so deeply nested text cannot exhaust
    // it.
    document.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    if (document.HasParseError() || !document.IsArray()) {
        ENG_LOGE("TutorialManager::loadTutorialData: %s does not hold a JSON array of steps", kTutorialFile);
        return false;
    }
    // Cleared only once the text is accepted, which is what lets a bad file leave the old steps
    // usable. Pointers got earlier from getTutorialData may dangle from here on unless their
    // holder keeps a reference.
    mSteps.clear();
    for (const auto& element : document.GetArray()) mSteps.emplace_back(generateSingleDataFromJSON(element));
    // Runs for an empty array too, so a successful load gives at least one step.
    addLastStep();
    return true;
}

void TutorialManager::addLastStep() {
    TutorialData* data = TutorialData::create();
    // The size is read before the step is appended, so it equals the step's own index: after five
    // file steps (0 to 4) the closing one is number 5.
    data->setStep(static_cast<int>(mSteps.size()));
    data->setStartCondition(TutorialData::StartCondition::StartAuto);
    data->setStartConditionArg(kLastStepStartArg);
    data->setDisplayType(TutorialData::DisplayType::DisplayDialog);
    data->setDisplayCsb(kLastStepCsb);
    data->setEndCondition(TutorialData::EndCondition::EndAfterTime);
    data->setEndConditionArg(kLastStepTime);
    mSteps.emplace_back(data);
}

TutorialData* TutorialManager::getTutorialData(int index) const {
    const int count = getStepCount();
    // With six steps, -1 becomes 5 and -6 becomes 0, while -7 becomes -1 and is turned away by the
    // range check below.
    if (index < 0) index += count;
    if (index < 0 || index >= count) return nullptr;
    return mSteps[static_cast<size_t>(index)].get();
}

bool TutorialManager::isLastStep(int index) const {
    // Takes a plain index only: with six steps 5 is the last, but -1 is not, although
    // getTutorialData accepts it.
    return index + 1 == getStepCount();
}

std::string TutorialManager::infoTutorialData() const {
    std::string text = "stepCount=" + std::to_string(mSteps.size()) + "\n";
    for (const auto& step : mSteps) text += step->toString() + "\n";
    return text;
}
