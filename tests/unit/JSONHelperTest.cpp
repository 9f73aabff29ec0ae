// Defaulting JSON readers: catalogues rely on defaults for absent members and must survive
// members of the wrong kind.
#include <gtest/gtest.h>

#include <climits>

#include "util/JSONHelper.h"

using kelvane::JSONHelper;

namespace {

// The expectation is non-fatal, so a malformed literal is reported with its text and the caller
// still receives the document. Returning by value works because a rapidjson document can be moved,
// though not copied.
rapidjson::Document parse(const char* text) {
    rapidjson::Document doc;
    doc.Parse(text);
    EXPECT_FALSE(doc.HasParseError()) << text;
    return doc;
}

TEST(JSONHelper, ScalarReadersDefaultWhenAbsentOrOfTheWrongKind) {
    auto doc = parse(R"({"i":7,"neg":-3,"f":2.5,"big":1e12,"s":"txt","n":null,"arr":[1]})");
    EXPECT_EQ(JSONHelper::getInt(doc, "i", 1), 7);
    EXPECT_EQ(JSONHelper::getInt(doc, "neg", 1), -3);
    // Numbers with a fraction are converted, not rejected: 2.5 gives 2 and the default 1 is not
    // used.
    EXPECT_EQ(JSONHelper::getInt(doc, "f", 1), 2);
    // 1e12 is beyond the int range and is clamped to INT_MAX instead of falling back to the
    // default.
    EXPECT_EQ(JSONHelper::getInt(doc, "big", 1), INT_MAX);
    EXPECT_EQ(JSONHelper::getInt(doc, "missing", 5), 5);
    EXPECT_EQ(JSONHelper::getInt(doc, "s", 5), 5);
    // A member that is present but null counts as the wrong kind, so the default 5 comes back as
    // it does for an absent one.
    EXPECT_EQ(JSONHelper::getInt(doc, "n", 5), 5);

    EXPECT_FLOAT_EQ(JSONHelper::getFloat(doc, "f", 0.f), 2.5f);
    EXPECT_FLOAT_EQ(JSONHelper::getFloat(doc, "i", 0.f), 7.f);
    EXPECT_FLOAT_EQ(JSONHelper::getFloat(doc, "s", 9.f), 9.f);

    EXPECT_EQ(JSONHelper::getString(doc, "s", "d"), "txt");
    EXPECT_EQ(JSONHelper::getString(doc, "i", "d"), "d");
    EXPECT_EQ(JSONHelper::getString(doc, "missing", "unknown"), "unknown");

    // A value that is not an object has no members.
    EXPECT_EQ(JSONHelper::getInt(doc["arr"], "i", 4), 4);
    EXPECT_EQ(JSONHelper::getString(doc["s"], "s", "x"), "x");
}

TEST(JSONHelper, GetBoolIsTrueOnlyForTheLiteralTrue) {
    auto doc = parse(R"({"t":true,"f":false,"one":1,"str":"true","nul":null})");
    struct Case {
        const char* name;
        bool defaultValue;
        bool out;
    };
    // Each present member is paired with the default opposite to its expected result, so a reader
    // that merely returned the default would fail the row. Unlike getInt, a wrong kind gives false
    // even when the default is true; only the absent member yields the default, hence its two
    // rows.
    const Case cases[] = {
        {"t", false, true},   {"f", true, false},      {"one", true, false},      {"str", true, false},
        {"nul", true, false}, {"missing", true, true}, {"missing", false, false},
    };
    for (const Case& c : cases) EXPECT_EQ(JSONHelper::getBool(doc, c.name, c.defaultValue), c.out) << c.name;
}

TEST(JSONHelper, ArrayReadersAppendAndSkipForeignElements) {
    auto doc = parse(R"({"s":["a","b",3],"i":[1,-2,"x",3.9],"f":[0.5,2],"notArray":{"a":1}})");
    // The initial element shows that the reader appends and does not clear the vector first.
    std::vector<std::string> strs{"kept"};
    JSONHelper::getJsonStrArray(doc, "s", strs);
    EXPECT_EQ(strs, (std::vector<std::string>{"kept", "a", "b"}));

    std::vector<int> ints;
    JSONHelper::getJsonIntArray(doc, "i", ints);
    // The string is skipped without leaving a gap, and 3.9 becomes 3, which shows truncation where
    // 2.5 alone could not rule out rounding to even.
    EXPECT_EQ(ints, (std::vector<int>{1, -2, 3}));

    std::vector<float> floats;
    JSONHelper::getJsonFloatArray(doc, "f", floats);
    EXPECT_EQ(floats, (std::vector<float>{0.5f, 2.f}));

    std::vector<int> untouched{9};
    // An object in place of the array, like an absent member, leaves the output as it was.
    JSONHelper::getJsonIntArray(doc, "notArray", untouched);
    JSONHelper::getJsonIntArray(doc, "missing", untouched);
    EXPECT_EQ(untouched, std::vector<int>{9});
}

TEST(JSONHelper, MapReadersOverwriteExistingKeys) {
    auto doc = parse(R"({"si":{"a":1,"b":2},"ss":{"k":"v","bad":1},"ii":{"10":100,"x":5,"-2":7},"arr":[1]})");
    // "a" is in both the map and the JSON, so 50 becomes 1, while "z" is only in the map and
    // stays.
    std::map<std::string, int> si{{"a", 50}, {"z", 26}};
    JSONHelper::getJsonStrIntMap(doc, "si", si);
    EXPECT_EQ(si, (std::map<std::string, int>{{"a", 1}, {"b", 2}, {"z", 26}}));

    std::unordered_map<std::string, std::string> ss;
    JSONHelper::getJsonStrMap(doc, "ss", ss);
    // The size is checked before ss["k"], because operator[] would insert a missing key. The count
    // of 1 shows that the non-string "bad" was skipped.
    EXPECT_EQ(ss.size(), 1u);
    EXPECT_EQ(ss["k"], "v");

    // Keys are read with parseInt: "x" becomes key 0.
    std::map<int, int> ii;
    JSONHelper::getJsonIntMap(doc, "ii", ii);
    EXPECT_EQ(ii, (std::map<int, int>{{10, 100}, {0, 5}, {-2, 7}}));

    std::map<int, int> untouched{{1, 1}};
    JSONHelper::getJsonIntMap(doc, "arr", untouched);
    JSONHelper::getJsonIntMap(doc, "missing", untouched);
    EXPECT_EQ(untouched, (std::map<int, int>{{1, 1}}));
}

}  // namespace
