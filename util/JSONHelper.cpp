/*
 * Readers that turn members of a rapidjson object into plain C++ values. Each looks its member up
 * through findMember, checks the kind before calling a rapidjson getter, and falls back to the
 * default or leaves the container alone. Integers go through toInt and floats through toFloat, so
 * out-of-range numbers saturate in scalars, arrays and maps alike. The map readers share one
 * template per value shape, which serves both the ordered and the unordered overload.
 */
#include "util/JSONHelper.h"

#include <climits>
#include <cmath>

#include "engine/core/Log.h"
#include "util/StringHelper.h"

namespace kelvane {
namespace {

// A JSON number as a float: beyond the float range it saturates rather than convert out of range.
float toFloat(double v) {
    // Converting a double beyond the float range is undefined in C++, so the limits are tested
    // while the value is still a double. A NaN fails both comparisons and stays a NaN.
    constexpr double kMax = 3.4028234663852886e38;  // FLT_MAX
    if (v > kMax) return static_cast<float>(kMax);
    if (v < -kMax) return static_cast<float>(-kMax);
    return static_cast<float>(v);
}

void logWrongKind(const char* reader, const char* name) {
    ENG_LOGW("JSONHelper::%s: member '%s' has the wrong kind; using the default", reader, name);
}

// The map type needs only operator[] with a string key, so one body serves std::map and
// std::unordered_map. Entries already in the map stay unless the object has the same key.
template <class Map>
void readStrIntMap(const rapidjson::Value& object, const char* name, Map& out) {
    const rapidjson::Value* member = JSONHelper::findMember(object, name);
    if (!member) return;
    if (!member->IsObject()) {
        logWrongKind("getJsonStrIntMap", name);
        return;
    }
    for (auto it = member->MemberBegin(); it != member->MemberEnd(); ++it) {
        int value = 0;
        // A bad entry is logged under its own name and skipped; the remaining entries are still
        // read.
        if (!JSONHelper::toInt(it->value, value)) {
            logWrongKind("getJsonStrIntMap", it->name.GetString());
            continue;
        }
        // Building the key from pointer and length keeps a zero byte inside the name, which a
        // plain C string would cut short.
        out[std::string(it->name.GetString(), it->name.GetStringLength())] = value;
    }
}

template <class Map>
void readStrMap(const rapidjson::Value& object, const char* name, Map& out) {
    const rapidjson::Value* member = JSONHelper::findMember(object, name);
    if (!member) return;
    if (!member->IsObject()) {
        logWrongKind("getJsonStrMap", name);
        return;
    }
    for (auto it = member->MemberBegin(); it != member->MemberEnd(); ++it) {
        if (!it->value.IsString()) {
            logWrongKind("getJsonStrMap", it->name.GetString());
            continue;
        }
        out[std::string(it->name.GetString(), it->name.GetStringLength())] =
            std::string(it->value.GetString(), it->value.GetStringLength());
    }
}

// JSON member names are strings, so integer keys have to be parsed from them.
template <class Map>
void readIntMap(const rapidjson::Value& object, const char* name, Map& out) {
    const rapidjson::Value* member = JSONHelper::findMember(object, name);
    if (!member) return;
    if (!member->IsObject()) {
        logWrongKind("getJsonIntMap", name);
        return;
    }
    for (auto it = member->MemberBegin(); it != member->MemberEnd(); ++it) {
        int value = 0;
        if (!JSONHelper::toInt(it->value, value)) {
            logWrongKind("getJsonIntMap", it->name.GetString());
            continue;
        }
        // parseInt has no failure result: "12x" becomes key 12 and "abc" becomes key 0. Names that
        // parse alike, such as "7" and "07", share one key, and the later member wins.
        const int key = StringHelper::parseInt(std::string(it->name.GetString(), it->name.GetStringLength()));
        out[key] = value;
    }
}

}  // namespace

// The returned pointer refers into the caller's document, so it must not be kept past a change to
// that document or its destruction. The kind is tested first because FindMember may be called on
// objects only.
const rapidjson::Value* JSONHelper::findMember(const rapidjson::Value& object, const char* name) {
    if (!name || !object.IsObject()) return nullptr;
    // FindMember scans from the front, so with duplicate names the first one is found. The map
    // readers walk all entries instead, and there the last duplicate wins.
    auto it = object.FindMember(name);
    if (it == object.MemberEnd()) return nullptr;
    return &it->value;
}

// When this returns false, out is left untouched.
bool JSONHelper::toInt(const rapidjson::Value& value, int& out) {
    // Integers that fit an int are taken exactly. Other numbers go through double below: 3.7 gives
    // 3, -3.7 gives -3 and 3000000000 gives INT_MAX.
    if (value.IsInt()) {
        out = value.GetInt();
        return true;
    }
    if (!value.IsNumber()) return false;
    const double v = value.GetDouble();
    // NaN must be caught first, since it fails both range comparisons and would reach the cast,
    // which is undefined for it.
    if (std::isnan(v)) {
        out = 0;
    } else if (v >= 2147483647.0) {
        out = INT_MAX;
    } else if (v <= -2147483648.0) {
        out = INT_MIN;
    } else {
        // Here v lies strictly between the two int limits, so the truncated value fits.
        out = static_cast<int>(v);
    }
    return true;
}

// An absent member gives the default silently; a present one that is not a number gives it with a
// warning.
int JSONHelper::getInt(const rapidjson::Value& object, const char* name, int defaultValue) {
    const rapidjson::Value* member = findMember(object, name);
    if (!member) return defaultValue;
    int value = 0;
    if (!toInt(*member, value)) {
        logWrongKind("getInt", name);
        return defaultValue;
    }
    return value;
}

float JSONHelper::getFloat(const rapidjson::Value& object, const char* name, float defaultValue) {
    const rapidjson::Value* member = findMember(object, name);
    if (!member) return defaultValue;
    if (!member->IsNumber()) {
        logWrongKind("getFloat", name);
        return defaultValue;
    }
    return toFloat(member->GetDouble());
}

std::string JSONHelper::getString(const rapidjson::Value& object, const char* name,
                                  const std::string& defaultValue) {
    const rapidjson::Value* member = findMember(object, name);
    if (!member) return defaultValue;
    if (!member->IsString()) {
        logWrongKind("getString", name);
        return defaultValue;
    }
    return std::string(member->GetString(), member->GetStringLength());
}

// Unlike the other scalar readers, this one uses the default for an absent member only. With a
// default of true, a present 1 or "true" still reads as false, and nothing is logged.
bool JSONHelper::getBool(const rapidjson::Value& object, const char* name, bool defaultValue) {
    const rapidjson::Value* member = findMember(object, name);
    if (!member) return defaultValue;
    return member->IsTrue();
}

// Elements are appended and the list is never cleared, so reading twice into one list doubles its
// content. An absent member or one that is not an array returns without a log line.
void JSONHelper::getJsonStrArray(const rapidjson::Value& object, const char* name,
                                 std::vector<std::string>& out) {
    const rapidjson::Value* member = findMember(object, name);
    if (!member || !member->IsArray()) return;
    for (const auto& element : member->GetArray()) {
        if (!element.IsString()) {
            logWrongKind("getJsonStrArray", name);
            // Skipping closes the gap: ["a", 5, "b"] yields "a", "b", so positions in the list can
            // differ from those in the JSON.
            continue;
        }
        out.emplace_back(element.GetString(), element.GetStringLength());
    }
}

void JSONHelper::getJsonIntArray(const rapidjson::Value& object, const char* name, std::vector<int>& out) {
    const rapidjson::Value* member = findMember(object, name);
    if (!member || !member->IsArray()) return;
    for (const auto& element : member->GetArray()) {
        int value = 0;
        // toInt also accepts fractions and large numbers: [1.9, "2", 4000000000] appends 1 and
        // INT_MAX and logs the string.
        if (!toInt(element, value)) {
            logWrongKind("getJsonIntArray", name);
            continue;
        }
        out.push_back(value);
    }
}

void JSONHelper::getJsonFloatArray(const rapidjson::Value& object, const char* name,
                                   std::vector<float>& out) {
    const rapidjson::Value* member = findMember(object, name);
    if (!member || !member->IsArray()) return;
    for (const auto& element : member->GetArray()) {
        if (!element.IsNumber()) {
            logWrongKind("getJsonFloatArray", name);
            continue;
        }
        // Saturates like getFloat, so 1e300 is appended as the largest float.
        out.push_back(toFloat(element.GetDouble()));
    }
}

void JSONHelper::getJsonStrIntMap(const rapidjson::Value& object, const char* name,
                                  std::map<std::string, int>& out) {
    readStrIntMap(object, name, out);
}
void JSONHelper::getJsonStrIntMap(const rapidjson::Value& object, const char* name,
                                  std::unordered_map<std::string, int>& out) {
    readStrIntMap(object, name, out);
}
void JSONHelper::getJsonStrMap(const rapidjson::Value& object, const char* name,
                               std::map<std::string, std::string>& out) {
    readStrMap(object, name, out);
}
void JSONHelper::getJsonStrMap(const rapidjson::Value& object, const char* name,
                               std::unordered_map<std::string, std::string>& out) {
    readStrMap(object, name, out);
}
void JSONHelper::getJsonIntMap(const rapidjson::Value& object, const char* name, std::map<int, int>& out) {
    readIntMap(object, name, out);
}
void JSONHelper::getJsonIntMap(const rapidjson::Value& object, const char* name,
                               std::unordered_map<int, int>& out) {
    readIntMap(object, name, out);
}

}  // namespace kelvane
