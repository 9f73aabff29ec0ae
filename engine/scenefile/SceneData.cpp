/*
 * Turns the JSON text of a scene file into a SceneDocument and reports problems as issues with a
 * place such as "root/Arm[0]". parseSceneDocument checks size, syntax and header, hands the "root"
 * and "timeline" values to one Parser, and last lets resolveNodeRefs match the timeline's node
 * references against the finished node tree. An error sets the Parser's failed flag, which stops
 * the loops over children and timeline entries and makes the result null; a warning leaves the
 * document usable. Counters in the same Parser bound how many nodes and timeline entries one file
 * may hold.
 */
#include "engine/scenefile/SceneData.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <map>

namespace eng {

namespace {

using JValue = rapidjson::Value;

// One row ties an enumerator to its spelling in the file. The table is searched both ways:
// parseNode goes from name to type, sceneNodeTypeName from type to name.
struct TypeName {
    SceneNodeType type;
    const char* name;
};
// Names are compared exactly, so "sprite" does not match "Sprite". Row order does not matter. A
// new type needs a row here, or parseNode refuses its name and sceneNodeTypeName prints "?" for
// it.
constexpr TypeName kTypeNames[] = {
    {SceneNodeType::Node, "Node"},
    {SceneNodeType::Sprite, "Sprite"},
    {SceneNodeType::ColorLayer, "ColorLayer"},
    {SceneNodeType::Text, "Text"},
    {SceneNodeType::Button, "Button"},
    {SceneNodeType::ImageView, "ImageView"},
    {SceneNodeType::Panel, "Panel"},
    {SceneNodeType::ScrollView, "ScrollView"},
    {SceneNodeType::ListView, "ListView"},
    {SceneNodeType::PageView, "PageView"},
    {SceneNodeType::LoadingBar, "LoadingBar"},
    {SceneNodeType::TextField, "TextField"},
    {SceneNodeType::Particle, "Particle"},
    {SceneNodeType::SceneFile, "SceneFile"},
};

// Keys accepted on a node of every type. "comment" is listed only so that notes in a file raise no
// warning; parseNode never reads its value.
constexpr const char* kCommonKeys[] = {"type",    "name",    "tag",    "id",           "position",
                                       "anchor",  "size",    "scale",  "rotation",     "opacity",
                                       "color",   "visible", "zOrder", "touchEnabled", "swallowTouches",
                                       "enabled", "bright",  "layout", "children",     "comment"};

// Decides only which extra keys pass checkKeys without a warning; it does not control what is
// read. A new key therefore needs two changes: an entry here and a read call in parseNode.
std::vector<const char*> keysForType(SceneNodeType t) {
    switch (t) {
        case SceneNodeType::Node:
        case SceneNodeType::ColorLayer:
            return {};
        case SceneNodeType::Sprite:
        case SceneNodeType::ImageView:
            return {"picture"};
        case SceneNodeType::Text:
            return {"text", "font", "fontSize", "hAlign", "vAlign"};
        case SceneNodeType::Button:
            return {"picture",  "pressedPicture", "disabledPicture", "title",    "font",
                    "fontSize", "titleColor",     "pressedAction",   "zoomScale"};
        case SceneNodeType::Panel:
        case SceneNodeType::PageView:
            return {"backgroundColor", "backgroundOpacity", "backgroundPicture", "clipping"};
        case SceneNodeType::ScrollView:
            return {"backgroundColor", "backgroundOpacity", "backgroundPicture",
                    "clipping",        "direction",         "innerSize",
                    "bounce",          "scrollBar"};
        case SceneNodeType::ListView:
            return {"backgroundColor", "backgroundOpacity", "backgroundPicture", "clipping", "direction",
                    "bounce",          "scrollBar",         "itemMargin"};
        case SceneNodeType::LoadingBar:
            return {"picture", "percent", "direction"};
        case SceneNodeType::TextField:
            return {"text", "placeholder", "placeholderColor", "maxLength", "font", "fontSize", "hAlign"};
        case SceneNodeType::Particle:
            return {"file", "autoPlay"};
        case SceneNodeType::SceneFile:
            return {"file", "animation", "loop"};
    }
    // The switch has no default label, so a compiler can warn about an enumerator without a case.
    // A value that matches none gets no keys beyond the common ones.
    return {};
}

// Walks the DOM, records issues with their place in the file and fills the descriptions.
class Parser {
public:
    // Keeps a reference to the caller's list and appends to it, so the list must outlive the
    // parser and may already hold issues from elsewhere.
    explicit Parser(std::vector<SceneIssue>& issues) : mIssues(issues) {}

    bool failed() const { return mFailed; }

    // Records the fault and returns normally; nothing is thrown. The caller has to leave its own
    // work, and the loops that test mFailed then stop on their own. The flag is never cleared, so
    // a Parser serves one document.
    void error(const std::string& where, const std::string& message) {
        mIssues.push_back({SceneIssue::Severity::Error, where, message});
        mFailed = true;
    }
    void warning(const std::string& where, const std::string& message) {
        mIssues.push_back({SceneIssue::Severity::Warning, where, message});
    }

    // Compares each member name with two lists: a for keys written out at the call, b for a list
    // built at run time. A key in neither gives a warning, so a misspelt optional key is reported
    // but the file still loads. obj must already be known to be an object.
    void checkKeys(const JValue& obj, const std::string& where, std::initializer_list<const char*> a,
                   const std::vector<const char*>& b = {}) {
        for (auto it = obj.MemberBegin(); it != obj.MemberEnd(); ++it) {
            const char* key = it->name.GetString();
            bool known = false;
            for (const char* k : a) known = known || std::strcmp(k, key) == 0;
            for (const char* k : b) known = known || std::strcmp(k, key) == 0;
            if (!known) warning(where, "unknown key \"" + std::string(key) + "\"");
        }
    }

