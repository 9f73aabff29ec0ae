/*
 * Creates autoreleased mastery records and formats them for display and for logs, with the level
 * lookups left to the shared level table.
 */
#include "progression/MasteryData.h"

#include <algorithm>
#include <cstdio>

MasteryData* MasteryData::create() {
    auto* mastery = new MasteryData();
    mastery->autorelease();
    return mastery;
}

MasteryData::MasteryData() = default;

MasteryData::~MasteryData() = default;

std::string MasteryData::getDisplayInfo(int level) const {
    return mLevels.displayInfo(mInfo, 0, level, false);
}

std::string MasteryData::toString() const {
    std::string text = "name=" + mName + " desc=" + mInfo + " maxLv=" + std::to_string(mMaxLevel) + "\n";
    const int levels = std::min(mMaxLevel, LevelTable::kMaxDumpLevels);
    char line[112];
    for (int level = 0; level < levels; ++level) {
        // The longest possible line is 91 characters, even for the largest float, so it fits the
        // buffer; this counts on level staying below kMaxDumpLevels.
        std::snprintf(line, sizeof(line), "level=%3d value=%5.2f price=%5d hasPercent=%d\n", level,
                      static_cast<double>(getLevelValue(level)), getUpgradePrice(level),
                      mPercentFlag ? 1 : 0);
        text += line;
    }
    return text;
}
