// Inside the key-value store: one stored value as a backend read it, and the reading rules every
// backend shares (engine/io/KeyValueStoreValues.cpp). The SQLite store (KeyValueStore.cpp) and the
// browser's (platform/web/WebKeyValueStore.cpp) fill a Value in lookup(); what a typed getter makes
// of it is decided here once, so both read a save the same way.
#pragma once

#include <string>

#include "engine/io/KeyValueStore.h"

namespace eng {

struct KeyValueStore::Value {
    enum class Kind { Missing, Integer, Real, Text, Other } kind = Kind::Missing;
    long long integer = 0;
    double real = 0.0;
    std::string text;

    // The value as an int: integers in range, reals and numeric texts by their value (a fraction
    // is dropped). false when it is none of these.
    bool toInt(int& out) const;
};

namespace kvstore {

// Parses a whole text as a number: an integer, or a real with a finite value ("4321", " 12 ",
// "4321.0", "1e3"). false for anything else (also a text with a NUL byte inside).
bool parseNumber(const std::string& text, long long& integer, double& real, bool& isInteger);

// "20261226T081500Z": the suffix of values and files kept aside.
std::string utcTimestamp();

}  // namespace kvstore
}  // namespace eng
