// A mixin that turns a record into compact JSON text and back, plus helpers that add typed members to
// a JSON object. It is meant as the second base of a record class (see PlayerRecord).
#pragma once

#include <map>
#include <string>
#include <vector>

#include <rapidjson/document.h>

class JSONData {
public:
    using Allocator = rapidjson::Document::AllocatorType;

    virtual ~JSONData() = default;

    // Writes the record's members into value; nothing in the base.
    virtual void defineJSON(Allocator& allocator, rapidjson::Value& value);
    // Reads the record from a parsed value; nothing in the base.
    virtual void parseJSON(const rapidjson::Value& value);
    // True when the top level of the text is an object.
    virtual bool isJSONObject();

    // The record as compact JSON text (no white space).
    std::string toJSONContent();
    // Parses text and hands the document to parseJSON. A parse error is logged and changes nothing;
    // the result says whether the text parsed.
    bool parseJSONContent(const std::string& text);

    static void addInt(Allocator& alloc, const std::string& key, int value, rapidjson::Value& obj);
    static void addString(Allocator& alloc, const std::string& key, const std::string& value,
                          rapidjson::Value& obj);
    static void addObject(Allocator& alloc, const std::string& key, JSONData* data, rapidjson::Value& obj);
    static void addDataMap(Allocator& alloc, const std::string& key, const std::map<int, int>& map,
                           rapidjson::Value& obj);
    static void addDataMap(Allocator& alloc, const std::string& key, const std::map<std::string, int>& map,
                           rapidjson::Value& obj);
    static void addJsonValue(Allocator& alloc, const std::string& key, const rapidjson::Value& value,
                             rapidjson::Value& obj);
    static void addJSONDataArray(Allocator& alloc, const std::string& key, const std::vector<JSONData*>& list,
                                 rapidjson::Value& obj);
};
