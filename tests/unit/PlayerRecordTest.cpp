// The player record: keys and suffixes written by a run, the update types, the play-day rule with an
// injected clock, the saved JSON text, and stored texts that are damaged.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "engine/core/Ref.h"
#include "progression/JSONData.h"
#include "progression/PlayerGameResult.h"
#include "progression/PlayerRecord.h"
#include "tests/support/ProgressionTestEnv.h"

namespace {

// Tests how results of runs become named integer records and how these pass through the store as
// JSON. A result given to updatePlayerRecordWithResult is spread over global, per-dog and
// per-planet keys and then saved as one text, so the tests look at the in-memory map or at the
// stored text. The fixture loads its record first, because a record is ready only after load.
// Tests that need a relaunch, damaged text or a different clock create further records on the same
// store. The end of the file checks the JSON helpers and the result object by themselves.
class PlayerRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        mRecord = PlayerRecord::create();
        // The store is new, so this load also writes the default text. A fatal failure here keeps
        // the test body from running.
        ASSERT_TRUE(mRecord->load());
    }
    // The play count is not set and keeps its initial 1, which is what makes each run add one to
    // playCount.
    PlayerGameResult* run(int dog, int planet, int distance, int stars, int kills) {
        PlayerGameResult* result = PlayerGameResult::create();
        result->setDogPlayed(dog);
        result->setPlanetPlayed(planet);
        result->setDistance(distance);
        result->setStarCollected(stars);
        result->setKill(kills);
        mRecord->updatePlayerRecordWithResult(result);
        return result;
    }
    // The marker is not valid JSON, so a missing key cannot be mistaken for an empty record.
    std::string stored() { return mDir.store().getStringForKey(PlayerRecord::kDataKey, "<absent>"); }

    // Declared before the record and so destroyed after it: the store outlives the record that
    // uses it.
    zwtest::DataDir mDir;
    eng::RefPtr<PlayerRecord> mRecord;
};