    // Null means the key is absent, which callers use to tell a missing key from one with a wrong
    // value. rapidjson's operator[] asserts on a missing key instead. The pointer leads into the
    // DOM and is valid only as long as that is.
    static const JValue* member(const JValue& obj, const char* key) {
        auto it = obj.FindMember(key);
        return it == obj.MemberEnd() ? nullptr : &it->value;
    }

    // Sets the pattern of the keyed readers: true means the value was present, valid and stored.
    // False means either absent, with no issue, or invalid, with an error recorded; out is
    // untouched in both cases, so a default set earlier survives. Callers that require the key
    // check member() afterwards to tell the two apart.
    bool readFloat(const JValue& obj, const char* key, const std::string& where, float& out, float lo = -1e7f,
                   float hi = 1e7f) {
        const JValue* v = member(obj, key);
        if (!v) return false;
        if (!v->IsNumber()) {
            error(where, std::string("\"") + key + "\" must be a number");
            return false;
        }
        double d = v->GetDouble();
        // The finite test cannot be dropped: comparisons with NaN are false, so NaN would pass
        // both range checks. The range is tested as double, before narrowing to float.
        if (!std::isfinite(d) || d < lo || d > hi) {
            error(where, std::string("\"") + key + "\" is out of range");
            return false;
        }
        out = static_cast<float>(d);
        return true;
    }

    bool readInt(const JValue& obj, const char* key, const std::string& where, int& out, int lo, int hi) {
        const JValue* v = member(obj, key);
        if (!v) return false;
        // IsInt looks at how the number was parsed, so 5.0 is refused although its value is whole,
        // and so is 3000000000, which does not fit a 32-bit int.
        if (!v->IsInt()) {
            error(where, std::string("\"") + key + "\" must be an integer");
            return false;
        }
        int i = v->GetInt();
        if (i < lo || i > hi) {
            error(where, std::string("\"") + key + "\" is out of range");
            return false;
        }
        out = i;
        return true;
    }

    bool readBool(const JValue& obj, const char* key, const std::string& where, bool& out) {
        const JValue* v = member(obj, key);
        if (!v) return false;
        // Numbers are not taken as booleans: "visible": 1 is an error.
        if (!v->IsBool()) {
            error(where, std::string("\"") + key + "\" must be true or false");
            return false;
        }
        out = v->GetBool();
        return true;
    }

    bool readString(const JValue& obj, const char* key, const std::string& where, std::string& out) {
        const JValue* v = member(obj, key);
        if (!v) return false;
        if (!v->IsString()) {
            error(where, std::string("\"") + key + "\" must be a string");
            return false;
        }
        // Copying by length keeps a string whole even when it contains an escaped zero character.
        out.assign(v->GetString(), v->GetStringLength());
        return true;
    }

    // Takes the value itself, not the object holding it; key is used only in messages. Unlike the
    // keyed readers it may leave out partly written: with [1, "x"] the first element is stored
    // before the second fails. Callers that must keep their old value pass a local buffer.
    bool readFloats(const JValue& v, const char* key, const std::string& where, float* out, unsigned n) {
        if (!v.IsArray() || v.Size() != n) {
            error(where,
                  std::string("\"") + key + "\" must be an array of " + std::to_string(n) + " numbers");
            return false;
        }
        for (unsigned i = 0; i < n; ++i) {
            if (!v[i].IsNumber() || !std::isfinite(v[i].GetDouble()) || std::fabs(v[i].GetDouble()) > 1e7) {
                error(where, std::string("\"") + key + "\" must be an array of " + std::to_string(n) +
                                 " finite numbers");
                return false;
            }
            out[i] = static_cast<float>(v[i].GetDouble());
        }
        return true;
    }

    bool readVec2(const JValue& obj, const char* key, const std::string& where, Vec2& out) {
        const JValue* v = member(obj, key);
        if (!v) return false;
        // The local buffer keeps out unchanged when the second number turns out to be bad.
        float f[2];
        if (!readFloats(*v, key, where, f, 2)) return false;
        out = {f[0], f[1]};
        return true;
    }

    // Builds on readVec2 for shape and range and adds only the sign rule. Zero is allowed on
    // either axis.
    bool readSize(const JValue& obj, const char* key, const std::string& where, Size& out) {
        Vec2 v;
        if (!readVec2(obj, key, where, v)) return false;
        if (v.x < 0.f || v.y < 0.f) {
            error(where, std::string("\"") + key + "\" must not be negative");
            return false;
        }
        out = {v.x, v.y};
        return true;
    }

    bool readColor(const JValue& obj, const char* key, const std::string& where, Color3B& out) {
        const JValue* v = member(obj, key);
        if (!v) return false;
        float f[3];
        if (!readFloats(*v, key, where, f, 3)) return false;
        for (float c : f) {
            // Fractions inside the range are accepted and cut off by the casts below: 127.9 is
            // stored as 127. The check has to come first, because converting a float outside the
            // range of uint8_t is undefined.
            if (c < 0.f || c > 255.f) {
                error(where, std::string("\"") + key + "\" components must be 0 to 255");
                return false;
            }
        }
        out = {static_cast<uint8_t>(f[0]), static_cast<uint8_t>(f[1]), static_cast<uint8_t>(f[2])};
        return true;
    }

    // Goes through an int because readInt stores one; the 0 to 255 limit makes the narrowing
    // exact. The starting 255 is never stored, since out is written only after a successful read.
    bool readOpacity(const JValue& obj, const char* key, const std::string& where, uint8_t& out) {
        int o = 255;
        if (!readInt(obj, key, where, o, 0, 255)) return false;
        out = static_cast<uint8_t>(o);
        return true;
    }

