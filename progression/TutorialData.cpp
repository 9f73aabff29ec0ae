// Tutorial step definitions: the names of the step file and the text dump.
#include "progression/TutorialData.h"

#include <cstdio>

#include "engine/core/Log.h"

// The new step is handed to the autorelease pool, so a caller that keeps it needs a reference of
// its own, as the RefPtr list in TutorialManager has.
TutorialData* TutorialData::create() {
    auto* data = new TutorialData();
    data->autorelease();
    return data;
}

TutorialData::StartCondition TutorialData::parseStartCondition(const std::string& name) {
    if (name == "mapY") return StartCondition::StartMapY;
    // Reached for "Auto" as well as for unknown names; only the unknown ones, the empty text
    // included, are logged before both start at once.
    if (name != "Auto") ENG_LOGW("fail to retrieve correct startCond string from json");
    return StartCondition::StartAuto;
}

TutorialData::PositionType TutorialData::parsePositionType(const std::string& name) {
    if (name == "PlayerPos") return PositionType::PosPlayer;
    if (name == "MapPos") return PositionType::PosMap;
    if (name == "ScreenPos") return PositionType::PosScreen;
    // Unlike an unknown start condition, an unknown position name falls back without a log line.
    return PositionType::PosDefault;
}

TutorialData::EndCondition TutorialData::parseEndCondition(const std::string& name) {
    if (name == "tapAnywhere") return EndCondition::EndTapAnywhere;
    if (name == "dropLine") return EndCondition::EndDropLine;
    // Matching is exact and case-sensitive, so "taptapAnywhere" or "DropLine" ends up here as a
    // timed step.
    return EndCondition::EndAfterTime;
}

std::string TutorialData::toString() const {
    char text[512];
    // The size bound cuts the dump at 511 characters, so a very long displayCsb shortens the text
    // instead of overrunning the buffer.
    std::snprintf(text, sizeof text,
                  "step=%d startCond=%d startCondArg=%d displayCsb=%s displayPosType=%d displayType=%d "
                  "displayPos=(%.0f,%.0f) endCond=%d hitArea=(%.0f,%.0f,%.0f,%.0f) "
                  "slopeEndHitArea=(%.0f,%.0f,%.0f,%.0f) endCondArg=%.2f",
                  mStep, static_cast<int>(mStartCondition), mStartConditionArg, mDisplayCsb.c_str(),
                  static_cast<int>(mDisplayPosType), static_cast<int>(mDisplayType), mDisplayPosition.x,
                  mDisplayPosition.y, static_cast<int>(mEndCondition), mHitArea.origin.x, mHitArea.origin.y,
                  mHitArea.size.width, mHitArea.size.height, mSlopeEndHitArea.origin.x,
                  mSlopeEndHitArea.origin.y, mSlopeEndHitArea.size.width, mSlopeEndHitArea.size.height,
                  mEndConditionArg);
    return text;
}