TEST_F(PlayerRecordTest, FirstRunWritesGlobalDogAndPlanetKeys) {
    run(1, 1, 500, 7, 1);
    const auto& records = mRecord->getRecordMap();
    // Six names, each written plain, for the dog and for the planet, make 18 keys and no others.
    EXPECT_EQ(records.size(), 18u);
    for (const char* name :
         {"bestDistance", "killOneGame", "killTotal", "playCount", "starOneGame", "starTotal"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(records.count(name), 1u);
        EXPECT_EQ(records.count(std::string(name) + "_dog001"), 1u);
        EXPECT_EQ(records.count(std::string(name) + "_planet001"), 1u);
    }
    EXPECT_EQ(mRecord->getRecordData("starTotal"), 7);
    EXPECT_EQ(mRecord->getRecordData("starOneGame"), 7);
    EXPECT_EQ(mRecord->getPlayCount(), 1);
    EXPECT_EQ(mRecord->getDogRecord("bestDistance", 1), 500);
    EXPECT_EQ(mRecord->getPlanetRecord("killTotal", 1), 1);
    // The saved text is compact JSON in key order.
    EXPECT_EQ(
        stored().rfind("{\"bestDistance\":500,\"bestDistance_dog001\":500,\"bestDistance_planet001\":500,"
                       "\"killOneGame\":1,",
                       0),
        0u)
        << stored();
}

TEST_F(PlayerRecordTest, LaterRunsKeepMaximaAndAddTotals) {
    run(1, 1, 500, 7, 1);
    run(3, 2, 300, 4, 5);
    // The second run's 300 does not beat 500, while totals add up: stars 7 + 4 = 11, kills 1 + 5 =
    // 6.
    EXPECT_EQ(mRecord->getRecordData("bestDistance"), 500);
    EXPECT_EQ(mRecord->getRecordData("playCount"), 2);
    EXPECT_EQ(mRecord->getRecordData("starTotal"), 11);
    EXPECT_EQ(mRecord->getRecordData("starOneGame"), 7);
    EXPECT_EQ(mRecord->getRecordData("killOneGame"), 5);
    EXPECT_EQ(mRecord->getRecordData("killTotal"), 6);
    // Dog 3 and planet 2 have their own records, under three-digit suffixes.
    EXPECT_EQ(mRecord->getDogRecord("bestDistance", 3), 300);
    EXPECT_EQ(mRecord->getRecordMap().count("bestDistance_dog003"), 1u);
    // Planet 2 saw only the second run, so its total is 4 while the global one is 11.
    EXPECT_EQ(mRecord->getPlanetRecord("starTotal", 2), 4);
    EXPECT_EQ(mRecord->getPlanetRecord("starTotal", 1), 7);
    // The returned map uses the plain names without the dog suffix, and holds only this dog's six
    // records.
    const auto dogMap = mRecord->getDogRecordMap(3);
    EXPECT_EQ(dogMap.size(), 6u);
    EXPECT_EQ(dogMap.at("playCount"), 1);
    EXPECT_EQ(dogMap.at("killOneGame"), 5);
    // A null result changes nothing.
    zwtest::LogCapture log;
    mRecord->updatePlayerRecordWithResult(nullptr);
    EXPECT_TRUE(log.contains("updatePlayerRecord: result is null"));
    // A null result is turned away before counting, so it does not add a play.
    EXPECT_EQ(mRecord->getPlayCount(), 2);
}

TEST_F(PlayerRecordTest, UpdateTypesAndTheirResults) {
    mRecord->setRecordData("k", 10);
    struct Case {
        PlayerRecord::RecordUpdateType type;
        int value, out;
        bool result;
    };
    // Every case starts from the stored 10, so adding -3 gives 7 whatever ran before it. For the
    // maximum type, a value equal to the stored one is not a new record: it yields 10 and false.
    const Case cases[] = {
        {PlayerRecord::RecordUpdateAdd, 5, 15, true},  {PlayerRecord::RecordUpdateAdd, -3, 7, true},
        {PlayerRecord::RecordUpdateMax, 11, 11, true}, {PlayerRecord::RecordUpdateMax, 10, 10, false},
        {PlayerRecord::RecordUpdateMax, 2, 10, false}, {PlayerRecord::RecordUpdateSet, 2, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.value));
        // A value that no case expects, so the check below also proves that out is filled in when
        // the result is false.
        int out = -99;
        EXPECT_EQ(mRecord->getNewRecordValue("k", c.type, c.value, out), c.result);
        EXPECT_EQ(out, c.out);
        EXPECT_EQ(mRecord->getRecordData("k"), 10);  // working out never writes
    }
    // updateRecordData reports only new bests of maximum-type keys.
    EXPECT_TRUE(mRecord->setPlayerRecord("bestDistance", 100));
    EXPECT_FALSE(mRecord->setPlayerRecord("bestDistance", 100));
    // The value is stored, but a total is not a maximum-type key and so never reports a best.
    EXPECT_FALSE(mRecord->setPlayerRecord("starTotal", 100));
    EXPECT_EQ(mRecord->getRecordData("starTotal"), 100);
    // The id comes before the value: dog 12 gets 4, under the suffix _dog012.
    EXPECT_TRUE(mRecord->setDogRecord("killOneGame", 12, 4));
    EXPECT_EQ(mRecord->getRecordData("killOneGame_dog012"), 4);
    EXPECT_TRUE(mRecord->setPlanetRecord("starOneGame", 7, 9));
    EXPECT_EQ(mRecord->getRecordData("starOneGame_planet007"), 9);
}

TEST_F(PlayerRecordTest, ReadingAnAbsentKeyCreatesItForTheNextSave) {
    // The lookup inserts the key with 0, so even a read can make the saved text grow.
    EXPECT_EQ(mRecord->getPlanetRecord("bestDistance", 2), 0);
    mRecord->save();
    EXPECT_NE(stored().find("\"bestDistance_planet002\":0"), std::string::npos) << stored();
}

