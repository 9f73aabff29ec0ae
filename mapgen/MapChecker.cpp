// Map and level configuration checks, and the map preview picture (see MapChecker.h).
#include "mapgen/MapChecker.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <utility>

#include "engine/io/FileUtils.h"
#include "mapgen/LevelData.h"
#include "mapgen/MapConstants.h"
#include "mapgen/MapLevelData.h"
#include "mapgen/MapLevelDataCache.h"
#include "mapgen/MapLevelManager.h"
#include "util/StringHelper.h"

using kelvane::StringHelper;

namespace {

constexpr const char* kEnemyCatalogue = "json/enemy.json";
constexpr const char* kPlanetCatalogue = "json/planet.json";
constexpr int kVertLineCount = 4;
constexpr int kVertSpacing = 90;   // map files give x relative to vertical line 0
constexpr int kLadderLeft = 25;    // screen x of vertical line 0
constexpr int kScreenWidth = 320;  // design width
constexpr int kItemStar = 200;
constexpr int kItemPotion = 201;
constexpr int kItemCapsule = 202;

// The printf attribute makes the compiler match arguments against the format string. The text is
// cut at 511 characters, so a very long map line is shortened in the report rather than
// overrunning the buffer.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...) {
    char buffer[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    return buffer;
}

// On failure exactly one error is added and false returned. True only means the text is valid
// JSON, so the kind of the top-level value still has to be tested.
bool parseJson(const std::string& name, rapidjson::Document& doc, std::vector<std::string>& errors) {
    eng::FileUtils& files = eng::FileUtils::instance();
    if (!files.isFileExist(name)) {
        errors.push_back(name + ": missing");
        return false;
    }
    const std::string text = files.getStringFromFile(name);
    // The iterative flag keeps the parser's nesting state on the heap, so deeply nested input does
    // not use up the call stack. This form of Parse copies strings into `doc`, which can therefore
    // outlive `text`.
    doc.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    if (doc.HasParseError()) {
        errors.push_back(format("%s: does not parse (offset %lu)", name.c_str(),
                                static_cast<unsigned long>(doc.GetErrorOffset())));
        return false;
    }
    return true;
}

bool isLineFollower(const std::string& behaviour) {
    // Everything but fliers and droppers walks the ladder (the catalogue maps unknown texts to normal).
    return behaviour != "freeMove" && behaviour != "dropStuff";
}

// The pairs hold plain pointers, and `keep` holds the references that keep those records alive.
// Nothing in the three lists may be used after the ParsedMap is gone.
struct ParsedMap {
    std::vector<std::pair<int, LevelLineData*>> lines;  // (file line number, record)
    std::vector<std::pair<int, LevelEnemyData*>> enemies;
    std::vector<std::pair<int, LevelItemData*>> items;
    eng::RefVector<eng::Ref*> keep;
};

// The reader's state machine, with the field count of every data line checked on the way. The
// records are those of the game's own parsers, so both always agree on what a line means.
void parseChecked(const std::string& name, const std::string& text, ParsedMap& out,
                  std::vector<std::string>& errors) {
    // A header is recognised only in state None, and only a blank line leads back there, so
    // sections have to be separated by blank lines.
    enum { None, Main, Line, Enemy, Item } state = None;
    size_t start = 0;
    int number = 0;
    std::string line;
    while (start < text.size()) {
        // A last line without a newline ends at the text's size. `start` then becomes size + 1,
        // which ends the loop.
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        line.assign(text, start, end - start);
        start = end + 1;
        // Blank lines and headers count too, so the number matches what an editor shows, starting
        // at 1.
        ++number;
        StringHelper::trim(line);
        if (state == None) {
            if (line == "[Main]")
                state = Main;
            else if (line == "[Line]")
                state = Line;
            else if (line == "[Enemy]")
                state = Enemy;
            else if (line == "[Item]")
                state = Item;
            else if (!line.empty())
                errors.push_back(format("%s:%d: text outside a section is ignored: %s", name.c_str(), number,
                                        line.c_str()));
            continue;
        }
        if (line.empty()) {
            state = None;
            continue;
        }
        // The state stays as it is after this error, so the header text goes on to the current
        // section's parser as if it were data.
        if (!line.empty() && line[0] == '[' && state != Main)
            errors.push_back(format("%s:%d: section header inside a section (a blank line must come first)",
                                    name.c_str(), number));
        int read = 0, want = 0;
        if (state == Line) {
            // The new record starts with one reference owned here. It must be put in `keep` before
            // release() gives that reference up, or the list would point at a destroyed record.
            // The other two branches follow the same order.
            auto* record = new LevelLineData();
            read = record->parse(line);
            want = 5;
            out.lines.emplace_back(number, record);
            out.keep.pushBack(record);
            record->release();
        } else if (state == Enemy) {
            auto* record = new LevelEnemyData();
            read = record->parse(line);
            want = 5;
            out.enemies.emplace_back(number, record);
            out.keep.pushBack(record);
            record->release();
        } else if (state == Item) {
            auto* record = new LevelItemData();
            read = record->parse(line);
            want = 3;
            out.items.emplace_back(number, record);
            out.keep.pushBack(record);
            record->release();
        } else {
            continue;  // [Main] carries nothing the game reads
        }
        // A short record has already been stored, so the later range and position checks see it as
        // well, and one bad line can give several errors.
        if (read != want)
            errors.push_back(format("%s:%d: only %d of %d fields read (the rest would be 0): %s",
                                    name.c_str(), number, read, want, line.c_str()));
    }
}

// Two lines can be built in the same stretch unless they are alternatives of one optional type.
bool canCoexist(const LevelLineData* a, const LevelLineData* b) {
    // Types 1 and 1, 1 and 2, or 2 and 3 can appear together. Types 2 and 2 cannot, being
    // alternatives of each other.
    return a->getType() == 1 || b->getType() == 1 || a->getType() != b->getType();
}

}  // namespace

