/*
 * Looks up values and prices by level and builds the text that shows a level's gain. Both lookups
 * clamp a level past the end to the last entry, so a short list serves any higher level, and
 * displayInfo() relies on that for its two values.
 */
#include "progression/LevelTable.h"

#include <algorithm>
#include <cmath>

#include "util/StringHelper.h"

float LevelTable::getLevelValue(int level) const {
    // The sign is tested before the cast, as a negative level would turn into a huge index and
    // read the last entry.
    if (level < 0 || mValues.empty()) return 0.0f;
    const size_t index = std::min(static_cast<size_t>(level), mValues.size() - 1);
    return mValues[index];
}

void LevelTable::setLevelValue(int level, float value) {
    if (level < 0 || static_cast<size_t>(level) >= mValues.size()) return;
    mValues[static_cast<size_t>(level)] = value;
}

int LevelTable::getUpgradePrice(int level) const {
    if (level <= 0 || mPrices.empty()) return 0;
    // With prices 0, 100, 200, level 1 costs 100 and level 9 costs 200.
    const size_t index = std::min(static_cast<size_t>(level), mPrices.size() - 1);
    return mPrices[index];
}

void LevelTable::reset() {
    mValues.clear();
    mPrices.clear();
}

std::string LevelTable::displayInfo(const std::string& format, int baseLevel, int level,
                                    bool withPlural) const {
    using kelvane::StringHelper;
    const float base = getLevelValue(baseLevel);
    const float value = getLevelValue(level);
    const float diff = std::fabs(value - base);
    // Multiplying by 1000 and dividing by 10 after rounding keeps one decimal: from 3 to 4 gives
    // 333.3, rounded to 333, so 33.3. A zero base gives 0 instead of a division by zero.
    const float diffp = base == 0.0f ? 0.0f : std::round(diff * 1000.0f / base) / 10.0f;
    std::string text = format;
    // Longer placeholders go first, because "#" and "#diff" are also the start of "#diffp" and
    // would break it up.
    StringHelper::replaceString(text, "#diffp", StringHelper::formatDecimal(diffp));
    StringHelper::replaceString(text, "#diff", StringHelper::formatDecimal(diff));
    if (withPlural) StringHelper::replaceString(text, "#s", value > 1.0f ? "s" : "");
    StringHelper::replaceString(text, "#", StringHelper::formatDecimal(value));
    return text;
}