    // N is deduced from the table passed in, so tables need no separate length or end marker. The
    // comparison is exact, and an unknown name is an error that leaves out as it was.
    template <class E, size_t N>
    bool readEnum(const JValue& obj, const char* key, const std::string& where, E& out,
                  const std::pair<const char*, E> (&names)[N]) {
        std::string s;
        if (!readString(obj, key, where, s)) return false;
        for (const auto& n : names) {
            if (s == n.first) {
                out = n.second;
                return true;
            }
        }
        error(where, std::string("\"") + key + "\" has an unknown value \"" + s + "\"");
        return false;
    }

    // Fills l from the "layout" object. Each part is optional; the has and stretch flags record
    // which ones the file gave.
    void parseLayout(const JValue& v, const std::string& where, SceneLayoutDesc& l) {
        if (!v.IsObject()) {
            error(where, "\"layout\" must be an object");
            return;
        }
        checkKeys(v, where,
                  {"percentPosition", "percentSize", "percentWidth", "percentHeight", "left", "right", "top",
                   "bottom", "stretch"});
        l.hasPercentPosition = readVec2(v, "percentPosition", where, l.percentPosition);
        Vec2 ps;
        if (readVec2(v, "percentSize", where, ps)) {
            // The pair sets both axes first, then the single keys below replace one axis each.
            // With "percentSize": [50, 50] and "percentWidth": 80 the result is 80 by 50, so this
            // order matters.
            l.hasPercentWidth = l.hasPercentHeight = true;
            l.percentSize = ps;
        }
        if (readFloat(v, "percentWidth", where, l.percentSize.x, 0.f, 100.f)) l.hasPercentWidth = true;
        if (readFloat(v, "percentHeight", where, l.percentSize.y, 0.f, 100.f)) l.hasPercentHeight = true;
        // The four margins have no has flag and their return values are ignored; an absent one
        // keeps the value SceneLayoutDesc started with.
        readFloat(v, "left", where, l.left);
        readFloat(v, "right", where, l.right);
        readFloat(v, "top", where, l.top);
        readFloat(v, "bottom", where, l.bottom);
        std::string stretch;
        if (readString(v, "stretch", where, stretch)) {
            // "both" satisfies both tests and sets both flags, while "none" sets neither and is
            // still a known value.
            if (stretch == "width" || stretch == "both") l.stretchWidth = true;
            if (stretch == "height" || stretch == "both") l.stretchHeight = true;
            if (stretch != "none" && stretch != "width" && stretch != "height" && stretch != "both")
                error(where, "\"stretch\" has an unknown value \"" + stretch + "\"");
        }
    }