// Returns an empty map when the catalogue cannot be read or is not an object. A bad entry is
// reported and skipped while the rest still load, so callers must expect a partial map together
// with errors.
std::map<int, std::string> MapChecker::loadMonsters(std::vector<std::string>& errors) {
    std::map<int, std::string> monsters;
    rapidjson::Document doc;
    if (!parseJson(kEnemyCatalogue, doc, errors)) return monsters;
    if (!doc.IsObject()) {
        errors.push_back(std::string(kEnemyCatalogue) + ": the top level is not an object");
        return monsters;
    }
    for (const auto& member : doc.GetObject()) {
        const std::string key = member.name.GetString();
        const rapidjson::Value& entry = member.value;
        if (!entry.IsObject()) {
            errors.push_back(std::string(kEnemyCatalogue) + ": " + key + " is not an object");
            continue;
        }
        // Required members: a missing one would silently become a fallback in the game.
        auto has = [&](const char* name, bool (rapidjson::Value::*is)() const) {
            // The kind test is passed as a member function pointer, so one helper serves both
            // integers and strings. The type is tested only once the member is known to exist.
            auto it = entry.FindMember(name);
            if (it != entry.MemberEnd() && (it->value.*is)()) return true;
            errors.push_back(std::string(kEnemyCatalogue) + ": " + key + " lacks \"" + name +
                             "\" of the right kind");
            return false;
        };
        // The && chain stops at the first failure, so an entry lacking several members gives one
        // error, for the first of them.
        const bool ok = has("id", &rapidjson::Value::IsInt) && has("res", &rapidjson::Value::IsInt) &&
                        has("behaviour", &rapidjson::Value::IsString) &&
                        has("active", &rapidjson::Value::IsString);
        if (!ok) continue;
        const std::string behaviour = entry["behaviour"].GetString();
        if (behaviour == "dropStuff") {
            auto drop = entry.FindMember("dropSetting");
            // `complete` also guards the loop below. Once it is false, `drop->value` is no longer
            // touched, which matters when the iterator is the end marker.
            bool complete = drop != entry.MemberEnd() && drop->value.IsObject();
            for (const char* k : {"start", "item", "count", "interval"})
                complete = complete && drop->value.HasMember(k) && drop->value[k].IsString();
            if (!complete)
                errors.push_back(std::string(kEnemyCatalogue) + ": " + key +
                                 " drops without a complete dropSetting (start, item, count, interval)");
        }
        // A dropper with an incomplete dropSetting is still entered, so maps that use it do not
        // also report an unknown monster. If two entries share an id, the later one replaces the
        // earlier.
        monsters[entry["id"].GetInt()] = behaviour;
    }
    return monsters;
}

