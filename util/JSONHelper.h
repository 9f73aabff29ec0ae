// Defaulting readers over rapidjson values, used by every JSON catalogue of the game.
//
// Catalogues are outside input: a reader never asserts on a value of the wrong kind. A missing
// member gives the default; a member of the wrong kind gives the default too (and is logged).
#pragma once

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include <rapidjson/document.h>

namespace kelvane {

class JSONHelper {
public:
    // The member's integer (a non-integral number is truncated, saturating at the int range).
    static int getInt(const rapidjson::Value& object, const char* name, int defaultValue);
    // The member's number narrowed to float.
    static float getFloat(const rapidjson::Value& object, const char* name, float defaultValue);
    static std::string getString(const rapidjson::Value& object, const char* name,
                                 const std::string& defaultValue);
    // True only for the literal true; any other present value is false; absent gives the default.
    static bool getBool(const rapidjson::Value& object, const char* name, bool defaultValue);

    // When the member is an array, append its elements (elements of another kind are skipped);
    // otherwise leave the list as it is.
    static void getJsonStrArray(const rapidjson::Value& object, const char* name,
                                std::vector<std::string>& out);
    static void getJsonIntArray(const rapidjson::Value& object, const char* name, std::vector<int>& out);
    static void getJsonFloatArray(const rapidjson::Value& object, const char* name, std::vector<float>& out);

    // When the member is an object, store each of its members (existing keys are overwritten).
    // getJsonIntMap reads the member names with StringHelper::parseInt.
    static void getJsonStrIntMap(const rapidjson::Value& object, const char* name,
                                 std::map<std::string, int>& out);
    static void getJsonStrIntMap(const rapidjson::Value& object, const char* name,
                                 std::unordered_map<std::string, int>& out);
    static void getJsonStrMap(const rapidjson::Value& object, const char* name,
                              std::map<std::string, std::string>& out);
    static void getJsonStrMap(const rapidjson::Value& object, const char* name,
                              std::unordered_map<std::string, std::string>& out);
    static void getJsonIntMap(const rapidjson::Value& object, const char* name, std::map<int, int>& out);
    static void getJsonIntMap(const rapidjson::Value& object, const char* name,
                              std::unordered_map<int, int>& out);

    // The member if the value is an object that has it, else null. Never asserts.
    static const rapidjson::Value* findMember(const rapidjson::Value& object, const char* name);
    // Integer view of a number value (truncated and saturated); false for non-numbers.
    static bool toInt(const rapidjson::Value& value, int& out);
};

}  // namespace kelvane
