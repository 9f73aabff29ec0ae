// Long-term statistics of the player: totals and bests over all runs, the same per dog and per
// planet, and the number of consecutive days played. Kept as one compact JSON object (record key ->
// integer) under the store key "playerRecord".
#pragma once

#include <ctime>
#include <functional>
#include <map>
#include <string>

#include "progression/BasePlayerData.h"
#include "progression/JSONData.h"

class PlayerGameResult;

class PlayerRecord : public BasePlayerData, public JSONData {
public:
    static constexpr const char* kDataKey = "playerRecord";
    // Where a stored text that could not be read is kept aside before anything overwrites it.
    static constexpr const char* kUnreadableSuffix = ".unreadable";

    static const char* const KeyBestDistance;
    static const char* const KeyStarInOneGame;
    static const char* const KeyKillInOneGame;
    static const char* const KeyStarTotal;
    static const char* const KeyKillTotal;
    static const char* const KeyPlayCount;
    static const char* const KeyLastPlayTime;
    static const char* const KeyPlayDayCount;

    enum RecordUpdateType { RecordUpdateAdd = 0, RecordUpdateMax = 1, RecordUpdateSet = 2 };

    // The wall clock of the play-day rule; tests replace it.
    using Clock = std::function<std::time_t()>;

    static PlayerRecord* create();
    PlayerRecord();
    ~PlayerRecord() override;

    // BasePlayerData
    std::string toString() override;
    std::string generateDataContent() override;
    void parseDataContent(const std::string& text) override;
    void setDefault() override;

    // JSONData
    void defineJSON(Allocator& allocator, rapidjson::Value& value) override;
    void parseJSON(const rapidjson::Value& value) override;

    // The stored value, 0 when absent (the key is then created, so it is written on the next save).
    int getRecordData(const std::string& key);
    void setRecordData(const std::string& key, int value);
    // False only for RecordUpdateMax when value does not beat the stored one (out = stored then).
    bool getNewRecordValue(const std::string& key, RecordUpdateType type, int value, int& out);
    // True only when a maximum-type key got a new best.
    bool updateRecordData(const std::string& name, const std::string& suffix, int value);
    bool setPlayerRecord(const std::string& name, int value);
    bool setDogRecord(const std::string& name, int dogID, int value);
    bool setPlanetRecord(const std::string& name, int planetID, int value);
    int getDogRecord(const std::string& name, int dogID);
    int getPlanetRecord(const std::string& name, int planetID);
    int getPlayCount();
    std::map<std::string, int> getDogRecordMap(int dogID);

    // Adds one run to the global, dog and planet records, then saves.
    void updatePlayerRecordWithResult(PlayerGameResult* result);
    // Consecutive play days: same day changes nothing; one day apart (either way) counts on; else 1.
    void updatePlayTimeRecord();
    void clear();

    const std::map<std::string, int>& getRecordMap() const { return mRecords; }

    void setClock(Clock clock) { mClock = std::move(clock); }
    // Whole days since 1 January 2016, 00:00 local time (daylight saving taken as not in effect).
    static int dayNumber(std::time_t now);

    static std::string dogKey(const std::string& name, int dogID);
    static std::string planetKey(const std::string& name, int planetID);

private:
    // Reads the leading well-formed "key": number members of a damaged text.
    bool salvage(const std::string& text);

    std::map<std::string, int> mRecords;
    Clock mClock;
    bool mParsedObject = false;
};