// All lines are parsed before any check starts, because an enemy's footing depends on the whole
// line list and not just on what stands above it in the file. Checking goes on after an error, so
// one call reports everything it finds.
void MapChecker::checkMapText(const std::string& name, const std::string& text,
                              const std::map<int, std::string>& monsters, std::vector<std::string>& errors) {
    ParsedMap map;
    parseChecked(name, text, map, errors);

    for (const auto& [number, line] : map.lines) {
        // Four vertical lines leave three gaps, numbered by their left side, so the highest valid
        // xLine is 4 - 2 = 2.
        if (line->getXLine() < 0 || line->getXLine() > kVertLineCount - 2)
            errors.push_back(format("%s:%d: xLine %d does not join two neighbouring vertical lines (0..2)",
                                    name.c_str(), number, line->getXLine()));
        if (line->getY() < 0 || line->getY() > kMapHeight)
            errors.push_back(format("%s:%d: line height %d outside 0..%d", name.c_str(), number, line->getY(),
                                    kMapHeight));
        if (line->getType() < 1 || line->getType() > 6)
            errors.push_back(format("%s:%d: line type %d is never built (1, or 2..6 for alternatives)",
                                    name.c_str(), number, line->getType()));
    }
    // Shared end points: a walker would cross at whichever line was inserted first.
    for (size_t i = 0; i < map.lines.size(); ++i) {
        // Starting at i + 1 visits each pair once. The error is placed at the later file line and
        // names the earlier one.
        for (size_t j = i + 1; j < map.lines.size(); ++j) {
            const LevelLineData* a = map.lines[i].second;
            const LevelLineData* b = map.lines[j].second;
            if (a->getY() != b->getY() || !canCoexist(a, b)) continue;
            // In 64 bits: the records are read as they stand, however large.
            if (std::llabs(static_cast<long long>(a->getXLine()) - b->getXLine()) <= 1)
                errors.push_back(format("%s:%d: line meets the line of file line %d at the same point",
                                        name.c_str(), map.lines[j].first, map.lines[i].first));
        }
    }

    for (const auto& [number, enemy] : map.enemies) {
        auto it = monsters.find(enemy->getType());
        if (it == monsters.end()) {
            // Without a readable catalogue (reported on its own) no monster can be looked up.
            if (!monsters.empty())
                errors.push_back(format("%s:%d: monster %d is not in %s", name.c_str(), number,
                                        enemy->getType(), kEnemyCatalogue));
            continue;
        }
        const long long screenX = static_cast<long long>(kLadderLeft) + enemy->getX();
        if (screenX < 0 || screenX > kScreenWidth || enemy->getY() < 0 || enemy->getY() > kMapHeight)
            errors.push_back(format("%s:%d: enemy at (%d, %d) is outside the screen's width or the stretch",
                                    name.c_str(), number, enemy->getX(), enemy->getY()));
        // Fliers and droppers need no footing, so the bounds check above is enough for them.
        if (!isLineFollower(it->second)) continue;
        // True for x 0, 90, 180 and 270 at any height. The remainder alone would also accept -90
        // and 360, which the other two conditions rule out.
        const bool onVertical = enemy->getX() % kVertSpacing == 0 && enemy->getX() >= 0 &&
                                enemy->getX() / kVertSpacing < kVertLineCount;
        // Two flags are kept so that the error can tell an enemy on an optional line from one with
        // no line at all. Only a type 1 line counts as footing.
        bool onFixedLine = false, onOptionalLine = false;
        for (const auto& entry : map.lines) {
            const LevelLineData* line = entry.second;
            const long long x0 = static_cast<long long>(line->getXLine()) * kVertSpacing;
            // The ends are excluded because those x values lie on vertical lines and are covered
            // by `onVertical`. An enemy at x 120 stands on a line with xLine 1 (90..180) only if
            // the heights are exactly equal.
            if (line->getY() != enemy->getY() || enemy->getX() <= x0 || enemy->getX() >= x0 + kVertSpacing)
                continue;
            (line->getType() == 1 ? onFixedLine : onOptionalLine) = true;
        }
        if (!onVertical && !onFixedLine)
            errors.push_back(format(
                "%s:%d: monster %d follows lines but stands on %s", name.c_str(), number, enemy->getType(),
                onOptionalLine ? "an optional line (it floats when that line is not built)"
                               : "neither a vertical line nor a line"));
    }

    for (const auto& [number, item] : map.items) {
        if (item->getType() != kItemStar && item->getType() != kItemPotion && item->getType() != kItemCapsule)
            errors.push_back(
                format("%s:%d: item type %d is not a star (200), potion (201) or capsule place (202)",
                       name.c_str(), number, item->getType()));
        // Items are held to the ladder itself, x 0..270, which is narrower than the screen-wide
        // range allowed for enemies.
        if (item->getX() < 0 || item->getX() > (kVertLineCount - 1) * kVertSpacing || item->getY() < 0 ||
            item->getY() > kMapHeight)
            errors.push_back(format("%s:%d: item at (%d, %d) lies outside the ladder (x 0..%d, y 0..%d)",
                                    name.c_str(), number, item->getX(), item->getY(),
                                    (kVertLineCount - 1) * kVertSpacing, kMapHeight));
    }
}

