/*
 * Turns records into JSON text and back through two virtual hooks. For writing, toJSONContent()
 * prepares a document, lets defineJSON() fill it and serialises the result; for reading,
 * parseJSONContent() parses the text and passes the document to parseJSON(). The static add
 * helpers are what a defineJSON() override calls, and nested records recurse through the same
 * hook. One allocator, that of the target document, must be used for the whole tree.
 */
#include "progression/JSONData.h"

#include <rapidjson/error/error.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/core/Log.h"

namespace {

// Copies the key into the document's memory, since callers pass temporaries such as
// std::to_string(entry.first) that die before the document is written.
rapidjson::Value makeKey(JSONData::Allocator& alloc, const std::string& key) {
    rapidjson::Value name;
    name.SetString(key.data(), static_cast<rapidjson::SizeType>(key.size()), alloc);
    return name;
}

// Members can only be added to objects; a caller passing anything else gets a log line, not an assert.
bool checkObject(const rapidjson::Value& obj, const std::string& key) {
    if (obj.IsObject()) return true;
    ENG_LOGE("JSONData: cannot add member %s to a value that is not an object", key.c_str());
    return false;
}

}  // namespace

void JSONData::defineJSON(Allocator& allocator, rapidjson::Value& value) {}

// A record that keeps this empty version still gets true from parseJSONContent() for valid text,
// but reads nothing.
void JSONData::parseJSON(const rapidjson::Value& value) {}

bool JSONData::isJSONObject() {
    return true;
}

std::string JSONData::toJSONContent() {
    rapidjson::Document document;
    // A new document is null, and the add helpers refuse anything but an object, so the type is
    // set before defineJSON() runs. A record that answers false must set the type itself, or the
    // text is "null".
    if (isJSONObject()) document.SetObject();
    defineJSON(document.GetAllocator(), document);
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

bool JSONData::parseJSONContent(const std::string& text) {
    rapidjson::Document document;
    // The iterative parser accepts exactly the default grammar but cannot run out of stack on
    // deeply nested garbage in a stored text.
    document.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    if (document.HasParseError()) {
        ENG_LOGW("JSONData.parseJSONContent: error-%d", static_cast<int>(document.GetParseError()));
        return false;
    }
    // The document dies when this function returns, so parseJSON() must copy what it keeps and
    // hold no references into it. Empty text never gets here, as it counts as a parse error.
    parseJSON(document);
    return true;
}

void JSONData::addInt(Allocator& alloc, const std::string& key, int value, rapidjson::Value& obj) {
    if (!checkObject(obj, key)) return;
    // AddMember appends without looking for an existing key, so adding the same key twice leaves
    // two members in the text.
    obj.AddMember(makeKey(alloc, key), rapidjson::Value(value), alloc);
}

void JSONData::addString(Allocator& alloc, const std::string& key, const std::string& value,
                         rapidjson::Value& obj) {
    if (!checkObject(obj, key)) return;
    rapidjson::Value text;
    text.SetString(value.data(), static_cast<rapidjson::SizeType>(value.size()), alloc);
    obj.AddMember(makeKey(alloc, key), text, alloc);
}

void JSONData::addObject(Allocator& alloc, const std::string& key, JSONData* data, rapidjson::Value& obj) {
    // A null record leaves the key out altogether, unlike addJSONDataArray(), which writes an
    // empty object for it.
    if (!data || !checkObject(obj, key)) return;
    rapidjson::Value child(rapidjson::kObjectType);
    data->defineJSON(alloc, child);
    obj.AddMember(makeKey(alloc, key), child, alloc);
}

void JSONData::addDataMap(Allocator& alloc, const std::string& key, const std::map<int, int>& map,
                          rapidjson::Value& obj) {
    if (!checkObject(obj, key)) return;
    rapidjson::Value child(rapidjson::kObjectType);
    // JSON keys are text, so the pair 3, 5 becomes "3":5. Members follow the map's order: here 2
    // comes before 10, while in the string overload "10" comes before "2".
    for (const auto& entry : map) addInt(alloc, std::to_string(entry.first), entry.second, child);
    obj.AddMember(makeKey(alloc, key), child, alloc);
}

void JSONData::addDataMap(Allocator& alloc, const std::string& key, const std::map<std::string, int>& map,
                          rapidjson::Value& obj) {
    if (!checkObject(obj, key)) return;
    rapidjson::Value child(rapidjson::kObjectType);
    for (const auto& entry : map) addInt(alloc, entry.first, entry.second, child);
    obj.AddMember(makeKey(alloc, key), child, alloc);
}

void JSONData::addJsonValue(Allocator& alloc, const std::string& key, const rapidjson::Value& value,
                            rapidjson::Value& obj) {
    if (!checkObject(obj, key)) return;
    // AddMember takes over the value it is given, so a copy is added and the caller's value stays
    // intact.
    rapidjson::Value copy(value, alloc);
    obj.AddMember(makeKey(alloc, key), copy, alloc);
}

void JSONData::addJSONDataArray(Allocator& alloc, const std::string& key, const std::vector<JSONData*>& list,
                                rapidjson::Value& obj) {
    if (!checkObject(obj, key)) return;
    rapidjson::Value array(rapidjson::kArrayType);
    for (JSONData* data : list) {
        rapidjson::Value child(rapidjson::kObjectType);
        // A null entry still yields {}, so each element keeps the index it has in the list.
        if (data) data->defineJSON(alloc, child);
        array.PushBack(child, alloc);
    }
    obj.AddMember(makeKey(alloc, key), array, alloc);
}
