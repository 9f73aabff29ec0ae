// The per-level value and price lists that suits and masteries share. Index = level; lookups past the
// end of a list use its last entry, and nothing ever reads outside a list.
#pragma once

#include <string>
#include <vector>

class LevelTable {
public:
    void addLevelValue(float value) { mValues.push_back(value); }
    // 0 for a negative level or an empty list.
    float getLevelValue(int level) const;
    // Replaces an existing entry; other indexes are ignored.
    void setLevelValue(int level, float value);
    void addLevelPrice(int price) { mPrices.push_back(price); }
    // 0 for level 0 or below, or an empty list.
    int getUpgradePrice(int level) const;
    void reset();

    size_t valueCount() const { return mValues.size(); }
    size_t priceCount() const { return mPrices.size(); }

    // The value text: in format, the first "#diffp" becomes the gain over the base level's value as a
    // percentage with one decimal, the first "#diff" the gain, the first "#s" a plural "s" for values
    // above 1 (only when withPlural), and the first "#" the value.
    std::string displayInfo(const std::string& format, int baseLevel, int level, bool withPlural) const;

    // Levels dumped by toString at most, whatever the catalogue's maximum level says.
    static constexpr int kMaxDumpLevels = 1000;

private:
    std::vector<float> mValues;
    std::vector<int> mPrices;
};