// Runs from the catalogue to the configuration and then to the maps. It returns early only when
// the configuration cannot be parsed or loaded, because the section, cycle and map list checks all
// ask the manager. In that case `mapsChecked` stays 0.
MapCheckReport MapChecker::checkAll() {
    MapCheckReport report;
    std::vector<std::string>& errors = report.errors;
    const std::map<int, std::string> monsters = loadMonsters(errors);
    // A catalogue holding an empty object parses without complaint, so it needs an error of its
    // own here. The next check is skipped for an empty catalogue to avoid reporting the same cause
    // twice.
    if (monsters.empty()) errors.push_back(std::string(kEnemyCatalogue) + ": no monsters");
    if (!monsters.empty() && !monsters.count(7))
        errors.push_back(std::string(kEnemyCatalogue) + ": monster 7 (what droppers drop) is missing");

    // The file is parsed here as plain JSON besides being loaded by the manager, since the raw
    // document still shows which keys were really written.
    rapidjson::Document level;
    if (!parseJson(MapLevelManager::kConfigFile, level, errors)) return report;
    MapLevelManager* manager = MapLevelManager::instance();
    if (!manager->loadConfig()) {
        errors.push_back(std::string(MapLevelManager::kConfigFile) + ": the game cannot load it");
        return report;
    }

    // Sections: written out in full (a missing key would take a default range) and non-empty.
    std::set<int> sectionIDs;
    if (level.HasMember("sectionList") && level["sectionList"].IsArray()) {
        for (const auto& section : level["sectionList"].GetArray()) {
            // Each HasMember test must come before the matching operator[], because RapidJSON does
            // not allow that operator on a missing member.
            const bool full = section.IsObject() && section.HasMember("id") && section["id"].IsInt() &&
                              section.HasMember("start") && section["start"].IsInt() &&
                              section.HasMember("end") && section["end"].IsInt();
            if (!full) {
                errors.push_back("level.json: a section lacks an integer id, start or end");
                continue;
            }
            const int id = section["id"].GetInt();
            if (!sectionIDs.insert(id).second)
                errors.push_back(format("level.json: section %d defined twice", id));
            // Equal start and end pass, since such a section holds exactly one map. A start of 8
            // with an end of 5 is reported.
            if (section["start"].GetInt() > section["end"].GetInt())
                errors.push_back(format("level.json: section %d has an empty map range", id));
        }
    }
    // `where` is the prefix that tells the reader which planet an error belongs to. Section IDs
    // are looked up in the manager, so loadConfig() has to have succeeded before this is called.
    auto checkCycles = [&](const std::string& where, const eng::RefVector<MapCycle*>& cycles) {
        if (cycles.empty()) errors.push_back(where + ": no cycles");
        for (MapCycle* cycle : cycles) {
            if (cycle->getSections().empty())
                errors.push_back(where + ": cycle \"" + cycle->getName() + "\" has no sections");
            for (int id : cycle->getSections())
                if (!manager->getSectionByID(id))
                    errors.push_back(format("%s: cycle \"%s\" names section %d, which is not defined",
                                            where.c_str(), cycle->getName().c_str(), id));
        }
    };
    rapidjson::Document planets;
    if (parseJson(kPlanetCatalogue, planets, errors) && planets.IsObject()) {
        for (const auto& member : planets.GetObject()) {
            int planetID = 0;
            // Reads the number as decimal in spite of leading zeros, so "planet_012" gives 12.
            // Keys of another form are passed over without an error.
            if (std::sscanf(member.name.GetString(), "planet_%d", &planetID) != 1) continue;
            PlanetMapCycle* cycles = manager->getPlanetCycle(planetID);
            if (!cycles) {
                errors.push_back(format("level.json: planetMap has no entry for planet %d (planet_%03d)",
                                        planetID, planetID));
                continue;
            }
            checkCycles(format("level.json: planet_%03d", planetID), cycles->getCycleList());
        }
    }

    // Every map the game loads.
    std::vector<int> ids;
    manager->getMapList(ids);
    // Reaching the limit exactly is already an error, which is why the message says "or more".
    if (ids.size() >= static_cast<size_t>(MapLevelManager::kMaxMapsInAll))
        errors.push_back(format("level.json: the sections list %d maps or more; the game looks up at most %d",
                                MapLevelManager::kMaxMapsInAll, MapLevelManager::kMaxMapsInAll));
    // These maps are checked even if no section lists them. Map 0 is also the fallback that
    // MapCycle returns when a section or cycle cannot be found.
    ids.push_back(0);
    ids.push_back(kTutorialMapID);
    for (int i = 0; i < MapLevelDataCache::kExtraMapCount; ++i)
        ids.push_back(MapLevelDataCache::kExtraMapFirst + i);
    // std::unique removes only neighbouring duplicates, so the sort has to come first. A map
    // listed by two overlapping sections is then checked and counted once.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    eng::FileUtils& files = eng::FileUtils::instance();
    // The first missing maps are named one a line, the rest summed up in one more.
    constexpr int kNamedMissing = 100;
    int missing = 0;
    for (int id : ids) {
        const std::string name = MapLevelDataCache::mapFileName(id);
        if (!files.isFileExist(name)) {
            // The count goes on past the limit to supply the closing line: with 130 maps missing,
            // 100 are named and the last line says 30 more.
            if (++missing <= kNamedMissing) errors.push_back(name + ": missing");
            continue;
        }
        checkMapText(name, files.getStringFromFile(name), monsters, errors);
        // Counts the maps that were found and examined, including those with errors.
        ++report.mapsChecked;
    }
    if (missing > kNamedMissing)
        errors.push_back(format("level.json: %d more maps missing", missing - kNamedMissing));
    return report;
}

