#include "mapgen/MapLevelData.h"

#include <algorithm>

#include <cstdio>

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "util/RandomHelper.h"
#include "util/StringHelper.h"

using kelvane::StringHelper;

MapLevelData* MapLevelData::create() {
    auto* data = new MapLevelData();
    data->autorelease();
    return data;
}

bool MapLevelData::load(const std::string& fileName) {
    parse(eng::FileUtils::instance().getStringFromFile(fileName));
    if (mClamped > 0)
        ENG_LOGW("MapLevelData: %s: %d coordinates beyond what a run survives were clamped", fileName.c_str(),
                 mClamped);
    return true;
}

int MapLevelData::stepOutside(const std::string& trimmedLine) const {
    if (trimmedLine == "[Main]") return kStateMain;
    if (trimmedLine == "[Line]") return kStateLine;
    if (trimmedLine == "[Enemy]") return kStateEnemy;
    if (trimmedLine == "[Item]") return kStateItem;
    return kStateNone;
}

void MapLevelData::parse(const std::string& text) {
    mParsedOrder.clear();
    int state = kStateNone;
    size_t start = 0;
    std::string line;
    // Walks the text line by line (as split at line feeds) without building a list of copies.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        line.assign(text, start, end - start);
        start = end + 1;
        switch (state) {
            case kStateMain:
                state = parseMainData(line, state);
                break;
            case kStateLine:
                state = parseLineData(line, state);
                break;
            case kStateEnemy:
                state = parseEnemyData(line, state);
                break;
            case kStateItem:
                state = parseItemData(line, state);
                break;
            default:
                state = stepOutside(StringHelper::trim(line));
                break;
        }
    }
    // The order restoreLineOrder goes back to, taken now (at loading) rather than at the first
    // shuffle in a run.
    mParsedOrder = mLineData.raw();
}

void MapLevelData::restoreLineOrder() {
    // Only a list that was shuffled has a kept order; the same lines, so no reference changes hands.
    if (mParsedOrder.size() == mLineData.size())
        std::copy(mParsedOrder.begin(), mParsedOrder.end(), mLineData.raw().begin());
}

int MapLevelData::parseMainData(std::string& line, int state) {
    return StringHelper::trim(line).empty() ? kStateNone : state;
}

int MapLevelData::parseLineData(std::string& line, int state) {
    if (StringHelper::trim(line).empty()) return kStateNone;
    // Owned by the list alone: parsing a whole map puts nothing in the autorelease pool.
    auto* data = new LevelLineData();
    data->parse(line);
    mClamped += data->clampToLimits();
    mLineData.pushBack(data);
    data->release();
    return state;
}

int MapLevelData::parseEnemyData(std::string& line, int state) {
    if (StringHelper::trim(line).empty()) return kStateNone;
    // Owned by the list alone: parsing a whole map puts nothing in the autorelease pool.
    auto* data = new LevelEnemyData();
    data->parse(line);
    mClamped += data->clampToLimits();
    mEnemyData.pushBack(data);
    data->release();
    return state;
}

int MapLevelData::parseItemData(std::string& line, int state) {
    if (StringHelper::trim(line).empty()) return kStateNone;
    // Owned by the list alone: parsing a whole map puts nothing in the autorelease pool.
    auto* data = new LevelItemData();
    data->parse(line);
    mClamped += data->clampToLimits();
    mItemData.pushBack(data);
    data->release();
    return state;
}

void MapLevelData::getRandomLineData(eng::RefVector<LevelLineData*>& out) {
    // Emptied keeping its room (RefVector::clear gives it back): a caller fills it at every stretch.
    for (LevelLineData* line : out.raw()) line->release();
    out.raw().clear();
    if (mLineData.size() >= 2) {
        if (mParsedOrder.size() != mLineData.size()) mParsedOrder = mLineData.raw();
        // In place: the shuffled order stays and seeds the next thinning of this map.
        kelvane::RandomHelper::shuffleVector(mLineData.raw(), kShuffleSwaps);
    }
    bool taken[7] = {};
    for (LevelLineData* line : mLineData) {
        const int type = line->getType();
        if (type == 1) {
            out.pushBack(line);
        } else if (type >= 2 && type <= 6 && !taken[type]) {
            taken[type] = true;
            out.pushBack(line);
        }
    }
}

std::string MapLevelData::toString() const {
    std::string text;
    char header[64];
    std::snprintf(header, sizeof(header), "Line Data (count=%ld)\n", static_cast<long>(mLineData.size()));
    text += header;
    for (const LevelLineData* data : mLineData) text += data->toString() + "\n";
    text += "\n";
    std::snprintf(header, sizeof(header), "Enemy Data (count=%ld)\n", static_cast<long>(mEnemyData.size()));
    text += header;
    for (const LevelEnemyData* data : mEnemyData) text += data->toString() + "\n";
    text += "\n";
    std::snprintf(header, sizeof(header), "Item Data (count=%ld)\n", static_cast<long>(mItemData.size()));
    text += header;
    for (const LevelItemData* data : mItemData) text += data->toString() + "\n";
    text += "\n";
    return text;
}
