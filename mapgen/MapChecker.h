// Content checks for the level configuration and the map data files, and a preview picture of one
// map. Run by `zigwalk --check-maps` (and a CTest test) so a broken map never reaches a run, where
// the reader would silently take 0 for a field it could not read.
//
// What a map must satisfy (each failure is one line of the report):
// - every data line of "[Line]", "[Enemy]" and "[Item]" reads all its fields;
// - lines join neighbouring vertical lines (xLine 0..2) at a height within 0..600, with a type the
//   generator builds (1, or an optional type 2..6); two lines that can be built together never
//   share an end point (the crossing there would depend on insertion order);
// - every enemy type is in "json/enemy.json", inside the screen's width and the stretch's height;
//   a line-following enemy stands on a vertical line or on a type 1 line (otherwise it would float);
// - items are stars, potions or capsule places within the ladder (x 0..270, y 0..600).
// The configuration: it loads through MapLevelManager, every section has a map range with a file for
// each map, every cycle has sections that exist, every planet of "json/planet.json" has its cycles.
#pragma once

#include <map>
#include <string>
#include <vector>

struct MapCheckReport {
    std::vector<std::string> errors;
    int mapsChecked = 0;
    bool ok() const { return errors.empty(); }
};

class MapChecker {
public:
    // Monster ID -> behaviour text ("normal", "freeMove", ...) from "json/enemy.json"; problems with the
    // catalogue itself go to `errors`.
    static std::map<int, std::string> loadMonsters(std::vector<std::string>& errors);

    // Checks one map file's text; `name` prefixes every error.
    static void checkMapText(const std::string& name, const std::string& text,
                             const std::map<int, std::string>& monsters, std::vector<std::string>& errors);

    // The configuration and every map it needs (its sections, map 0, the tutorial's map and
    // maps 20000..20004), read through the engine's file utilities and search paths.
    static MapCheckReport checkAll();

    // Draws map `mapID` (ladder, lines by type, enemies by behaviour, stars, potions, capsule
    // places) and writes it as a PNG to `outPath`. False with `error` set when the map is missing or
    // the file cannot be written.
    static bool renderPreview(int mapID, const std::string& outPath, std::string& error);

    // A PNG (8-bit RGBA, stored deflate blocks) of `rgba`, top row first.
    static std::vector<unsigned char> encodePng(const std::vector<unsigned char>& rgba, int width,
                                                int height);
};