// --- preview --------------------------------------------------------------------------------------

namespace {

// A row-by-row RGBA picture with the top row first, the layout encodePng expects. The shapes draw
// through put(), which drops pixels outside the picture, so they may hang over an edge.
struct Canvas {
    int width, height;
    std::vector<unsigned char> rgba;
    Canvas(int w, int h) : width(w), height(h), rgba(size_t(w) * h * 4, 255) {}
    void put(int x, int y, uint32_t rgb) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        // The size_t cast makes the whole index calculation run in size_t rather than int. Colours
        // are 0xRRGGBB, so 0x32d7d2 is stored as 50, 215, 210 and full alpha.
        unsigned char* p = &rgba[(size_t(y) * width + x) * 4];
        p[0] = (rgb >> 16) & 255;
        p[1] = (rgb >> 8) & 255;
        p[2] = rgb & 255;
        p[3] = 255;
    }
    // Both corners are included, so x - 1 to x + 1 is three pixels wide. Nothing is drawn if y0 is
    // greater than y1, so the upper row has to be passed first.
    void fill(int x0, int y0, int x1, int y1, uint32_t rgb) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) put(x, y, rgb);
    }
    void disc(int cx, int cy, int r, uint32_t rgb) {
        for (int y = -r; y <= r; ++y)
            for (int x = -r; x <= r; ++x)
                if (x * x + y * y <= r * r) put(cx + x, cy + y, rgb);
    }
    void ring(int cx, int cy, int r, uint32_t rgb) {
        for (int y = -r; y <= r; ++y)
            for (int x = -r; x <= r; ++x) {
                // Comparing squared distances avoids a square root. For radius 11 the band runs
                // from 81 to 121, which is a rim between 9 and 11 pixels from the centre.
                const int d = x * x + y * y;
                if (d <= r * r && d >= (r - 2) * (r - 2)) put(cx + x, cy + y, rgb);
            }
    }
    void diamond(int cx, int cy, int r, uint32_t rgb) {
        for (int y = -r; y <= r; ++y)
            for (int x = -r; x <= r; ++x)
                if (std::abs(x) + std::abs(y) <= r) put(cx + x, cy + y, rgb);
    }
};

