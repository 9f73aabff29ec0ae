/*
 * Keeps statistics in one map from string key to int, where a bare name is the global record and a
 * dog or planet suffix makes a separate copy of it. A finished run enters at
 * updatePlayerRecordWithResult and fans out to three setters that meet in updateRecordData, where
 * the name decides between adding and keeping the maximum. Stored text comes back through
 * parseDataContent, which falls back to the salvage scanner when the text does not give a JSON
 * object. Loading has to come before recording, because parseJSON replaces the whole map.
 */
#include "progression/PlayerRecord.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/io/KeyValueStore.h"
#include "progression/PlayerGameResult.h"
#include "util/JSONHelper.h"

const char* const PlayerRecord::KeyBestDistance = "bestDistance";
const char* const PlayerRecord::KeyStarInOneGame = "starOneGame";
const char* const PlayerRecord::KeyKillInOneGame = "killOneGame";
const char* const PlayerRecord::KeyStarTotal = "starTotal";
const char* const PlayerRecord::KeyKillTotal = "killTotal";
const char* const PlayerRecord::KeyPlayCount = "playCount";
const char* const PlayerRecord::KeyLastPlayTime = "lastPlayTime";
const char* const PlayerRecord::KeyPlayDayCount = "playDayCount";

namespace {

// Totals stop at the int limits instead of wrapping: INT_MAX plus 1, added as long long, comes
// back as INT_MAX.
int saturate(long long value) {
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace

PlayerRecord* PlayerRecord::create() {
    auto* record = new PlayerRecord();
    if (!record->init()) {
        record->release();
        return nullptr;
    }
    record->autorelease();
    return record;
}

PlayerRecord::PlayerRecord() : BasePlayerData(kDataKey) {}

PlayerRecord::~PlayerRecord() = default;

std::string PlayerRecord::toString() {
    std::string text = BasePlayerData::toString() + "\n";
    for (const auto& entry : mRecords) text += entry.first + "=" + std::to_string(entry.second) + "\n";
    return text;
}

std::string PlayerRecord::generateDataContent() {
    return toJSONContent();
}

// The flag is cleared first because only parseJSON sets it, and only for an object. Text that is
// valid JSON but holds, say, an array therefore also ends up in the fallback below.
void PlayerRecord::parseDataContent(const std::string& text) {
    mParsedObject = false;
    if (parseJSONContent(text) && mParsedObject) return;
    // The text is damaged or of another shape. Keep a copy of it aside before the next save
    // replaces it, and keep whatever leading part of it can still be read.
    ENG_LOGE("PlayerRecord.parseDataContent: stored record is unreadable; kept as %s%s", mDataKey.c_str(),
             kUnreadableSuffix);
    if (eng::KeyValueStore* store = eng::KeyValueStore::shared()) {
        store->setStringForKey(mDataKey + kUnreadableSuffix, text);
        store->reportKeptAside();
    }
    salvage(text);
}

// Scans by hand and stops at the first thing it can't read, keeping the members before it. From
// {"a":5,"b":12 it recovers only a=5: the 12 runs into the end of the text, so more digits might
// have followed. Returns false when nothing was recovered.
bool PlayerRecord::salvage(const std::string& text) {
    size_t i = 0;
    const size_t n = text.size();
    auto skipSpace = [&] {
        while (i < n && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
    };
    skipSpace();
    if (i >= n || text[i] != '{') return false;
    ++i;
    std::map<std::string, int> found;
    for (;;) {
        skipSpace();
        if (i >= n || text[i] != '"') break;
        ++i;
        std::string key;
        bool closed = false;
        while (i < n) {
            char c = text[i++];
            if (c == '"') {
                closed = true;
                break;
            }
            // Record keys are plain ASCII; an escaped key is not one of ours.
            if (c == '\\' || static_cast<unsigned char>(c) < 0x20) break;
            key += c;
        }
        if (!closed) break;
        skipSpace();
        if (i >= n || text[i] != ':') break;
        ++i;
        skipSpace();
        const size_t start = i;
        if (i < n && text[i] == '-') ++i;
        while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
        // No digits at all, or a lone minus sign, ends the scan without storing the key.
        if (i == start || (i == start + 1 && text[start] == '-')) break;
        // A number cut off by the end of the text may have lost digits: not trusted.
        if (i >= n) break;
        const char next = text[i];
        // Only whole numbers are accepted; reading on would turn 1e5 into 1.
        if (next == '.' || next == 'e' || next == 'E') break;
        const long long value = std::strtoll(text.c_str() + start, nullptr, 10);
        // A key that occurs twice keeps its later value. strtoll itself stops at the long long
        // limits, and saturate then brings the number into int range.
        found[key] = saturate(value);
        skipSpace();
        if (i < n && text[i] == ',') {
            ++i;
            continue;
        }
        // The member just read stays in found even when no comma follows it; only the scan ends
        // here.
        break;
    }
    // Merges into mRecords without clearing it, so keys that were not recovered keep the value
    // they had.
    for (const auto& entry : found) mRecords[entry.first] = entry.second;
    if (!found.empty())
        ENG_LOGW("PlayerRecord.salvage: recovered %d records from the damaged text",
                 static_cast<int>(found.size()));
    return !found.empty();
}

void PlayerRecord::setDefault() {}

void PlayerRecord::defineJSON(Allocator& allocator, rapidjson::Value& value) {
    for (const auto& entry : mRecords) addInt(allocator, entry.first, entry.second, value);
}

void PlayerRecord::parseJSON(const rapidjson::Value& value) {
    if (!value.IsObject()) {
        ENG_LOGE("PlayerRecord.parseJSON: the record is not a JSON object");
        return;
    }
    // Set before the members are read: an object whose members are all skipped still counts as
    // read and is not salvaged.
    mParsedObject = true;
    mRecords.clear();
    for (auto it = value.MemberBegin(); it != value.MemberEnd(); ++it) {
        const std::string key(it->name.GetString(), it->name.GetStringLength());
        int number = 0;
        if (!kelvane::JSONHelper::toInt(it->value, number)) {
            ENG_LOGW("PlayerRecord.parseJSON: skipped key=%s (not a number)", key.c_str());
            continue;
        }
        ENG_LOGD("DEBUG: key=%s", key.c_str());
        mRecords[key] = number;
    }
}

int PlayerRecord::getRecordData(const std::string& key) {
    return mRecords[key];
}

void PlayerRecord::setRecordData(const std::string& key, int value) {
    mRecords[key] = value;
}

// Computes the new value without storing it. An absent key reads as 0, so a maximum of 0 or less
// is never a new best, and an equal value does not count as one either.
bool PlayerRecord::getNewRecordValue(const std::string& key, RecordUpdateType type, int value, int& out) {
    const int stored = getRecordData(key);
    switch (type) {
        case RecordUpdateAdd:
            out = saturate(static_cast<long long>(stored) + value);
            return true;
        case RecordUpdateMax:
            if (value > stored) {
                out = value;
                return true;
            }
            out = stored;
            return false;
        case RecordUpdateSet:
        default:
            out = value;
            return true;
    }
}

// The rule is chosen by the bare name, before the suffix, so dog and planet copies follow the same
// rule as the global record. With "bestDistance" and "_dog003", a stored 500 and a run of 480
// write nothing and return false.
bool PlayerRecord::updateRecordData(const std::string& name, const std::string& suffix, int value) {
    // A run's end updates a dozen records: their keys are put together in one kept string.
    static std::string key;
    // The string is shared by all calls, so two threads must not be in here at the same time.
    key.assign(name);
    key.append(suffix);
    const bool isMax = name == KeyBestDistance || name == KeyStarInOneGame || name == KeyKillInOneGame;
    int newValue = 0;
    if (!getNewRecordValue(key, isMax ? RecordUpdateMax : RecordUpdateAdd, value, newValue)) return false;
    setRecordData(key, newValue);
    // Added values have been stored by now too, yet they report false because a sum is not a new
    // best.
    return isMax;
}

// Pads the ID to at least three digits: 7 gives "_dog007" and 1234 gives "_dog1234". Stored keys
// depend on this format, so changing it would cut off existing records.
std::string PlayerRecord::dogKey(const std::string& name, int dogID) {
    char suffix[32];
    std::snprintf(suffix, sizeof(suffix), "_dog%03d", dogID);
    return name + suffix;
}

std::string PlayerRecord::planetKey(const std::string& name, int planetID) {
    char suffix[32];
    std::snprintf(suffix, sizeof(suffix), "_planet%03d", planetID);
    return name + suffix;
}

bool PlayerRecord::setPlayerRecord(const std::string& name, int value) {
    return updateRecordData(name, "", value);
}

bool PlayerRecord::setDogRecord(const std::string& name, int dogID, int value) {
    // An empty name makes dogKey return the suffix alone.
    return updateRecordData(name, dogKey("", dogID), value);
}

bool PlayerRecord::setPlanetRecord(const std::string& name, int planetID, int value) {
    return updateRecordData(name, planetKey("", planetID), value);
}

namespace {

// name followed by the id's suffix, in a kept string (the lookups of a result's records).
const std::string& keyWithSuffix(const std::string& name, const char* format, int id) {
    // The caller gets a reference to this one string, which the next call overwrites; use it at
    // once or copy it.
    static std::string key;
    char suffix[32];
    std::snprintf(suffix, sizeof(suffix), format, id);
    key.assign(name);
    key.append(suffix);
    return key;
}

}  // namespace

int PlayerRecord::getDogRecord(const std::string& name, int dogID) {
    return getRecordData(keyWithSuffix(name, "_dog%03d", dogID));
}

int PlayerRecord::getPlanetRecord(const std::string& name, int planetID) {
    return getRecordData(keyWithSuffix(name, "_planet%03d", planetID));
}

int PlayerRecord::getPlayCount() {
    return getRecordData(KeyPlayCount);
}

// The returned map uses the bare names without the dog suffix. Reading goes through getRecordData,
// so a dog that has never played gets zero entries in mRecords.
std::map<std::string, int> PlayerRecord::getDogRecordMap(int dogID) {
    std::map<std::string, int> map;
    for (const char* name :
         {KeyPlayCount, KeyStarTotal, KeyStarInOneGame, KeyKillTotal, KeyKillInOneGame, KeyBestDistance})
        map[name] = getDogRecord(name, dogID);
    return map;
}

void PlayerRecord::updatePlayerRecordWithResult(PlayerGameResult* result) {
    if (!result) {
        ENG_LOGE("updatePlayerRecord: result is null");
        return;
    }
    // Ordered by key, so the records are updated in key order.
    const std::map<std::string, int> run = {
        {KeyBestDistance, result->getDistance()},       {KeyPlayCount, result->getPlayCount()},
        {KeyStarInOneGame, result->getStarCollected()}, {KeyStarTotal, result->getStarCollected()},
        {KeyKillInOneGame, result->getKill()},          {KeyKillTotal, result->getKill()},
    };
    // Each value is applied globally, to the dog and to the planet. A run with 30 stars adds 30 to
    // all three starTotal records and replaces a starOneGame record only where that is below 30.
    // The single save after the loop covers all of it.
    for (const auto& entry : run) {
        setPlayerRecord(entry.first, entry.second);
        setDogRecord(entry.first, result->getDogPlayed(), entry.second);
        setPlanetRecord(entry.first, result->getPlanetPlayed(), entry.second);
    }
    save();
}

// Rounds down, so 36 hours after the origin is day 1 and one second before it is day -1.
int PlayerRecord::dayNumber(std::time_t now) {
    std::tm start = {};
    start.tm_year = 2016 - 1900;
    start.tm_mon = 0;
    start.tm_mday = 1;
    start.tm_isdst = 0;
    const std::time_t origin = std::mktime(&start);
    const double days = std::floor(std::difftime(now, origin) / 86400.0);
    return saturate(static_cast<long long>(days));
}

// With last day 100 and a count of 4, day 101 gives 5 and day 103 gives 1. A stored day of 0 means
// no earlier play, so the count starts at 1. A second call on the same day neither changes nor
// saves anything.
void PlayerRecord::updatePlayTimeRecord() {
    const std::time_t now = mClock ? mClock() : std::time(nullptr);
    const int today = dayNumber(now);
    const int last = getRecordData(KeyLastPlayTime);
    int count = getRecordData(KeyPlayDayCount);
    if (today != last) {
        const long long difference = static_cast<long long>(today) - last;
        count = (last != 0 && (difference == 1 || difference == -1))
                    ? saturate(static_cast<long long>(count) + 1)
                    : 1;
        setRecordData(KeyLastPlayTime, today);
        setRecordData(KeyPlayDayCount, count);
        save();
    }
    ENG_LOGI("lastPlayTime=%d, continuousPlayDay=%d\n", today, count);
}

// The last play day and the day count go as well, so the next updatePlayTimeRecord begins a new
// streak.
void PlayerRecord::clear() {
    mRecords.clear();
    save();
}