    // Fills d from one JSON node and calls itself for the children. Each early return follows a
    // recorded error, so a half-filled description never reaches the caller of parseSceneDocument.
    // where is the node's place for messages, not the name path the timeline uses.
    void parseNode(const JValue& v, const std::string& where, int depth, SceneNodeDesc& d) {
        // The root has depth 0, so kSceneMaxDepth levels below it are allowed. Testing before
        // anything else bounds the recursion here, and with it the recursion of collectIds over
        // the finished tree.
        if (depth > kSceneMaxDepth) {
            error(where, "nodes are nested deeper than " + std::to_string(kSceneMaxDepth) + " levels");
            return;
        }
        if (++mNodeCount > kSceneMaxNodes) {
            // The counter keeps rising past the limit, but only the first node beyond it logs the
            // error.
            if (mNodeCount == kSceneMaxNodes + 1)
                error(where, "more than " + std::to_string(kSceneMaxNodes) + " nodes");
            return;
        }
        d.path = where;
        if (!v.IsObject()) {
            error(where, "a node must be an object");
            return;
        }
        std::string type;
        if (!readString(v, "type", where, type)) {
            // readString has already reported a "type" that is not a string, so only the absent
            // case needs a message here.
            if (!member(v, "type")) error(where, "a node needs a \"type\"");
            return;
        }
        bool known = false;
        for (const auto& t : kTypeNames) {
            if (type == t.name) {
                d.type = t.type;
                known = true;
            }
        }
        if (type == "Layout") {  // the other usual name of a panel
            d.type = SceneNodeType::Panel;
            known = true;
        }
        if (!known) {
            error(where, "unknown node type \"" + type + "\"");
            return;
        }
        // The lambda runs at once and joins the common keys with those of this type. d.type must
        // be final by now, or the wrong list would be used.
        checkKeys(v, where, {}, [&] {
            std::vector<const char*> keys(std::begin(kCommonKeys), std::end(kCommonKeys));
            for (const char* k : keysForType(d.type)) keys.push_back(k);
            return keys;
        }());

        // Defaults that depend on the type.
        switch (d.type) {
            case SceneNodeType::Sprite:
            case SceneNodeType::Text:
            case SceneNodeType::Button:
            case SceneNodeType::ImageView:
            case SceneNodeType::LoadingBar:
            case SceneNodeType::TextField:
            case SceneNodeType::Particle:
                // These types start with the anchor at their centre, the others at the lower
                // corner {0, 0}. It is set before "anchor" is read below, so a value in the file
                // replaces it.
                d.anchor = {0.5f, 0.5f};
                break;
            default:
                d.anchor = {0.f, 0.f};
        }
        // Scrolling and paging types clip unless the file says otherwise; "clipping" is read later
        // and can switch it off.
        if (d.type == SceneNodeType::ListView || d.type == SceneNodeType::PageView) d.clipping = true;
        if (d.type == SceneNodeType::ScrollView) d.clipping = true;

        readString(v, "name", where, d.name);
        readInt(v, "tag", where, d.tag, -0x7fffffff, 0x7fffffff);
        // Zero is a valid id. Negative ones are refused because a negative id elsewhere in this
        // code means that there is none.
        readInt(v, "id", where, d.id, 0, 0x7fffffff);
        readVec2(v, "position", where, d.position);
        readVec2(v, "anchor", where, d.anchor);
        d.hasSize = readSize(v, "size", where, d.size);
        // Accepts a number for both axes or a pair: "scale": 2 gives 2 and 2, "scale": [2, 0.5]
        // gives 2 and 0.5. Anything else falls to readFloats, whose error asks for an array of 2
        // numbers.
        if (const JValue* s = member(v, "scale")) {
            if (s->IsNumber()) {
                readFloat(v, "scale", where, d.scaleX);
                d.scaleY = d.scaleX;
            } else {
                float f[2];
                if (readFloats(*s, "scale", where, f, 2)) {
                    d.scaleX = f[0];
                    d.scaleY = f[1];
                }
            }
        }
        readFloat(v, "rotation", where, d.rotation);
        readOpacity(v, "opacity", where, d.opacity);
        readColor(v, "color", where, d.color);
        readBool(v, "visible", where, d.visible);
        readInt(v, "zOrder", where, d.zOrder, -1000000, 1000000);
        // touchEnabled is written only when the key is present, as 1 or 0, so its initial value
        // can still stand for "not stated in the file".
        bool touch = false;
        if (readBool(v, "touchEnabled", where, touch)) d.touchEnabled = touch ? 1 : 0;
        readBool(v, "swallowTouches", where, d.swallowTouches);
        readBool(v, "enabled", where, d.enabled);
        readBool(v, "bright", where, d.bright);
        if (const JValue* l = member(v, "layout")) {
            d.hasLayout = true;
            parseLayout(*l, where + "/layout", d.layout);
        }

        // From here the type-specific keys are mostly read whatever the type is. A key that does
        // not belong, such as "fontSize" on a Sprite, gives a warning from checkKeys, yet its
        // value is still checked, and a bad one is an error that refuses the file.
        readString(v, "picture", where, d.picture);
        readString(v, "pressedPicture", where, d.pressedPicture);
        readString(v, "disabledPicture", where, d.disabledPicture);
        readString(v, "text", where, d.text);
        // A button's "title" shares the field with "text". It is read second, so it wins when a
        // node has both.
        readString(v, "title", where, d.text);
        readString(v, "font", where, d.font);
        readFloat(v, "fontSize", where, d.fontSize, 1.f, 1000.f);
        // The flag is true only when a valid colour was read, which tells a colour chosen in the
        // file from the default one.
        d.hasTextColor = readColor(v, "titleColor", where, d.textColor);
        static const std::pair<const char*, SceneHAlign> kH[] = {
            {"left", SceneHAlign::Left}, {"center", SceneHAlign::Center}, {"right", SceneHAlign::Right}};
        static const std::pair<const char*, SceneVAlign> kV[] = {
            {"top", SceneVAlign::Top}, {"center", SceneVAlign::Center}, {"bottom", SceneVAlign::Bottom}};
        readEnum(v, "hAlign", where, d.hAlign, kH);
        readEnum(v, "vAlign", where, d.vAlign, kV);
        readBool(v, "pressedAction", where, d.pressedAction);
        readFloat(v, "zoomScale", where, d.zoomScale, -1.f, 10.f);

        d.hasBackgroundColor = readColor(v, "backgroundColor", where, d.backgroundColor);
        readOpacity(v, "backgroundOpacity", where, d.backgroundOpacity);
        readString(v, "backgroundPicture", where, d.backgroundPicture);
        readBool(v, "clipping", where, d.clipping);

        // "direction" means two things. On a LoadingBar it takes "left" or "right" and ends up as
        // a bool, where "right" gives fromRight = true; on the other types it names the scroll
        // axes.
        if (d.type == SceneNodeType::LoadingBar) {
            static const std::pair<const char*, bool> kDir[] = {{"left", false}, {"right", true}};
            readEnum(v, "direction", where, d.fromRight, kDir);
            readFloat(v, "percent", where, d.percent, 0.f, 100.f);
        } else {
            static const std::pair<const char*, SceneScrollDirection> kDir[] = {
                {"none", SceneScrollDirection::None},
                {"vertical", SceneScrollDirection::Vertical},
                {"horizontal", SceneScrollDirection::Horizontal},
                {"both", SceneScrollDirection::Both}};
            readEnum(v, "direction", where, d.direction, kDir);
        }
        d.hasInnerSize = readSize(v, "innerSize", where, d.innerSize);
        readBool(v, "bounce", where, d.bounce);
        readBool(v, "scrollBar", where, d.scrollBar);
        readFloat(v, "itemMargin", where, d.itemMargin, 0.f, 1e5f);

        readString(v, "placeholder", where, d.placeholder);
        d.hasPlaceholderColor = readColor(v, "placeholderColor", where, d.placeholderColor);
        readInt(v, "maxLength", where, d.maxLength, 0, 1 << 20);

        readString(v, "file", where, d.file);
        readBool(v, "autoPlay", where, d.autoPlay);
        readString(v, "animation", where, d.animation);
        readBool(v, "loop", where, d.loop);
        // Tested after "file" was read, so an absent key and an empty string are refused alike.
        if ((d.type == SceneNodeType::Particle || d.type == SceneNodeType::SceneFile) && d.file.empty())
            error(where, std::string(sceneNodeTypeName(d.type)) + " needs a \"file\"");

        if (const JValue* c = member(v, "children")) {
            if (!c->IsArray()) {
                error(where, "\"children\" must be an array");
                return;
            }
            // Reserving is capped at the node limit, so a huge array cannot ask for more memory up
            // front than the limit allows.
            d.children.reserve(std::min<size_t>(c->Size(), kSceneMaxNodes));
            // One error anywhere below ends this loop and those of all ancestors, so later
            // siblings are not examined and their faults are not listed.
            for (rapidjson::SizeType i = 0; i < c->Size() && !mFailed; ++i) {
                d.children.emplace_back();
                // The reference from back() stays valid during the call, because the recursion
                // only grows the child's own vector, not this one.
                parseNode((*c)[i], where + "/" + childLabel((*c)[i], i), depth + 1, d.children.back());
            }
        }
    }