// Per line type: fixed lines cyan like the game's route lines, each optional type its own colour.
uint32_t lineColour(int type) {
    // Indexed directly by line type. Entry 0 is the same grey that types outside 0..6 get, so a
    // type the generator never builds stands out in the picture.
    static const uint32_t colours[] = {0x808080, 0x32d7d2, 0xff9f43, 0xff6fb5, 0xb8e04a, 0xa98bff, 0xf0f0f0};
    return type >= 0 && type <= 6 ? colours[type] : 0x808080;
}

uint32_t enemyColour(const std::string& behaviour) {
    if (behaviour == "freeMove") return 0xffa030;
    if (behaviour == "dropStuff") return 0xb050ff;
    if (behaviour == "autoHide") return 0xff70d0;
    if (behaviour.empty()) return 0x808080;  // not in the catalogue
    return 0xff4040;
}

// Table-driven CRC-32 as PNG requires it. Inverting on entry undoes the inversion on return, so an
// earlier result passed as `crc` continues the sum over further data.
uint32_t crc32(const unsigned char* data, size_t size, uint32_t crc = 0) {
    static uint32_t table[256];
    static bool ready = false;
    if (!ready) {
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            // Eight steps, one for each bit of the index byte, so that the loop over the data can
            // handle a whole byte with one lookup.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        ready = true;
    }
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 255] ^ (crc >> 8);
    return ~crc;
}

// PNG stores integers with the highest byte first: 320 is written as 0, 0, 1, 64.
void put32(std::vector<unsigned char>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back((v >> s) & 255);
}

// The length counts only the data, while the CRC covers the type and the data. They are joined in
// `body` for that reason. `type` must have at least four characters.
void chunk(std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& data) {
    put32(out, static_cast<uint32_t>(data.size()));
    std::vector<unsigned char> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    put32(out, crc32(body.data(), body.size()));
}

}  // namespace

// `rgba` must hold at least width * height * 4 bytes, as the rows are copied without a size check.
// The result is the signature followed by the IHDR, IDAT and IEND chunks, in that order.
std::vector<unsigned char> MapChecker::encodePng(const std::vector<unsigned char>& rgba, int width,
                                                 int height) {
    std::vector<unsigned char> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<unsigned char> header;
    put32(header, static_cast<uint32_t>(width));
    put32(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, no interlace
    chunk(out, "IHDR", header);

    // Raw scanlines (filter 0) in stored deflate blocks: no compression library needed.
    std::vector<unsigned char> raw;
    // Each scanline takes one extra byte for its filter type. A 320 by 640 picture needs (1280 +
    // 1) * 640 = 819840 raw bytes.
    const size_t stride = size_t(width) * 4;
    raw.reserve((stride + 1) * height);
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), rgba.begin() + y * stride, rgba.begin() + (y + 1) * stride);
    }
    // The two-byte zlib header: deflate with a 32K window, and a second byte that makes the pair
    // divisible by 31 as the format demands.
    std::vector<unsigned char> z = {0x78, 0x01};
    // The `pos == 0` test lets empty input through once, because a deflate stream needs at least
    // one block. The loop normally leaves through the break after the final block.
    for (size_t pos = 0; pos < raw.size() || pos == 0;) {
        // A stored block has a 16-bit length, hence the limit of 65535. The 819840 bytes above
        // become twelve full blocks and a last one of 33420.
        const size_t n = std::min<size_t>(65535, raw.size() - pos);
        const bool last = pos + n >= raw.size();
        // Bit 0 marks the final block, and the zero bits above it select the stored type. The
        // length follows with its low byte first, then its complement: 33420 gives 8C 82 73 7D.
        z.push_back(last ? 1 : 0);
        z.push_back(n & 255);
        z.push_back(n >> 8);
        z.push_back(~n & 255);
        z.push_back((~n >> 8) & 255);
        z.insert(z.end(), raw.begin() + pos, raw.begin() + pos + n);
        pos += n;
        if (last) break;
    }
    // Adler-32 over the raw scanlines, without the block headers. Unlike the block lengths, it is
    // written with the highest byte first. Taking the remainder at each step keeps both sums below
    // 65521.
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    put32(z, (b << 16) | a);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", {});
    return out;
}

