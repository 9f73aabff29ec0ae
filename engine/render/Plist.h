// A small reader for XML property lists (the format of sprite sheets and particle files that
// texture packers and particle editors export). It accepts dict, array, key, string, integer,
// real, true, false, data (base64) and date; nesting is limited, so hostile files cannot exhaust
// the stack. Errors give false and a message, never an exception.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {

class PlistValue {
public:
    enum class Type { Null, String, Integer, Real, Bool, Data, Date, Array, Dict };

    Type type() const { return mType; }
    bool isDict() const { return mType == Type::Dict; }
    bool isArray() const { return mType == Type::Array; }
    bool isNull() const { return mType == Type::Null; }

    // Lenient conversions: numbers from strings and the other way round, as the exporting tools
    // are not consistent about which element they write.
    std::string asString(const std::string& fallback = "") const;
    double asDouble(double fallback = 0.0) const;
    int asInt(int fallback = 0) const;
    bool asBool(bool fallback = false) const;
    // Decoded bytes of a data element (base64 already undone).
    const std::vector<uint8_t>& asData() const { return mData; }

    // Dictionary lookup (nullptr when absent or not a dictionary).
    const PlistValue* find(std::string_view key) const;
    // Convenience readers on a dictionary.
    double getDouble(std::string_view key, double fallback = 0.0) const;
    int getInt(std::string_view key, int fallback = 0) const;
    std::string getString(std::string_view key, const std::string& fallback = "") const;
    bool getBool(std::string_view key, bool fallback = false) const;

    const std::vector<PlistValue>& array() const { return mArray; }
    const std::vector<std::pair<std::string, PlistValue>>& dict() const { return mDict; }

    // Construction (used by the parser).
    static PlistValue makeScalar(Type type, std::string text);
    static PlistValue makeData(std::vector<uint8_t> bytes);
    static PlistValue makeBool(bool b);
    static PlistValue makeArray(std::vector<PlistValue> items);
    static PlistValue makeDict(std::vector<std::pair<std::string, PlistValue>> entries);

private:
    Type mType = Type::Null;
    std::string mText;  // String, Integer, Real, Date
    // The text read as a number once, when the value is made: readers ask for numbers often.
    double mNumber = 0.0;
    bool mIsNumber = false;
    bool mBool = false;
    std::vector<uint8_t> mData;
    std::vector<PlistValue> mArray;
    std::vector<std::pair<std::string, PlistValue>> mDict;
};

// Parses XML plist text. On failure returns false and describes the problem in error.
bool parsePlist(const std::string& text, PlistValue& out, std::string& error);
// Reads an asset (through FileUtils) and parses it; logs and returns false on failure.
bool loadPlistFile(const std::string& name, PlistValue& out);

// Base64 (standard alphabet, whitespace ignored); false on bad input.
bool decodeBase64(const std::string& text, std::vector<uint8_t>& out);
// Inflates gzip or zlib data (auto-detected); false on bad input or beyond maxOutput bytes.
bool inflateBytes(const std::vector<uint8_t>& in, std::vector<uint8_t>& out, size_t maxOutput = 64u << 20);

// "{a,b}" and "{{a,b},{c,d}}" as sprite sheets write points, sizes and rectangles; false when malformed.
bool parseFloatList(const std::string& text, std::vector<float>& out);

}  // namespace eng