    // Builds one step of the place shown in messages. A child at index 2 named "Arm" becomes
    // "Arm[2]", and one without a usable name "children[2]". The index is kept even with a name,
    // since siblings may share names; names of 64 bytes or more are left out to keep messages
    // short.
    static std::string childLabel(const JValue& v, rapidjson::SizeType i) {
        if (v.IsObject()) {
            auto it = v.FindMember("name");
            if (it != v.MemberEnd() && it->value.IsString() && it->value.GetStringLength() > 0 &&
                it->value.GetStringLength() < 64)
                return std::string(it->value.GetString()) + "[" + std::to_string(i) + "]";
        }
        return "children[" + std::to_string(i) + "]";
    }

    // Accepts three forms: no "node" key for the timeline's own node, a string as a name path, or
    // an integer from 0 up as an id. An id is only stored here; resolveNodeRefs later finds its
    // path, once the whole tree is known.
    bool readNodeRef(const JValue& obj, const std::string& where, SceneNodeRef& ref) {
        const JValue* n = member(obj, "node");
        if (!n) {
            ref = {};
            return true;  // the timeline's own node
        }
        if (n->IsString()) {
            ref.path.assign(n->GetString(), n->GetStringLength());
            // "." is another way to write the timeline's own node, which is held as an empty path.
            if (ref.path == ".") ref.path.clear();
            return true;
        }
        if (n->IsInt() && n->GetInt() >= 0) {
            ref.id = n->GetInt();
            return true;
        }
        error(where, "\"node\" must be a name path or a node id");
        return false;
    }

    // One budget is shared by animations, tracks, keys and events: 100 tracks of 10 keys each use
    // 1100 entries. As with nodes, only the first entry over the limit logs an error; callers must
    // leave their loop on false.
    bool countItem(const std::string& where) {
        if (++mTimelineItems > kSceneMaxTimelineItems) {
            if (mTimelineItems == kSceneMaxTimelineItems + 1)
                error(where, "the timeline has too many entries");
            return false;
        }
        return true;
    }

    // Fills key from one JSON object; prop decides how "value" is read and which fields it goes
    // to. duration only serves the warning about late keys, which are kept.
    void parseKey(const JValue& k, const std::string& where, SceneTrackProperty prop, int duration,
                  SceneTimelineKey& key) {
        if (!k.IsObject()) {
            error(where, "a key must be an object");
            return;
        }
        checkKeys(k, where, {"frame", "value", "ease", "rate"});
        if (!readInt(k, "frame", where, key.frame, 0, kSceneMaxFrames)) {
            if (!member(k, "frame")) error(where, "a key needs a \"frame\"");
            return;
        }
        if (key.frame > duration)
            warning(where, "key frame " + std::to_string(key.frame) + " is after the timeline's end");
        const JValue* v = member(k, "value");
        if (!v) {
            error(where, "a key needs a \"value\"");
            return;
        }
        switch (prop) {
            // key.value is shared by the numeric properties: position and scale use two slots,
            // rotation and opacity the first, colour three. Visible uses key.flag and SpriteFrame
            // key.frameName instead.
            case SceneTrackProperty::Position:
                readFloats(*v, "value", where, key.value, 2);
                break;
            case SceneTrackProperty::Scale:
                // A single number scales both axes, so 1.5 is stored as 1.5 and 1.5. A number that
                // is not finite or is too large goes to the else branch, where readFloats reports
                // it as not being an array.
                if (v->IsNumber() && std::isfinite(v->GetDouble()) && std::fabs(v->GetDouble()) < 1e7) {
                    key.value[0] = key.value[1] = static_cast<float>(v->GetDouble());
                } else {
                    readFloats(*v, "value", where, key.value, 2);
                }
                break;
            case SceneTrackProperty::Rotation:
                readFloat(k, "value", where, key.value[0]);
                break;
            case SceneTrackProperty::Opacity: {
                int o = 0;
                if (readInt(k, "value", where, o, 0, 255)) key.value[0] = static_cast<float>(o);
                break;
            }
            case SceneTrackProperty::Visible:
                readBool(k, "value", where, key.flag);
                // A flag has no values in between, so the key is held, as a sprite frame name is
                // below.
                key.hold = true;
                break;
            case SceneTrackProperty::Color: {
                Color3B c;
                if (readColor(k, "value", where, c)) {
                    key.value[0] = c.r;
                    key.value[1] = c.g;
                    key.value[2] = c.b;
                }
                break;
            }
            case SceneTrackProperty::SpriteFrame:
                readString(k, "value", where, key.frameName);
                key.hold = true;
                break;
        }
        std::string ease;
        if (readString(k, "ease", where, ease)) {
            bool hold = false;
            if (!sceneEaseFromName(ease, key.ease, hold)) error(where, "unknown ease \"" + ease + "\"");
            // Joined with "or" so that a curve name cannot undo the hold set above for visible and
            // spriteFrame keys.
            key.hold = key.hold || hold;
        }
        // Without a "rate" the elastic curves get 0.3, while other curves keep the key's initial
        // rate. A rate given in the file is kept for every curve.
        if (!readFloat(k, "rate", where, key.rate, 0.01f, 100.f) &&
            (key.ease == EaseType::ElasticIn || key.ease == EaseType::ElasticOut ||
             key.ease == EaseType::ElasticInOut))
            key.rate = 0.3f;  // the period of the elastic curves
    }