// Days after 1 January 2016 as the play-day rule counts them; the time of day is kept away from
// midnight so that the local zone cannot move a run to another day.
std::time_t atDay(int day) {
    std::tm t = {};
    // std::tm counts years from 1900.
    t.tm_year = 2016 - 1900;
    // The day may run past the end of January; mktime carries it into the right month.
    t.tm_mday = 1 + day;
    t.tm_hour = 12;
    // Standard time is stated outright. Where summer time applies, mktime moves noon by an hour at
    // most places, which stays within the same day.
    t.tm_isdst = 0;
    return std::mktime(&t);
}

TEST_F(PlayerRecordTest, PlayDayRule) {
    struct Step {
        int day;
        int expectedCount;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // The count depends on the distance from the last day played, in either direction: 0 leaves
    // it, 1 adds one, more starts again at 1. So going from 100 back to 99 gives 2, while 101 back
    // to 98 is a distance of 3 and gives 1.
    const Case cases[] = {
        {"first run", {{100, 1}}},
        {"same day", {{100, 1}, {100, 1}}},
        {"next day", {{100, 1}, {101, 2}, {102, 3}}},
        {"gap of two days", {{100, 1}, {101, 2}, {103, 1}}},
        {"clock set back one day", {{100, 1}, {99, 2}}},
        {"clock set back three days", {{100, 1}, {101, 2}, {98, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Never loaded, so each case begins with an empty record whatever an earlier case may have
        // stored.
        eng::RefPtr<PlayerRecord> record = PlayerRecord::create();
        int now = 0;
        // The clock reads now by reference, so the loop moves time on by assigning to it.
        record->setClock([&now] { return atDay(now); });
        for (const Step& step : c.steps) {
            now = step.day;
            record->updatePlayTimeRecord();
            EXPECT_EQ(record->getRecordData("playDayCount"), step.expectedCount) << "day " << step.day;
            // lastPlayTime holds the day number, not a time stamp.
            EXPECT_EQ(record->getRecordData("lastPlayTime"), step.day);
        }
    }
    EXPECT_EQ(PlayerRecord::dayNumber(atDay(0)), 0);
    // 2016 is a leap year with 366 days, so day 365 is still 31 December of that year.
    EXPECT_EQ(PlayerRecord::dayNumber(atDay(365)), 365);
}

TEST_F(PlayerRecordTest, SameDayDoesNotSaveAgain) {
    mRecord->setClock([] { return atDay(50); });
    mRecord->updatePlayTimeRecord();
    EXPECT_NE(stored().find("\"playDayCount\":1"), std::string::npos);
    // A marker that exists in memory only. A save writes the whole map, so the marker would turn
    // up in the stored text if the second call saved.
    mRecord->setRecordData("unsaved", 1);
    zwtest::LogCapture log;
    mRecord->updatePlayTimeRecord();
    EXPECT_EQ(stored().find("unsaved"), std::string::npos) << "the same day saved the record again";
    EXPECT_TRUE(log.contains("lastPlayTime=50, continuousPlayDay=1"));
}

TEST_F(PlayerRecordTest, FirstLoadWritesTheDefaultAndTheNextLaunchParsesIt) {
    EXPECT_TRUE(mRecord->isReady());
    // The fixture's load found no text and wrote the empty object.
    EXPECT_EQ(stored(), "{}");
    run(2, 1, 1234, 3, 0);
    eng::RefPtr<PlayerRecord> relaunched = PlayerRecord::create();
    EXPECT_FALSE(relaunched->isReady());
    ASSERT_TRUE(relaunched->load());
    EXPECT_TRUE(relaunched->isReady());
    // Compared before any lookup on the relaunched record, as reading an absent key would add it
    // to the map.
    EXPECT_EQ(relaunched->getRecordMap(), mRecord->getRecordMap());
    EXPECT_EQ(relaunched->getDogRecord("bestDistance", 2), 1234);
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(relaunched->toString().rfind("data=playerRecord ready=1\nbestDistance=1234\n", 0), 0u);
}

TEST_F(PlayerRecordTest, DamagedStoredTextsNeverCrashAndKeepWhatIsReadable) {
    struct Case {
        const char* name;
        std::string text;
        std::map<std::string, int> expected;
    };
    // Members completed before the damage survive. A number that ends the text is dropped, since
    // more digits might have followed: playCount 3 goes, bestDistance 500 stays. Members of the
    // wrong kind are skipped one by one. Numbers beyond the int range are clamped to its ends, and
    // 2.9 is cut to 2. The long run of brackets would exhaust the stack if parsing or cleanup
    // recursed once per level.
    const Case cases[] = {
        {"not JSON", "garbage", {}},
        {"an array", "[1,2,3]", {}},
        {"a number", "42", {}},
        {"cut off",
         "{\"bestDistance\":500,\"playCount\":3,\"starTo",
         {{"bestDistance", 500}, {"playCount", 3}}},
        {"cut off in a number", "{\"bestDistance\":500,\"playCount\":3", {{"bestDistance", 500}}},
        {"wrong member kinds",
         "{\"bestDistance\":\"far\",\"playCount\":4,\"x\":[1],\"y\":null}",
         {{"playCount", 4}}},
        {"numbers out of range",
         "{\"a\":1e30,\"b\":-5000000000,\"c\":2.9}",
         {{"a", 2147483647}, {"b", -2147483647 - 1}, {"c", 2}}},
        {"deep nesting", std::string(100000, '['), {}},
        {"trailing text", "{\"playCount\":2} trailing", {{"playCount", 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(mDir.store().setStringForKey(PlayerRecord::kDataKey, c.text));
        eng::RefPtr<PlayerRecord> record = PlayerRecord::create();
        // Loading succeeds even for text with nothing readable in it; the record is then ready and
        // empty.
        ASSERT_TRUE(record->load());
        EXPECT_TRUE(record->isReady());
        EXPECT_EQ(record->getRecordMap(), c.expected);
        // Loading never rewrites the stored text.
        EXPECT_EQ(stored(), c.text);
    }
}

TEST_F(PlayerRecordTest, AnUnreadableTextIsKeptAsideBeforeTheNextSave) {
    // Cut off inside the third key, so two members can still be recovered.
    const std::string damaged = "{\"bestDistance\":800,\"starTotal\":50,\"pl";
    ASSERT_TRUE(mDir.store().setStringForKey(PlayerRecord::kDataKey, damaged));
    eng::RefPtr<PlayerRecord> record = PlayerRecord::create();
    zwtest::LogCapture log;
    ASSERT_TRUE(record->load());
    EXPECT_TRUE(log.contains("JSONData.parseJSONContent: error-"));
    // The copy is made during load, before any save could replace the damaged text under the main
    // key.
    EXPECT_EQ(mDir.store().getStringForKey("playerRecord.unreadable", ""), damaged);
    // The next run builds on what was recovered.
    PlayerGameResult* result = PlayerGameResult::create();
    result->setDistance(100);
    result->setStarCollected(5);
    result->setDogPlayed(1);
    result->setPlanetPlayed(1);
    record->updatePlayerRecordWithResult(result);
    // The recovered values take part in the update: 800 stands against 100, and the stars become
    // 50 + 5 = 55.
    EXPECT_EQ(record->getRecordData("bestDistance"), 800);
    EXPECT_EQ(record->getRecordData("starTotal"), 55);
    // The run has saved a good text under the main key by now; the copy of the damaged one must
    // not change with it.
    EXPECT_EQ(mDir.store().getStringForKey("playerRecord.unreadable", ""), damaged);
}

TEST_F(PlayerRecordTest, WithoutAStoreLoadAndSaveFail) {
    mDir.store().close();
    zwtest::LogCapture log;
    // A new record is needed, because the fixture's own was loaded while the store was still open.
    eng::RefPtr<PlayerRecord> record = PlayerRecord::create();
    EXPECT_FALSE(record->load());
    EXPECT_FALSE(record->isReady());
    EXPECT_TRUE(log.contains("BasePlayerData.load: userDefault not available. dataKey=playerRecord"));
    EXPECT_FALSE(record->save());
    EXPECT_TRUE(log.contains("BasePlayerData.save: userDefault not available. dataKey=playerRecord"));
    record->setPlayerRecord("starTotal", 3);  // the in-memory record still changes
    EXPECT_EQ(record->getRecordData("starTotal"), 3);
}

TEST_F(PlayerRecordTest, ClearEmptiesAndSaves) {
    run(1, 1, 500, 7, 1);
    mRecord->clear();
    EXPECT_TRUE(mRecord->getRecordMap().empty());
    // No save is called here: clear itself writes the emptied record.
    EXPECT_EQ(stored(), "{}");
}

// A record of a few members, to check the JSON helpers' output shape.
class SampleData : public JSONData {
public:
    void defineJSON(Allocator& a, rapidjson::Value& v) override {
        addInt(a, "n", 3, v);
        addString(a, "s", "a\"b", v);
        // Integer keys come out in numeric order, -2, 3, 10, although JSON writes them as strings.
        addDataMap(a, "im", std::map<int, int>{{10, 1}, {-2, 2}, {3, 3}}, v);
        addDataMap(a, "sm", std::map<std::string, int>{{"b", 2}, {"a", 1}}, v);
        // A null object leaves the member out altogether; it is not written as null.
        addObject(a, "none", nullptr, v);
        rapidjson::Value array(rapidjson::kArrayType);
        // rapidjson values do not remember their allocator, so it has to be passed for every
        // growth.
        array.PushBack(1, a);
        addJsonValue(a, "copy", array, v);
    }
};
// Overrides nothing, which shows the base class's behaviour: it writes an empty object and accepts
// one when parsing.
class EmptyData : public JSONData {};
// Nests other data objects, once as a member and once in an array. Both are handed over by
// address, so they are held by value here and live as long as the parent.
class ParentData : public JSONData {
public:
    void defineJSON(Allocator& a, rapidjson::Value& v) override {
        addObject(a, "child", &mChild, v);
        addJSONDataArray(a, "list", {&mChild, &mEmpty}, v);
    }
    SampleData mChild;
    EmptyData mEmpty;
};

TEST(JSONDataTest, HelpersWriteTheirMembersCompactly) {
    SampleData sample;
    EXPECT_EQ(sample.toJSONContent(),
              "{\"n\":3,\"s\":\"a\\\"b\",\"im\":{\"-2\":2,\"3\":3,\"10\":1},\"sm\":{\"a\":1,\"b\":2},"
              "\"copy\":[1]}");
    EmptyData empty;
    EXPECT_EQ(empty.toJSONContent(), "{}");
    EXPECT_TRUE(empty.parseJSONContent("{}"));
    ParentData parent;
    const std::string child = sample.toJSONContent();
    // A nested object is written exactly as it would be alone, and the empty one still takes its
    // place in the list as {}.
    EXPECT_EQ(parent.toJSONContent(), "{\"child\":" + child + ",\"list\":[" + child + ",{}]}");
    zwtest::LogCapture log;
    // Incomplete text is reported by both the return value and the log.
    EXPECT_FALSE(empty.parseJSONContent("{"));
    EXPECT_TRUE(log.contains("JSONData.parseJSONContent: error-"));
}

TEST(PlayerGameResultTest, ResetKeepsDogPlanetAndPlayCount) {
    eng::RefPtr<PlayerGameResult> result = PlayerGameResult::create();
    EXPECT_EQ(result->getPlayCount(), 1);
    result->setDogPlayed(2);
    result->setPlanetPlayed(3);
    result->setStarCollected(9);
    result->setDistance(450);
    result->setKill(4);
    EXPECT_EQ(result->toString(), "dog=2 planet=3 star=9 kill=4 playCount=1 distance=450");
    // Clears what a run collects but leaves dog, planet and play count, so the same object can
    // take the next run with the same choice.
    result->reset();
    EXPECT_EQ(result->toString(), "dog=2 planet=3 star=0 kill=0 playCount=1 distance=0");
}

}  // namespace
