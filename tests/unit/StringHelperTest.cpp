// Text helpers: the parsers of map files and catalogues depend on these exact rules.
#include <gtest/gtest.h>

#include <climits>

#include "util/StringHelper.h"

using kelvane::StringHelper;

namespace {

// The trims change their argument, so each one works on its own copy of the input. Whitespace
// inside the text stays: "a b" comes back unchanged from all three.
TEST(StringHelper, TrimRemovesTheCSpaceSetInPlace) {
    struct Case {
        const char* in;
        const char* l;
        const char* r;
        const char* both;
    };
    const Case cases[] = {
        {"", "", "", ""},
        {" \t\n\v\f\r", "", "", ""},
        {"  [Enemy]\r", "[Enemy]\r", "  [Enemy]", "[Enemy]"},
        {"a b", "a b", "a b", "a b"},
        {"\ta b \n", "a b \n", "\ta b", "a b"},
    };
    for (const Case& c : cases) {
        std::string l = c.in, r = c.in, both = c.in;
        EXPECT_EQ(StringHelper::ltrim(l), c.l) << c.in;
        EXPECT_EQ(StringHelper::rtrim(r), c.r) << c.in;
        // Bound as a reference, since the address is compared below; a copy would always differ.
        std::string& same = StringHelper::trim(both);
        EXPECT_EQ(both, c.both) << c.in;
        EXPECT_EQ(&same, &both) << "trim returns the text it changed";
    }
}

// A separator ends a piece, it does not start one. So "a,,b," gives three pieces and not four, ","
// gives one empty piece, and an empty text gives none. Code that counts fields can't tell "a" from
// "a,".
TEST(StringHelper, SplitReadsLikeSuccessiveLineReads) {
    using V = std::vector<std::string>;
    struct Case {
        const char* in;
        V out;
    };
    const Case cases[] = {
        {"", {}},         {"a", {"a"}},      {"a,,b,", {"a", "", "b"}}, {",", {""}},
        {",,", {"", ""}}, {",a", {"", "a"}}, {"a,b,,", {"a", "b", ""}},
    };
    for (const Case& c : cases) EXPECT_EQ(StringHelper::split(c.in, ','), c.out) << c.in;

    V appended{"kept"};
    // This overload appends to the list it is given and never clears it, so a caller that reuses a
    // list must empty it first.
    StringHelper::split("x;y", ';', appended);
    EXPECT_EQ(appended, (V{"kept", "x", "y"}));
}

// Leading whitespace and a sign are accepted, and reading stops at the first character that
// doesn't fit. Text without a number gives 0, the same as a real "0", so callers can't detect bad
// input from the result. "0x1f" is 0 because decimal reading stops at the x, and "- 5" is 0
// because the sign must touch its digits. Values too large for an int end at its limits.
TEST(StringHelper, ParseNumbersLikeScanf) {
    struct IntCase {
        const char* in;
        int out;
    };
    const IntCase ints[] = {
        {"42", 42},
        {"  -7xyz", -7},
        {"+3", 3},
        {"", 0},
        {"abc", 0},
        {"\t\n12 13", 12},
        {"0x1f", 0},
        {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
        {"2147483647", INT_MAX},
        {"- 5", 0},
    };
    for (const IntCase& c : ints) EXPECT_EQ(StringHelper::parseInt(c.in), c.out) << c.in;

    struct FloatCase {
        const char* in;
        float out;
    };
    // The same rules hold for fractions; an exponent and a missing leading zero are also
    // understood.
    const FloatCase floats[] = {
        {"1.5", 1.5f}, {" -0.25m", -0.25f}, {"3", 3.f}, {"", 0.f}, {"x1", 0.f}, {"1e2", 100.f}, {".5", 0.5f},
    };
    for (const FloatCase& c : floats) EXPECT_FLOAT_EQ(StringHelper::parseFloat(c.in), c.out) << c.in;
}

TEST(StringHelper, FixedTwoDecimalDumps) {
    EXPECT_EQ(StringHelper::floatToStr(1.005f), "1.00");  // the float is just below 1.005
    EXPECT_EQ(StringHelper::floatToStr(-2.5f), "-2.50");
    // The float nearest to -2.345 lies slightly farther from zero, at about -2.34500003, so it
    // rounds to -2.35; 1.005f falls on the other side.
    EXPECT_EQ(StringHelper::pointToStr({1.f, -2.345f}), "(1.00,-2.35)");
    EXPECT_EQ(StringHelper::sizeToStr({320.f, 480.5f}), "(320.00,480.50)");
    EXPECT_EQ(StringHelper::rectToStr({1.f, 2.f, 3.f, 4.f}), "(1.00,2.00)(3.00,4.00)");
}

// At most two decimals are kept, then zeros at the end of the fraction go, and the point with
// them: 2.001 becomes 2.00 and then "2". Zeros before the point must stay, which 10 and 120 check.
TEST(StringHelper, FormatDecimalDropsTrailingZeros) {
    struct Case {
        float in;
        const char* out;
    };
    const Case cases[] = {
        {1.5f, "1.5"}, {1.25f, "1.25"}, {3.0f, "3"},   {0.f, "0"},     {-1.5f, "-1.5"},
        {10.f, "10"},  {2.001f, "2"},   {0.1f, "0.1"}, {120.f, "120"}, {-0.05f, "-0.05"},
    };
    for (const Case& c : cases) EXPECT_EQ(StringHelper::formatDecimal(c.in), c.out) << c.in;
}

// The length of the run sets the decimals: one '#' gives a whole number, two give one decimal,
// three give two. In "a#.#b" the run is three characters long, so 7 is written as "7.00" and the
// point between the marks is replaced too.
TEST(StringHelper, FormattedStringFillsTheRunOfHashes) {
    struct Case {
        float value;
        const char* pattern;
        const char* out;
    };
    const Case cases[] = {
        {12.7f, "x#y", "x12y"},
        {2.5f, "x##", "x2.5"},
        {-3.9f, "#m", "-3m"},  // truncation toward zero
        {1.f, "###", "1.00"},
        {7.f, "a#.#b", "a7.00b"},  // the run counts from the first '#' to the last
        {5.f, "no marks", "no marks"},
        {3e12f, "#", "2147483647"},  // saturates instead of overflowing
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StringHelper::getFormattedString(c.value, c.pattern), c.out) << c.pattern;
    }
}

TEST(StringHelper, ReplaceStringReplacesOnlyTheFirstOccurrence) {
    std::string text = "a-b-c";
    EXPECT_TRUE(StringHelper::replaceString(text, "-", "+"));
    EXPECT_EQ(text, "a+b-c");
    EXPECT_FALSE(StringHelper::replaceString(text, "x", "y"));
    EXPECT_EQ(text, "a+b-c");
    // An empty search text would match at position 0 in std::string::find and put "y" in front; it
    // must count as not found.
    EXPECT_FALSE(StringHelper::replaceString(text, "", "y"));
    EXPECT_EQ(text, "a+b-c");
}

TEST(StringHelper, ListDumps) {
    // The separator stands only between elements, so one element has none and an empty list gives
    // an empty text.
    EXPECT_EQ(StringHelper::vectorToString(std::vector<int>{3, 3, 8}, ","), "3,3,8");
    EXPECT_EQ(StringHelper::vectorToString(std::vector<float>{1.5f, 2.f, 0.1f}, ", "), "1.5, 2, 0.1");
    EXPECT_EQ(StringHelper::vectorToString(std::vector<int>{}, ","), "");
    // The pairs are given as b, a and come out in key order, which keeps dumps of equal maps
    // identical.
    EXPECT_EQ(StringHelper::mapToString({{"b", "2"}, {"a", "1"}}, ";"), "a=1;b=2");
    EXPECT_EQ(StringHelper::charVectorToString({'z', 'w'}), "zw");
}

}  // namespace
