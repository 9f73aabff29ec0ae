// One parsed map data file ("map%d.dat"): the horizontal lines, enemies and collectables of one
// stretch of the course, relative to the stretch's bottom.
//
// File format: plain text split at line feeds; every line is trimmed first. Outside a section the
// exact headers "[Main]", "[Line]", "[Enemy]" and "[Item]" open one; everything else is ignored.
// Inside a section only an empty line closes it: a header met inside a section is a data line of
// that section. "[Main]" lines are ignored; every other data line yields one record, even when it
// is malformed (fields not read stay 0).
#pragma once

#include <string>

#include "engine/core/Ref.h"
#include "mapgen/LevelData.h"

class MapLevelData : public eng::Ref {
public:
    // States of the reader.
    enum State { kStateNone = 0, kStateMain = 1, kStateLine = 2, kStateEnemy = 3, kStateItem = 4 };

    // Swaps made on the line list before each thinning.
    static constexpr int kShuffleSwaps = 15;

    static MapLevelData* create();
    MapLevelData() = default;

    // Reads the file through the engine's file utilities and parses it. Always true: a missing
    // file reads as empty and is checked by the caller (MapLevelDataCache::loadMap).
    bool load(const std::string& fileName);
    // Parses a whole file's text, appending to the lists.
    void parse(const std::string& text);

    // One step of the reader inside a section: trims the line in place; on a non-empty line
    // creates the section's record (none for Main) and stays in `state`, on an empty one returns
    // kStateNone.
    int parseMainData(std::string& line, int state);
    int parseLineData(std::string& line, int state);
    int parseEnemyData(std::string& line, int state);
    int parseItemData(std::string& line, int state);

    const eng::RefVector<LevelLineData*>& getLineData() const { return mLineData; }
    const eng::RefVector<LevelEnemyData*>& getEnemyData() const { return mEnemyData; }
    const eng::RefVector<LevelItemData*>& getItemData() const { return mItemData; }

    // Fills `out` with the lines to build this time: after kShuffleSwaps random swaps of this map's
    // own list (kept for the next call), every type 1 line and the first line of each type 2 to 6;
    // other types never.
    void getRandomLineData(eng::RefVector<LevelLineData*>& out);
    // Puts the lines back in the order they were read (each run starts from it).
    void restoreLineOrder();

    std::string toString() const;

private:
    int stepOutside(const std::string& trimmedLine) const;

    eng::RefVector<LevelLineData*> mLineData;
    eng::RefVector<LevelEnemyData*> mEnemyData;
    eng::RefVector<LevelItemData*> mItemData;
    std::vector<LevelLineData*> mParsedOrder;  // the lines as read, kept before the first shuffle
    int mClamped = 0;                          // fields brought into range while parsing
};