    // Reads the settings first and the lists after them, because animations, keys and events are
    // all compared with tl.duration. An error in the settings keeps the loops below from starting.
    void parseTimeline(const JValue& t, SceneTimelineData& tl) {
        const std::string where = "timeline";
        if (!t.IsObject()) {
            error(where, "\"timeline\" must be an object");
            return;
        }
        checkKeys(t, where, {"fps", "duration", "speed", "animations", "tracks", "events", "comment"});
        readFloat(t, "fps", where, tl.fps, 1.f, 1000.f);
        // A "duration" of the wrong type or range was already reported by readInt; the extra
        // message covers only a missing key.
        if (!readInt(t, "duration", where, tl.duration, 0, kSceneMaxFrames) && !member(t, "duration"))
            error(where, "the timeline needs a \"duration\" in frames");
        readFloat(t, "speed", where, tl.speed, 0.f, 100.f);

        if (const JValue* a = member(t, "animations")) {
            if (!a->IsArray()) {
                error(where, "\"animations\" must be an array");
            } else {
                for (rapidjson::SizeType i = 0; i < a->Size() && !mFailed; ++i) {
                    std::string w = where + "/animations[" + std::to_string(i) + "]";
                    if (!countItem(w)) break;
                    const JValue& av = (*a)[i];
                    if (!av.IsObject()) {
                        error(w, "an animation must be an object");
                        break;
                    }
                    checkKeys(av, w, {"name", "start", "end"});
                    SceneAnimation anim;
                    if (!readString(av, "name", w, anim.name) || anim.name.empty()) {
                        error(w, "an animation needs a \"name\"");
                        break;
                    }
                    // The && stops at the first failure, so "end" is not looked at when "start" is
                    // missing or bad. The general message below appears only if no reader has
                    // reported something more exact.
                    bool ok = readInt(av, "start", w, anim.start, 0, kSceneMaxFrames) &&
                              readInt(av, "end", w, anim.end, 0, kSceneMaxFrames);
                    if (!ok) {
                        if (!mFailed) error(w, "an animation needs \"start\" and \"end\" frames");
                        break;
                    }
                    // start equal to end is allowed and makes an animation of a single frame.
                    if (anim.end < anim.start) {
                        error(w, "animation \"" + anim.name + "\" ends before it starts");
                        break;
                    }
                    if (anim.end > tl.duration) {
                        warning(w, "animation \"" + anim.name + "\" ends after the timeline's last frame " +
                                       std::to_string(tl.duration));
                    }
                    // Checked before the push, or each animation would find itself. A repeated
                    // name is kept in the list, but findAnimation returns the first one.
                    if (tl.findAnimation(anim.name))
                        warning(w, "animation \"" + anim.name + "\" is defined twice");
                    tl.animations.push_back(anim);
                }
            }
        }

        static const std::pair<const char*, SceneTrackProperty> kProps[] = {
            {"position", SceneTrackProperty::Position},      {"scale", SceneTrackProperty::Scale},
            {"rotation", SceneTrackProperty::Rotation},      {"opacity", SceneTrackProperty::Opacity},
            {"visible", SceneTrackProperty::Visible},        {"color", SceneTrackProperty::Color},
            {"spriteFrame", SceneTrackProperty::SpriteFrame}};
        if (const JValue* tr = member(t, "tracks")) {
            if (!tr->IsArray()) {
                error(where, "\"tracks\" must be an array");
            } else {
                for (rapidjson::SizeType i = 0; i < tr->Size() && !mFailed; ++i) {
                    std::string w = where + "/tracks[" + std::to_string(i) + "]";
                    const JValue& tv = (*tr)[i];
                    if (!countItem(w)) break;
                    if (!tv.IsObject()) {
                        error(w, "a track must be an object");
                        break;
                    }
                    checkKeys(tv, w, {"node", "property", "keys"});
                    SceneTimelineTrack track;
                    // The result is not needed: a bad reference has already recorded an error, and
                    // going on lets a bad "property" of the same track be reported as well.
                    readNodeRef(tv, w, track.node);
                    if (!readEnum(tv, "property", w, track.property, kProps)) {
                        if (!member(tv, "property")) error(w, "a track needs a \"property\"");
                        break;
                    }
                    const JValue* keys = member(tv, "keys");
                    if (!keys || !keys->IsArray()) {
                        error(w, "a track needs a \"keys\" array");
                        break;
                    }
                    for (rapidjson::SizeType k = 0; k < keys->Size() && !mFailed; ++k) {
                        std::string kw = w + "/keys[" + std::to_string(k) + "]";
                        if (!countItem(kw)) break;
                        SceneTimelineKey key;
                        parseKey((*keys)[k], kw, track.property, tl.duration, key);
                        track.keys.push_back(std::move(key));
                    }
                    // Files may list keys in any order. The sort must be stable, since keys on the
                    // same frame have to stay in file order for the rule that the later one wins.
                    std::stable_sort(track.keys.begin(), track.keys.end(),
                                     [](const SceneTimelineKey& a, const SceneTimelineKey& b) {
                                         return a.frame < b.frame;
                                     });
                    // Compares neighbours after sorting, so it warns once per extra key: three
                    // keys on frame 10 give two warnings.
                    for (size_t k = 1; k < track.keys.size(); ++k) {
                        if (track.keys[k].frame == track.keys[k - 1].frame) {
                            warning(w, "two keys on frame " + std::to_string(track.keys[k].frame) +
                                           "; the later one is used");
                        }
                    }
                    // Keep the last key of each frame.
                    std::vector<SceneTimelineKey> unique;
                    // For keys A, B and C on frames 10, 0 and 10, sorting gives B, A, C; then C
                    // replaces A and B, C remain. Afterwards the frames of a track rise strictly,
                    // with no two equal.
                    for (auto& k : track.keys) {
                        if (!unique.empty() && unique.back().frame == k.frame)
                            unique.back() = std::move(k);
                        else
                            unique.push_back(std::move(k));
                    }
                    track.keys = std::move(unique);
                    tl.tracks.push_back(std::move(track));
                }
            }
        }

        if (const JValue* ev = member(t, "events")) {
            if (!ev->IsArray()) {
                error(where, "\"events\" must be an array");
            } else {
                for (rapidjson::SizeType i = 0; i < ev->Size() && !mFailed; ++i) {
                    std::string w = where + "/events[" + std::to_string(i) + "]";
                    const JValue& e = (*ev)[i];
                    if (!countItem(w)) break;
                    if (!e.IsObject()) {
                        error(w, "an event must be an object");
                        break;
                    }
                    checkKeys(e, w, {"frame", "node", "event"});
                    SceneTimelineEvent event;
                    // "frame" and "event" are both required, and an empty name counts as missing.
                    // The message below is held back when a reader has already logged the exact
                    // fault.
                    if (!readInt(e, "frame", w, event.frame, 0, kSceneMaxFrames) ||
                        !readString(e, "event", w, event.name) || event.name.empty()) {
                        if (!mFailed) error(w, "an event needs a \"frame\" and an \"event\" name");
                        break;
                    }
                    if (event.frame > tl.duration) warning(w, "event frame is after the timeline's end");
                    readNodeRef(e, w, event.node);
                    tl.events.push_back(std::move(event));
                }
                // Several events may share a frame and all are kept, unlike keys. The stable sort
                // leaves those of one frame in file order.
                std::stable_sort(tl.events.begin(), tl.events.end(),
                                 [](const SceneTimelineEvent& a, const SceneTimelineEvent& b) {
                                     return a.frame < b.frame;
                                 });
            }
        }
    }

private:
    std::vector<SceneIssue>& mIssues;
    // Tells whether this parse failed, regardless of errors the caller's list may have held
    // before.
    bool mFailed = false;
    size_t mNodeCount = 0;
    size_t mTimelineItems = 0;

public:
    size_t nodeCount() const { return mNodeCount; }
};

// Name path of every node with an id; ancestors without a name are skipped (lookups fall back to
// searching descendants by name).
void collectIds(const SceneNodeDesc& d, const std::string& prefix, bool isRoot,
                std::map<int, std::pair<std::string, const SceneNodeDesc*>>& ids, Parser& p) {
    // The root contributes nothing to paths, as they are relative to it. A child "Arm" gets "Arm",
    // its child "Hand" gets "Arm/Hand", and an unnamed node passes its parent's path on unchanged.
    std::string path = isRoot ? std::string()
                              : (d.name.empty() ? prefix : (prefix.empty() ? d.name : prefix + "/" + d.name));
    if (d.id >= 0) {
        // The first node with an id keeps it, and later ones only cause a warning. The stored
        // pointer leads into the document's tree, which must not be changed while the map is in
        // use.
        if (ids.count(d.id))
            p.warning(d.path, "node id " + std::to_string(d.id) + " is used twice");
        else
            ids[d.id] = {path, &d};
    }
    for (const auto& c : d.children) collectIds(c, path, false, ids, p);
}

// Whether a name path (as the timeline resolves it) names a node below d.
bool pathExists(const SceneNodeDesc& d, const std::string& path) {
    if (path.empty()) return true;
    size_t slash = path.find('/');
    // "Arm/Hand" splits into "Arm" and "Hand". Without a slash find gives npos, so part is the
    // whole path and rest is empty, which ends the recursion with true after the match.
    std::string part = path.substr(0, slash);
    std::string rest = slash == std::string::npos ? std::string() : path.substr(slash + 1);
    // Skips empty steps, so "/Arm" and "Arm//Hand" are read as "Arm" and "Arm/Hand".
    if (part.empty()) return pathExists(d, rest);
    std::vector<const SceneNodeDesc*> stack;
    // Direct children are tried before deeper nodes. The first match is final: if the rest of the
    // path is not below it, the answer is false even when another node of that name would fit.
    for (const auto& c : d.children)
        if (c.name == part) return pathExists(c, rest);
    for (const auto& c : d.children) stack.push_back(&c);
    // Depth-first search through all descendants with an explicit stack; children are pushed in
    // order and popped from the end, so the last sibling is visited first.
    while (!stack.empty()) {
        const SceneNodeDesc* n = stack.back();
        stack.pop_back();
        if (n->name == part) return pathExists(*n, rest);
        for (const auto& c : n->children) stack.push_back(&c);
    }
    return false;
}

// Gives references by id the name path of their node and checks that references by path lead
// somewhere. Problems are only warnings here, so the document is still returned. It must run after
// the whole tree is parsed, because ids and names can come from anywhere in it.
void resolveNodeRefs(SceneDocument& doc, Parser& p) {
    if (!doc.hasTimeline) return;
    std::map<int, std::pair<std::string, const SceneNodeDesc*>> ids;
    collectIds(doc.root, "", true, ids, p);
    auto fix = [&](SceneNodeRef& ref, const std::string& where) {
        if (ref.id >= 0) {
            auto it = ids.find(ref.id);
            if (it == ids.end()) {
                p.warning(where, "no node has the id " + std::to_string(ref.id));
                return;
            }
            // An unnamed node shares its parent's path in the map, so using that path would point
            // at the parent. The root is exempt, since its empty path already means the timeline's
            // own node.
            if (it->second.second != &doc.root && it->second.second->name.empty()) {
                p.warning(where, "node id " + std::to_string(ref.id) +
                                     " has no name, so it cannot be found at run time");
                return;
            }
            // Only the path is filled in; the id stays set, so describe() keeps naming the
            // reference by its id.
            ref.path = it->second.first;
            return;
        }
        if (!pathExists(doc.root, ref.path)) p.warning(where, ref.describe() + " is not in the file");
    };
    for (size_t i = 0; i < doc.timeline.tracks.size(); ++i)
        fix(doc.timeline.tracks[i].node, "timeline/tracks[" + std::to_string(i) + "]");
    for (size_t i = 0; i < doc.timeline.events.size(); ++i)
        fix(doc.timeline.events[i].node, "timeline/events[" + std::to_string(i) + "]");
}

}  // namespace

const char* sceneNodeTypeName(SceneNodeType type) {
    for (const auto& t : kTypeNames)
        if (t.type == type) return t.name;
    return "?";
}

// The spellings match those parseTimeline accepts for "property" in its kProps table; a new
// property has to be added in both places.
const char* sceneTrackPropertyName(SceneTrackProperty p) {
    switch (p) {
        case SceneTrackProperty::Position:
            return "position";
        case SceneTrackProperty::Scale:
            return "scale";
        case SceneTrackProperty::Rotation:
            return "rotation";
        case SceneTrackProperty::Opacity:
            return "opacity";
        case SceneTrackProperty::Visible:
            return "visible";
        case SceneTrackProperty::Color:
            return "color";
        case SceneTrackProperty::SpriteFrame:
            return "spriteFrame";
    }
    return "?";
}

// Text for messages. The id goes first because a reference by id has an empty path until it is
// resolved and would otherwise read as the timeline's own node.
std::string SceneNodeRef::describe() const {
    if (id >= 0) return "node id " + std::to_string(id);
    return path.empty() ? std::string("the timeline's node") : "node \"" + path + "\"";
}

// Linear search for an exact name. The pointer leads into the animations vector, so adding to that
// vector can make it invalid.
const SceneAnimation* SceneTimelineData::findAnimation(const std::string& name) const {
    for (const auto& a : animations)
        if (a.name == name) return &a;
    return nullptr;
}

// Adds "constant" to the curve names: it is no curve but a request to hold the value, so hold is
// set and ease becomes Linear as a filler. hold is cleared first, so it is defined even when the
// name is unknown and false is returned.
bool sceneEaseFromName(const std::string& name, EaseType& ease, bool& hold) {
    hold = false;
    if (name == "constant") {
        hold = true;
        ease = EaseType::Linear;
        return true;
    }
    return easeTypeFromName(name, &ease);  // the actions' own table of curve names
}

// Returns the document, or null once any error was recorded. Issues are appended to the caller's
// list either way, so a non-null result can still come with warnings.
std::shared_ptr<const SceneDocument> parseSceneDocument(const std::string& text, const std::string& fileName,
                                                        std::vector<SceneIssue>& issues) {
    Parser p(issues);
    if (text.empty()) {
        p.error("file", "the file is empty");
        return nullptr;
    }
    if (text.size() > kSceneMaxFileBytes) {
        p.error("file", "the file is larger than " + std::to_string(kSceneMaxFileBytes) + " bytes");
        return nullptr;
    }
    // The parse below lets NaN and Inf literals through the syntax check; the number readers then
    // refuse them with the key and place instead of a bare byte offset.
    rapidjson::Document doc;
    // Iterative parsing: deeply nested hostile input must not exhaust the stack.
    doc.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseNanAndInfFlag>(text.data(), text.size());
    if (doc.HasParseError()) {
        p.error("offset " + std::to_string(doc.GetErrorOffset()),
                std::string("not valid JSON: ") + rapidjson::GetParseError_En(doc.GetParseError()));
        return nullptr;
    }
    if (!doc.IsObject()) {
        p.error("file", "the top level must be an object");
        return nullptr;
    }
    auto out = std::make_shared<SceneDocument>();
    out->fileName = fileName;
    p.checkKeys(doc, "file", {"format", "version", "spriteSheets", "root", "timeline", "comment"});
    std::string format;
    // Stops here on a wrong or missing format, so a JSON file of another kind gets one clear error
    // instead of a list of faults about its contents. The failed() test avoids a second message
    // when "format" is not a string.
    if (!p.readString(doc, "format", "file", format) || format != "zigwalk-scene") {
        if (!p.failed()) p.error("file", "\"format\" must be \"zigwalk-scene\"");
        return nullptr;
    }
    int version = 0;
    // Both limits are 1, so other integers are reported as out of range by readInt, and the
    // message below appears only when the key is missing.
    if (!p.readInt(doc, "version", "file", version, 1, 1)) {
        if (!p.failed()) p.error("file", "\"version\" must be 1");
        return nullptr;
    }
    if (const JValue* sheets = Parser::member(doc, "spriteSheets")) {
        if (!sheets->IsArray()) {
            p.error("file", "\"spriteSheets\" must be an array of file names");
        } else {
            // Up to 64 names are stored; entries after that are still checked to be strings but
            // not kept. A bad entry ends this loop without returning, so the root node's own
            // fields are examined too and their faults are listed with it.
            for (const auto& s : sheets->GetArray()) {
                if (!s.IsString()) {
                    p.error("file", "\"spriteSheets\" must be an array of file names");
                    break;
                }
                if (out->spriteSheets.size() < 64)
                    out->spriteSheets.emplace_back(s.GetString(), s.GetStringLength());
            }
        }
    }
    const JValue* root = Parser::member(doc, "root");
    if (!root) {
        p.error("file", "the file has no \"root\" node");
        return nullptr;
    }
    p.parseNode(*root, "root", 0, out->root);
    out->nodeCount = p.nodeCount();
    if (const JValue* t = Parser::member(doc, "timeline")) {
        out->hasTimeline = true;
        // Skipped after an error in the tree, since the result will be null anyway. hasTimeline is
        // set regardless, which has no effect in that case.
        if (!p.failed()) p.parseTimeline(*t, out->timeline);
    }
    if (p.failed()) return nullptr;
    // Runs only on a document without errors, so the tree and the timeline are complete when
    // references are matched.
    resolveNodeRefs(*out, p);
    return out;
}

// Gives the earliest error as "place: message" and passes over warnings, which may stand before it
// in the list. The fallback text is used when the list holds no error at all.
std::string firstSceneError(const std::vector<SceneIssue>& issues) {
    for (const auto& i : issues)
        if (i.severity == SceneIssue::Severity::Error) return i.where + ": " + i.message;
    return "unknown fault";
}

}  // namespace eng
