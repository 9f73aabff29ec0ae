/*
 * Reads and writes the line, enemy and item records of a map file as one text line each. The parse
 * methods hand a format and a list of member pointers to scanLevelFields, which fills them in
 * order. After parsing, clampToLimits can pull coordinates into the permitted range, and toString
 * writes the same format back.
 */
#include "mapgen/LevelData.h"

#include <climits>
#include <cstdio>

#include "util/ContentLimits.h"

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Brings v into the range of map coordinates; 1 when it had to.
int clampCoordinate(int& v) {
    const content::Range& range = content::kMapCoordinate;
    // Returning 0 or 1 lets the callers add the results up into a count of changed fields.
    if (range.contains(v)) return 0;
    v = static_cast<int>(range.clamp(v));
    return 1;
}

}  // namespace

// With the item format, "type=200 x=5 z=7" sets the first two fields and returns 2: the mismatch
// at z ends the scan, and the third field keeps its value.
int scanLevelFields(const std::string& line, const char* format, int* const* fields, int fieldCount) {
    size_t pos = 0;
    int read = 0;
    for (const char* f = format; *f; ++f) {
        if (isSpace(*f)) {
            while (pos < line.size() && isSpace(line[pos])) ++pos;
            continue;
        }
        if (f[0] == '%' && f[1] == 'd') {
            ++f;
            // The format may hold more %d than there are fields; this check keeps the write inside
            // the array.
            if (read >= fieldCount) return read;
            while (pos < line.size() && isSpace(line[pos])) ++pos;
            size_t p = pos;
            bool negative = false;
            if (p < line.size() && (line[p] == '+' || line[p] == '-')) {
                negative = line[p] == '-';
                ++p;
            }
            if (p >= line.size() || !isDigit(line[p])) return read;
            long long value = 0;
            for (; p < line.size() && isDigit(line[p]); ++p) {
                // Stops adding digits once the value is past the int range, so long long cannot
                // overflow, but the loop still consumes the rest of the number. 99999999999 ends
                // up as INT_MAX.
                if (value <= static_cast<long long>(INT_MAX) + 1) value = value * 10 + (line[p] - '0');
            }
            if (negative) value = -value;
            if (value > INT_MAX) value = INT_MAX;
            if (value < INT_MIN) value = INT_MIN;
            *fields[read++] = static_cast<int>(value);
            pos = p;
            continue;
        }
        if (pos >= line.size() || line[pos] != *f) return read;
        ++pos;
    }
    // Text left over after the end of the format is ignored.
    return read;
}

LevelLineData* LevelLineData::create() {
    auto* data = new LevelLineData();
    data->autorelease();
    return data;
}

int LevelLineData::parse(const std::string& line) {
    // The order must match the %d order in the format, not the order of the members.
    int* const fields[] = {&mId, &mType, &mXLine, &mY, &mProb};
    return scanLevelFields(line, "id=%d type=%d xLine=%d y=%d prob=%d", fields, 5);
}

int LevelLineData::clampToLimits() {
    return clampCoordinate(mY);
}

std::string LevelLineData::toString() const {
    char buf[128];
    // Five ints of at most 11 characters plus the labels fit the buffer. The format has to stay
    // equal to the one in parse, or written lines could not be read back.
    std::snprintf(buf, sizeof(buf), "id=%d type=%d xLine=%d y=%d prob=%d", mId, mType, mXLine, mY, mProb);
    return buf;
}

LevelEnemyData* LevelEnemyData::create() {
    auto* data = new LevelEnemyData();
    data->autorelease();
    return data;
}

int LevelEnemyData::parse(const std::string& line) {
    // Speed stands before res here because the file has them in that order.
    int* const fields[] = {&mType, &mX, &mY, &mSpeed, &mRes};
    return scanLevelFields(line, "type=%d x=%d y=%d speed=%d res=%d", fields, 5);
}

int LevelEnemyData::clampToLimits() {
    // Adding evaluates all three calls, where a logical or would stop at the first change. Speed
    // shares the range of the coordinates.
    return clampCoordinate(mX) + clampCoordinate(mY) + clampCoordinate(mSpeed);
}

std::string LevelEnemyData::toString() const {
    char buf[128];
    std::snprintf(buf, sizeof(buf), "type=%d x=%d y=%d speed=%d res=%d", mType, mX, mY, mSpeed, mRes);
    return buf;
}

LevelItemData* LevelItemData::create() {
    auto* data = new LevelItemData();
    data->autorelease();
    return data;
}

int LevelItemData::parse(const std::string& line) {
    int* const fields[] = {&mType, &mX, &mY};
    return scanLevelFields(line, "type=%d x=%d y=%d", fields, 3);
}

int LevelItemData::clampToLimits() {
    // The type is left as read; only the position is limited.
    return clampCoordinate(mX) + clampCoordinate(mY);
}

std::string LevelItemData::toString() const {
    char buf[96];
    std::snprintf(buf, sizeof(buf), "type=%d x=%d y=%d", mType, mX, mY);
    return buf;
}