bool MapChecker::renderPreview(int mapID, const std::string& outPath, std::string& error) {
    eng::FileUtils& files = eng::FileUtils::instance();
    const std::string name = MapLevelDataCache::mapFileName(mapID);
    if (!files.isFileExist(name)) {
        error = name + " not found";
        return false;
    }
    // Catalogue problems do not stop the preview. Monsters that could not be loaded are simply
    // drawn in grey.
    std::vector<std::string> ignored;
    const std::map<int, std::string> monsters = loadMonsters(ignored);
    eng::RefPtr<MapLevelData> map = MapLevelData::create();
    map->parse(files.getStringFromFile(name));

    constexpr int kMargin = 20;
    Canvas canvas(kScreenWidth, kMapHeight + 2 * kMargin);
    // Map heights grow upwards and picture rows downwards, so y is flipped: y 0 lands on row 620
    // and y 600 on row 20.
    auto row = [&](int y) { return kMargin + kMapHeight - y; };
    // Later drawing covers earlier drawing, so the order is background, ladder, lines, items and
    // then enemies, which end up on top.
    canvas.fill(0, 0, canvas.width - 1, canvas.height - 1, 0x141830);
    canvas.fill(0, row(kMapHeight), canvas.width - 1, row(kMapHeight), 0x404868);
    canvas.fill(0, row(0), canvas.width - 1, row(0), 0x404868);
    for (int k = 0; k < kVertLineCount; ++k) {
        // The vertical lines come out at x 25, 115, 205 and 295.
        const int x = kLadderLeft + k * kVertSpacing;
        canvas.fill(x - 1, row(kMapHeight), x + 1, row(0), 0x6a7090);
    }
    for (LevelLineData* line : map->getLineData()) {
        if (line->getXLine() < 0 || line->getXLine() > kVertLineCount - 2) continue;  // reported by the check
        const int x0 = kLadderLeft + line->getXLine() * kVertSpacing;
        const int y = row(line->getY());
        // Optional lines are dashed, with six pixels drawn and four left out in each ten, so they
        // differ from fixed lines in more than colour.
        const bool optional = line->getType() != 1;
        for (int x = x0; x <= x0 + kVertSpacing; ++x)
            if (!optional || (x - x0) % 10 < 6) canvas.fill(x, y - 1, x, y + 1, lineColour(line->getType()));
    }
    for (LevelItemData* item : map->getItemData()) {
        // Positions are not checked here. An item outside the picture is clipped by Canvas, and
        // one of unknown type appears as a grey ring.
        const int x = kLadderLeft + item->getX(), y = row(item->getY());
        if (item->getType() == kItemStar)
            canvas.diamond(x, y, 5, 0xffe14d);
        else if (item->getType() == kItemPotion)
            canvas.disc(x, y, 7, 0x40e070);
        else if (item->getType() == kItemCapsule)
            canvas.fill(x - 7, y - 7, x + 7, y + 7, 0xff40ff);
        else
            canvas.ring(x, y, 6, 0x808080);
    }
    for (LevelEnemyData* enemy : map->getEnemyData()) {
        auto it = monsters.find(enemy->getType());
        // An unknown monster gets an empty behaviour, which enemyColour() turns into grey.
        const std::string behaviour = it == monsters.end() ? std::string() : it->second;
        const int x = kLadderLeft + enemy->getX(), y = row(enemy->getY());
        canvas.disc(x, y, 11, enemyColour(behaviour));
        // The ring has the same radius as the disc and must come after it, or the disc would paint
        // over the white rim.
        canvas.ring(x, y, 11, 0xffffff);
        // The monster ID as pips below, one per unit up to 13 (enough to tell them apart at a glance).
        for (int i = 0; i < std::min(enemy->getType(), 13); ++i) canvas.put(x - 12 + 2 * i, y + 14, 0xffffff);
    }

    if (!files.writeDataToFile(encodePng(canvas.rgba, canvas.width, canvas.height), outPath)) {
        error = "cannot write " + outPath;
        return false;
    }
    return true;
}
