/*
 * Creates autoreleased suits and turns their level table into text, either for display or as a
 * dump.
 */
#include "progression/SuitData.h"

#include <algorithm>
#include <cstdio>

SuitData* SuitData::create() {
    auto* suit = new SuitData();
    suit->autorelease();
    return suit;
}

SuitData::SuitData() = default;

SuitData::~SuitData() = default;

// Level 1 is passed as the base that the level is compared with.
std::string SuitData::getDisplayInfo(int level) const {
    return mLevels.displayInfo(mDisplayFormat, 1, level, true);
}

std::string SuitData::toString() const {
    std::string text = "name=" + mName + " desc=" + mInfo + " passive=" + std::to_string(mPassiveSkill) +
                       " item=" + std::to_string(mItemEffect) + " maxLv=" + std::to_string(mMaxLevel) + "\n";
    const int levels = std::min(mMaxLevel, LevelTable::kMaxDumpLevels);
    char line[96];
    // Rows start at level 0, so a maximum level of 5 prints 0 to 4; kMaxDumpLevels caps longer
    // lists.
    for (int level = 0; level < levels; ++level) {
        std::snprintf(line, sizeof(line), "level=%3d value=%5.2f price=%5d\n", level,
                      static_cast<double>(getLevelValue(level)), getUpgradePrice(level));
        text += line;
    }
    return text;
}
