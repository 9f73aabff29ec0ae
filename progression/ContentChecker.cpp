/*
 * Checks the game's JSON catalogues for shape, value ranges, missing assets and broken references,
 * and collects the faults as text lines instead of stopping at the first. checkAll() runs one
 * function per file. They share a Checker, which parses files, reads members and records faults,
 * and a Catalogues, which carries IDs and level limits from one check to the next. The order
 * matters: suits and masteries come before dogs, products before the store list, and the ID lists
 * of dogs and planets before the entries of either.
 */
#include "progression/ContentChecker.h"

#include <rapidjson/document.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "actors/Enemy.h"
#include "engine/io/FileUtils.h"
#include "engine/services/HttpClient.h"
#include "progression/GameConfig.h"
#include "progression/TutorialManager.h"
#include "util/ContentLimits.h"

namespace {

// These paths open the assets and also begin the fault lines, and the fault limit is counted per
// path.
constexpr const char* kDogFile = "json/dog.json";
constexpr const char* kSuitFile = "json/suit.json";
constexpr const char* kMasteryFile = "json/mastery.json";
constexpr const char* kPlanetFile = "json/planet.json";
constexpr const char* kEnemyFile = "json/enemy.json";
constexpr const char* kProductFile = "json/product.json";
constexpr const char* kStoreFile = "json/store.json";
constexpr const char* kTutorialFile = "json/tutorial.json";
constexpr const char* kConfigFile = "json/config.json";
constexpr const char* kServicesFile = "json/services.json";

// Positions and areas of tutorial steps, points (a screen is 320 wide, a stretch 600 high).
constexpr content::Range kTutorialCoordinate{-10000.0, 10000.0};
// Starts at 1, so a width or height of 0 or less is refused although kTutorialCoordinate lets it
// through.
constexpr content::Range kTutorialSize{1.0, 10000.0};
// The map height at which a step may start, points.
constexpr content::Range kTutorialStartHeight{0.0, 1000000.0};
// The desktop videos' countdown and load delay, seconds (as DesktopVideoSettings reads them).
constexpr content::Range kVideoSeconds{0.0, 120.0};

// A catalogue of many thousand entries is not one an author wrote; past this many faults the rest
// of a file is summed up in one line.
constexpr size_t kMaxFaultsPerFile = 200;

// Ten significant digits without padding: 0.5 prints as 0.5, and a whole number up to ten digits
// prints in full, without an exponent.
std::string describeNumber(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.10g", v);
    return text;
}

// Reads members out of parsed JSON and turns whatever does not fit into fault lines. It keeps a
// reference to the caller's report, so the report has to outlive it.
class Checker {
public:
    explicit Checker(ContentReport& report) : mReport(report) {}

    // Builds lines of the form "file: entry: rule". Once a file is past its limit its faults are
    // counted but no longer listed.
    void fault(const std::string& file, const std::string& entry, const std::string& rule) {
        // operator[] creates the count as 0 at a file's first fault.
        size_t& count = mFaultsPerFile[file];
        if (++count > kMaxFaultsPerFile) {
            // Fault 201 adds the one summary line; from 202 on nothing is added.
            if (count == kMaxFaultsPerFile + 1)
                mReport.faults.push_back(file + ": more faults; the rest are not listed");
            return;
        }
        mReport.faults.push_back(file + ": " + entry + ": " + rule);
    }

    // Parses a catalogue; false (with one fault) when it is missing, does not parse or is not of kind.
    bool load(const char* file, rapidjson::Document& doc, bool wantArray) {
        eng::FileUtils& files = eng::FileUtils::instance();
        if (!files.isFileExist(file)) {
            fault(file, "file", "missing");
            return false;
        }
        const std::string text = files.getStringFromFile(file);
        // The iterative parser keeps nesting off the call stack, so a deeply nested file cannot
        // overflow it. The document holds its own copies of the strings, so it stays valid after
        // text is gone.
        doc.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
        if (doc.HasParseError()) {
            fault(file, "file",
                  "does not parse as JSON (offset " + std::to_string(doc.GetErrorOffset()) + ")");
            return false;
        }
        if (wantArray ? !doc.IsArray() : !doc.IsObject()) {
            fault(file, "file",
                  wantArray ? "the top level is not an array" : "the top level is not an object");
            return false;
        }
        // An empty catalogue counts as not loaded. The caller then leaves its loaded flag false,
        // and references into the file do not each add a fault of their own.
        if (wantArray ? doc.Empty() : doc.ObjectEmpty()) {
            fault(file, "file", "holds no entries");
            return false;
        }
        return true;
    }

    // Null when the member is absent. The pointer leads into the document and is good only while
    // that document lives unchanged. The value has to be an object, so callers test IsObject()
    // first.
    const rapidjson::Value* member(const rapidjson::Value& object, const char* name) {
        auto it = object.FindMember(name);
        return it == object.MemberEnd() ? nullptr : &it->value;
    }

    // An integer member (a number with a fraction is what the readers truncate; only a whole number
    // is accepted here). Optional members that are absent are fine.
    bool integer(const char* file, const std::string& entry, const rapidjson::Value& object, const char* name,
                 bool required, const content::Range& range, int& out) {
        const rapidjson::Value* v = member(object, name);
        if (!v) {
            if (required) fault(file, entry, std::string("\"") + name + "\" is missing");
            return false;
        }
        // 3.0 passes as whole and 3.5 does not. IsNumber() is asked first because GetDouble() may
        // only be called on a number.
        if (!v->IsNumber() || v->GetDouble() != std::floor(v->GetDouble())) {
            fault(file, entry, std::string("\"") + name + "\" is not a whole number");
            return false;
        }
        const double d = v->GetDouble();
        // Tested before the cast below, since casting a double that int cannot hold is undefined.
        // The range a caller passes must therefore itself fit into int.
        if (!range.contains(d)) {
            fault(file, entry,
                  std::string("\"") + name + "\" = " + describeNumber(d) + " is outside " +
                      describeNumber(range.low) + ".." + describeNumber(range.high));
            return false;
        }
        // Written only on success. On every false return the caller's starting value stands, and
        // checkSuits() and checkDogs() rely on that for an ID of 0 meaning "none read".
        out = static_cast<int>(d);
        return true;
    }

    // Reads a text member. An empty text is accepted, so callers that need content test for it
    // themselves, and out keeps its old value on every false return.
    bool text(const char* file, const std::string& entry, const rapidjson::Value& object, const char* name,
              bool required, std::string& out) {
        const rapidjson::Value* v = member(object, name);
        if (!v) {
            if (required) fault(file, entry, std::string("\"") + name + "\" is missing");
            return false;
        }
        if (!v->IsString()) {
            fault(file, entry, std::string("\"") + name + "\" is not a text");
            return false;
        }
        // Assigned with its length, so a NUL inside the JSON text does not cut it short.
        out.assign(v->GetString(), v->GetStringLength());
        return true;
    }

    // Checks presence and type and does not hand the value back. There is no optional form: an
    // absent member is a fault.
    bool boolean(const char* file, const std::string& entry, const rapidjson::Value& object,
                 const char* name) {
        const rapidjson::Value* v = member(object, name);
        if (!v) {
            fault(file, entry, std::string("\"") + name + "\" is missing");
            return false;
        }
        if (!v->IsBool()) {
            fault(file, entry, std::string("\"") + name + "\" is not true or false");
            return false;
        }
        return true;
    }

    // An array of numbers, each in range; wantWhole: integers only.
    bool numbers(const char* file, const std::string& entry, const rapidjson::Value& object, const char* name,
                 bool required, const content::Range& range, bool wantWhole, std::vector<double>& out) {
        const rapidjson::Value* v = member(object, name);
        if (!v) {
            if (required) fault(file, entry, std::string("\"") + name + "\" is missing");
            return false;
        }
        if (!v->IsArray()) {
            fault(file, entry, std::string("\"") + name + "\" is not an array");
            return false;
        }
        // A bad element clears this but does not end the loop, so one pass lists every faulty
        // element of the array.
        bool ok = true;
        for (rapidjson::SizeType i = 0; i < v->Size(); ++i) {
            const rapidjson::Value& e = (*v)[i];
            // Names the element in the fault line, for example "value"[2] for the third one,
            // counting from 0.
            const std::string at = std::string("\"") + name + "\"[" + std::to_string(i) + "]";
            if (!e.IsNumber() || (wantWhole && e.GetDouble() != std::floor(e.GetDouble()))) {
                fault(file, entry, at + (wantWhole ? " is not a whole number" : " is not a number"));
                ok = false;
                continue;
            }
            if (!range.contains(e.GetDouble())) {
                fault(file, entry,
                      at + " = " + describeNumber(e.GetDouble()) + " is outside " +
                          describeNumber(range.low) + ".." + describeNumber(range.high));
                ok = false;
                continue;
            }
            // Appends without clearing, and only elements that passed. After a false return the
            // positions in out need not match those in the array.
            out.push_back(e.GetDouble());
        }
        // An empty array gives true with nothing appended; callers that need a certain length test
        // it afterwards.
        return ok;
    }

    // Records a fault when an asset that the catalogue names is not there. what describes the
    // reference, and name is the full asset path including its folder.
    void file(const char* catalogue, const std::string& entry, const std::string& what,
              const std::string& name) {
        if (name.empty()) {
            fault(catalogue, entry, what + " is empty");
        } else if (!eng::FileUtils::instance().isFileExist(name)) {
            fault(catalogue, entry, what + " \"" + name + "\" is not among the assets");
        }
    }

    ContentReport& report() { return mReport; }

private:
    ContentReport& mReport;
    // Faults seen per file, including those past the limit, which is why the summary line appears
    // once.
    std::map<std::string, size_t> mFaultsPerFile;
};

// What the checks learn for each other. checkSuits(), checkMasteries() and checkProducts() fill
// their own parts, checkAll() fills dogs and planets, and the later checks only look things up.
struct Catalogues {
    std::map<int, int> suitMaxLevel;     // suit ID -> max level
    std::map<int, int> masteryMaxLevel;  // mastery ID -> max level
    std::set<int> dogs;
    std::set<int> planets;
    std::set<std::string> products;
    // A catalogue that did not load has its own fault; references into it are not checked.
    bool suitsLoaded = false, masteriesLoaded = false, dogsLoaded = false, planetsLoaded = false;
};

// "none" is deliberately absent: the suit checks accept it separately, as the word for having no
// effect.
const std::set<std::string> kEffects = {"invulnerable", "shield", "timeStop", "slow", "grabStar", "missile"};

// Checks the suits and leaves each valid suitID with its highest level in cat, where checkDogs()
// looks up the suits that dogs wear.
void checkSuits(Checker& c, Catalogues& cat) {
    rapidjson::Document doc;
    // Assignment, not comparison: the result is kept for checkDogs() even when this function
    // returns here.
    if (!(cat.suitsLoaded = c.load(kSuitFile, doc, true))) return;
    rapidjson::SizeType index = 0;
    for (const rapidjson::Value& suit : doc.GetArray()) {
        ++c.report().entriesChecked;
        // Faults name the entry by its position until its ID has been read, and by the ID from
        // then on.
        std::string entry = "entry " + std::to_string(index++);
        if (!suit.IsObject()) {
            c.fault(kSuitFile, entry, "is not an object");
            continue;
        }
        // These values stand when the members are missing or wrong: ID 0 keeps the suit out of the
        // map, and a maxLevel of 1 lets dogs wear it at level 1.
        int id = 0, maxLevel = 1;
        if (c.integer(kSuitFile, entry, suit, "suitID", true, {1, 99}, id)) {
            entry = "suit " + std::to_string(id);
            // The 0 only claims the ID, so that a second use shows up as a failed insertion. The
            // real level replaces it below, once maxLevel has been read.
            if (!cat.suitMaxLevel.emplace(id, 0).second)
                c.fault(kSuitFile, entry, "the suitID is used twice");
        }
        c.integer(kSuitFile, entry, suit, "maxLevel", true, content::kMaxLevel, maxLevel);
        // Overwrites on a repeated suitID, so the last entry's level is the one dogs are checked
        // against.
        if (id > 0) cat.suitMaxLevel[id] = maxLevel;
        std::string s;
        for (const char* name : {"name", "info", "displayFormat"})
            c.text(kSuitFile, entry, suit, name, true, s);
        if (c.text(kSuitFile, entry, suit, "icon", true, s))
            c.file(kSuitFile, entry, "\"icon\"", "guiImage/" + s);
        if (c.text(kSuitFile, entry, suit, "valueIcon", true, s))
            c.file(kSuitFile, entry, "\"valueIcon\"", "guiImage/" + s);
        if (c.text(kSuitFile, entry, suit, "passive", true, s) && s != "none" && !kEffects.count(s))
            c.fault(kSuitFile, entry, "\"passive\" \"" + s + "\" is no effect (nor \"none\")");
        // Only some effects come as capsules; a passive suit names its own effect here.
        if (c.text(kSuitFile, entry, suit, "item", true, s) && s != "none" && !kEffects.count(s))
            c.fault(kSuitFile, entry, "\"item\" \"" + s + "\" is no effect (nor \"none\")");
        std::vector<double> values, prices;
        // Position 0 belongs to level 0 and position 1 to level 1, so fewer than two values leave
        // level 1 without one. The length is judged only when numbers() found no other fault in
        // the array.
        if (c.numbers(kSuitFile, entry, suit, "value", true, content::kSuitValue, false, values) &&
            values.size() < 2)
            c.fault(kSuitFile, entry, "\"value\" has no level 1 value");
        // The prices are read for their type and range; the list itself is not used afterwards.
        c.numbers(kSuitFile, entry, suit, "price", true, content::kPrice, true, prices);
    }
}

// Works as checkSuits() does and leaves each valid masteryID with its highest level in cat for
// checkDogs(). Here a repeated ID is looked up with count() before the level is stored.
void checkMasteries(Checker& c, Catalogues& cat) {
    rapidjson::Document doc;
    if (!(cat.masteriesLoaded = c.load(kMasteryFile, doc, true))) return;
    rapidjson::SizeType index = 0;
    for (const rapidjson::Value& mastery : doc.GetArray()) {
        ++c.report().entriesChecked;
        std::string entry = "entry " + std::to_string(index++);
        if (!mastery.IsObject()) {
            c.fault(kMasteryFile, entry, "is not an object");
            continue;
        }
        int id = 0, maxLevel = 1;
        if (c.integer(kMasteryFile, entry, mastery, "masteryID", true, {1, 4}, id)) {
            entry = "mastery " + std::to_string(id);
            if (cat.masteryMaxLevel.count(id)) c.fault(kMasteryFile, entry, "the masteryID is used twice");
        }
        c.integer(kMasteryFile, entry, mastery, "maxLevel", true, content::kMaxLevel, maxLevel);
        // Stored even when maxLevel was faulty, with 1 as the level, so a dog that names this
        // mastery is not also told that the mastery is missing.
        if (id > 0) cat.masteryMaxLevel[id] = maxLevel;
        std::string s;
        for (const char* name : {"name", "info"}) c.text(kMasteryFile, entry, mastery, name, true, s);
        if (c.text(kMasteryFile, entry, mastery, "valueIcon", true, s))
            c.file(kMasteryFile, entry, "\"valueIcon\"", "guiImage/" + s);
        c.boolean(kMasteryFile, entry, mastery, "isFloat");
        c.boolean(kMasteryFile, entry, mastery, "isPercentage");
        std::vector<double> values, prices;
        // The permitted range depends on the mastery, so the ID has to be read first; an entry
        // without a valid ID asks with 0. Unlike a suit's list, one value is enough here.
        if (c.numbers(kMasteryFile, entry, mastery, "value", true, content::masteryValueRange(id), false,
                      values) &&
            values.empty())
            c.fault(kMasteryFile, entry, "\"value\" is empty");
        c.numbers(kMasteryFile, entry, mastery, "price", true, content::kPrice, true, prices);
    }
}

// Player record keys a dog's unlock condition may name, before "_dogNNN" / "_planetNNN".
const std::set<std::string> kRecordKeys = {"bestDistance", "starOneGame", "killOneGame", "starTotal",
                                           "killTotal",    "playCount",   "playDayCount"};

// Checks a key made of a record name and an optional scope. "killTotal_dog012" splits at the first
// underscore into killTotal and dog012, and the 12 is then looked up among the dogs. cat must
// already hold the complete ID lists of dogs and planets.
void checkUnlockKey(Checker& c, const Catalogues& cat, const std::string& entry, const std::string& key) {
    const size_t underscore = key.find('_');
    // Without an underscore the position is npos, and substr takes the whole key.
    const std::string base = key.substr(0, underscore);
    if (!kRecordKeys.count(base)) {
        c.fault(kDogFile, entry, "unlock condition \"" + key + "\" names no player record");
        return;
    }
    // A record name alone is a complete condition that refers to no dog or planet.
    if (underscore == std::string::npos) return;
    const std::string scope = key.substr(underscore + 1);
    int id = 0;
    char rest = 0;
    // A result of 1 means a number was read and no character followed it. The length of 6 asks for
    // exactly three characters after "dog", so "dog12" fails here, fails the planet form as well
    // and is reported as neither.
    if (std::sscanf(scope.c_str(), "dog%3d%c", &id, &rest) == 1 && scope.size() == 6) {
        if (cat.dogsLoaded && !cat.dogs.count(id))
            c.fault(kDogFile, entry,
                    "unlock condition \"" + key + "\" names dog " + std::to_string(id) +
                        ", which is not in json/dog.json");
    } else if (std::sscanf(scope.c_str(), "planet%3d%c", &id, &rest) == 1 && scope.size() == 9) {
        // The planet form needs nine characters, as in "planet003". The ID is looked up only if
        // planet.json loaded; otherwise every such condition would be reported for that one cause.
        if (cat.planetsLoaded && !cat.planets.count(id))
            c.fault(kDogFile, entry,
                    "unlock condition \"" + key + "\" names planet " + std::to_string(id) +
                        ", which is not in json/planet.json");
    } else {
        c.fault(kDogFile, entry,
                "unlock condition \"" + key + "\" is neither _dogNNN nor _planetNNN after the record name");
    }
}

// Takes a document that checkAll() has already loaded, because the IDs of all dogs and planets
// must be in cat before any reference is followed. Repeated dogIDs were reported while those IDs
// were collected and are not looked for again here.
void checkDogs(Checker& c, Catalogues& cat, const rapidjson::Document& doc) {
    rapidjson::SizeType index = 0;
    for (const rapidjson::Value& dog : doc.GetArray()) {
        ++c.report().entriesChecked;
        std::string entry = "entry " + std::to_string(index++);
        if (!dog.IsObject()) {
            c.fault(kDogFile, entry, "is not an object");
            continue;
        }
        int id = 0;
        if (c.integer(kDogFile, entry, dog, "dogID", true, {1, 999}, id)) entry = "dog " + std::to_string(id);
        std::string s;
        c.text(kDogFile, entry, dog, "name", true, s);
        c.text(kDogFile, entry, dog, "info", false, s);
        c.text(kDogFile, entry, dog, "unlockInfo", false, s);
        int number = 0;
        // Checked for its range alone, and -1 is allowed; the value read is not used.
        c.integer(kDogFile, entry, dog, "icon", false, {-1, 9999}, number);
        int anime = 0;
        // One animeID stands for three assets: 7 needs character7.csb, dog/dselect_dog7.png and
        // dog/dselect_dog7_unlock.png. Without a valid ID none of them is looked for.
        if (c.integer(kDogFile, entry, dog, "animeID", true, {1, 9999}, anime)) {
            c.file(kDogFile, entry, "the animation", "character" + std::to_string(anime) + ".csb");
            c.file(kDogFile, entry, "the picture", "dog/dselect_dog" + std::to_string(anime) + ".png");
            c.file(kDogFile, entry, "the picture", "dog/dselect_dog" + std::to_string(anime) + "_unlock.png");
        }
        int suit = 0;
        if (c.integer(kDogFile, entry, dog, "suit", true, {0, 9999}, suit)) {
            // One number holds both parts: 305 is suit 3 at level 5. The last two digits are the
            // level, so it cannot go above 99.
            const int suitID = suit / 100, level = suit % 100;
            auto it = cat.suitMaxLevel.find(suitID);
            // This branch has to come first. With no suits loaded the map is empty, and every dog
            // would be told that its suit does not exist.
            if (!cat.suitsLoaded) {
                // reported with the suits
            } else if (it == cat.suitMaxLevel.end()) {
                c.fault(kDogFile, entry,
                        "suit " + std::to_string(suitID) + " (from \"suit\": " + std::to_string(suit) +
                            ") is not in json/suit.json");
            } else if (level < 1 || level > it->second) {
                c.fault(kDogFile, entry,
                        "suit level " + std::to_string(level) + " (from \"suit\": " + std::to_string(suit) +
                            ") is outside 1.." + std::to_string(it->second));
            }
        }
        c.integer(kDogFile, entry, dog, "price", false, content::kPrice, number);
        // Optional. The member names are mastery IDs written as text and the values are levels, as
        // in "2": 3.
        if (const rapidjson::Value* mastery = c.member(dog, "mastery")) {
            if (!mastery->IsObject()) {
                c.fault(kDogFile, entry, "\"mastery\" is not an object");
            } else {
                for (auto m = mastery->MemberBegin(); m != mastery->MemberEnd(); ++m) {
                    const std::string name(m->name.GetString(), m->name.GetStringLength());
                    int masteryID = 0;
                    char rest = 0;
                    // The %c catches anything behind the number: "2x" gives 2 conversions instead
                    // of 1 and is treated as a mastery that does not exist.
                    auto it = std::sscanf(name.c_str(), "%d%c", &masteryID, &rest) == 1
                                  ? cat.masteryMaxLevel.find(masteryID)
                                  : cat.masteryMaxLevel.end();
                    // Without the mastery list neither the ID nor the highest level is known, so
                    // the member is passed over whole.
                    if (!cat.masteriesLoaded) continue;
                    if (it == cat.masteryMaxLevel.end()) {
                        c.fault(kDogFile, entry, "mastery \"" + name + "\" is not in json/mastery.json");
                        continue;
                    }
                    // Level 0 is allowed here, unlike a suit's level. IsNumber() guards the
                    // GetDouble() calls after it, and it->second is the mastery's maxLevel.
                    if (!m->value.IsNumber() || m->value.GetDouble() != std::floor(m->value.GetDouble()) ||
                        m->value.GetDouble() < 0 || m->value.GetDouble() > it->second)
                        c.fault(kDogFile, entry,
                                "mastery " + name + " level is not a whole number in 0.." +
                                    std::to_string(it->second));
                }
            }
        }
        // Optional. Each member is one condition: the name says which player record counts, the
        // value is the number that goes with it.
        if (const rapidjson::Value* unlock = c.member(dog, "unlock")) {
            if (!unlock->IsObject()) {
                c.fault(kDogFile, entry, "\"unlock\" is not an object");
            } else {
                for (auto u = unlock->MemberBegin(); u != unlock->MemberEnd(); ++u) {
                    const std::string key(u->name.GetString(), u->name.GetStringLength());
                    // Name and value are checked independently, so one condition can add a fault
                    // for each.
                    checkUnlockKey(c, cat, entry, key);
                    // The upper limit is the largest 32-bit signed integer. A fraction is not
                    // refused here.
                    if (!u->value.IsNumber() || u->value.GetDouble() < 0 ||
                        u->value.GetDouble() > 2147483647.0)
                        c.fault(kDogFile, entry,
                                "unlock condition \"" + key + "\" is not a number in 0..2147483647");
                }
            }
        }
    }
    // Looks in the ID list that checkAll() collected, so it needs checkAll()'s first pass and not
    // the loop above.
    if (!cat.dogs.count(1)) c.fault(kDogFile, "dog 1", "is missing (every player starts with it)");
}

// Reads the number out of a planet's member name: "planet_12" gives 12. False for any other form,
// and id may then hold a partial number, so callers use it only after true.
bool planetIDOf(const std::string& name, int& id) {
    // The prefix is 7 characters long, so lengths of 8 to 11 leave one to four digits. That keeps
    // the ID below 10000, and the sum below cannot overflow.
    if (name.compare(0, 7, "planet_") != 0 || name.size() == 7 || name.size() > 11) return false;
    id = 0;
    for (size_t i = 7; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return false;
        // For "12" id goes from 0 to 1 and then to 1 * 10 + 2 = 12. Leading zeros do not count, so
        // planet_01 and planet_1 are the same planet.
        id = id * 10 + (name[i] - '0');
    }
    return true;
}

// Checks the planets that checkAll() has loaded. Their IDs come from the member names and not from
// a member inside, and the dog list in cat must be complete for the team check.
void checkPlanets(Checker& c, Catalogues& cat, const rapidjson::Document& doc) {
    for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it) {
        ++c.report().entriesChecked;
        const std::string name(it->name.GetString(), it->name.GetStringLength());
        int id = 0;
        if (!planetIDOf(name, id)) {
            // checkAll() passed over such a name without a word when it collected the IDs, so this
            // is where it is reported.
            c.fault(kPlanetFile, "\"" + name + "\"", "does not name a planet (planet_NN)");
            continue;
        }
        const std::string entry = "planet " + std::to_string(id);
        const rapidjson::Value& planet = it->value;
        if (!planet.IsObject()) {
            c.fault(kPlanetFile, entry, "is not an object");
            continue;
        }
        std::string s;
        c.text(kPlanetFile, entry, planet, "name", true, s);
        c.text(kPlanetFile, entry, planet, "unlockInfo", false, s);
        if (c.text(kPlanetFile, entry, planet, "background1", true, s))
            c.file(kPlanetFile, entry, "\"background1\"", "lowres/" + s);
        // Optional, unlike background1, but once named the picture must exist.
        if (c.text(kPlanetFile, entry, planet, "background2", false, s))
            c.file(kPlanetFile, entry, "\"background2\"", "lowres/" + s);
        std::vector<double> team;
        // The result is not needed: team holds the elements that passed, and those are looked up
        // even when others in the array were faulty. Being whole numbers in 1..999, they convert
        // to int exactly.
        c.numbers(kPlanetFile, entry, planet, "dogs", false, {1, 999}, true, team);
        for (double dog : team)
            if (cat.dogsLoaded && !cat.dogs.count(static_cast<int>(dog)))
                c.fault(kPlanetFile, entry,
                        "team dog " + describeNumber(dog) +
                            " is not in json/dog.json (the planet can never open)");
    }
    // Tested against the IDs collected from the names, so a planet_1 whose entry is faulty still
    // counts as present.
    if (!cat.planets.count(1)) c.fault(kPlanetFile, "planet 1", "is missing (it is open for everyone)");
}

// Checks the enemies, an object with one member per enemy. Nothing in the other catalogues is
// looked up here, so the IDs are kept in a local set, just to find repeated ones.
void checkEnemies(Checker& c) {
    rapidjson::Document doc;
    if (!c.load(kEnemyFile, doc, false)) return;
    std::set<int> ids;
    for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it) {
        ++c.report().entriesChecked;
        std::string entry = "\"" + std::string(it->name.GetString(), it->name.GetStringLength()) + "\"";
        const rapidjson::Value& enemy = it->value;
        if (!enemy.IsObject()) {
            c.fault(kEnemyFile, entry, "is not an object");
            continue;
        }
        int id = 0, res = 0;
        // insert() runs only for a valid ID, so entries without one are not reported as repeats of
        // each other.
        if (c.integer(kEnemyFile, entry, enemy, "id", true, {1, 99999}, id) && !ids.insert(id).second)
            c.fault(kEnemyFile, entry, "the id " + std::to_string(id) + " is used twice");
        // The number selects the model file, padded to two digits: 5 needs monster05.csb and 12
        // needs monster12.csb. The upper limit comes from Enemy, so raising it there widens this
        // check too.
        if (c.integer(kEnemyFile, entry, enemy, "res", true, {1, double(Enemy::kMaxResID)}, res)) {
            char model[32];
            std::snprintf(model, sizeof model, "monster%02d.csb", res);
            c.file(kEnemyFile, entry, "the model file", model);
        }
        std::string s;
        if (c.text(kEnemyFile, entry, enemy, "behaviour", true, s) && s != "normal" && s != "freeMove" &&
            s != "dropStuff" && s != "autoHide")
            c.fault(kEnemyFile, entry,
                    "\"behaviour\" \"" + s + "\" is none of normal, freeMove, dropStuff, autoHide");
        if (c.text(kEnemyFile, entry, enemy, "active", true, s)) {
            // The condition is the part before the first colon, so "topY:200" is checked as topY.
            // Without a colon find() gives npos and the whole text is taken. What follows the
            // colon is not examined.
            const std::string keyword = s.substr(0, s.find(':'));
            static const std::set<std::string> kKeywords = {"always", "topY",    "bottomY",
                                                            "player", "playerY", "playerX"};
            if (!kKeywords.count(keyword))
                c.fault(kEnemyFile, entry, "\"active\" \"" + s + "\" starts with no known condition");
        }
        // Optional, and an empty text is accepted as well, which is not so for "behaviour" above.
        if (c.text(kEnemyFile, entry, enemy, "alertType", false, s) && s != "screen" && s != "model" &&
            s != "none" && !s.empty())
            c.fault(kEnemyFile, entry, "\"alertType\" \"" + s + "\" is none of screen, model, none");
        std::vector<double> speeds;
        // Both lists are checked for number and range alone. They add to the same vector, which
        // nothing reads afterwards.
        c.numbers(kEnemyFile, entry, enemy, "speedX", false, content::kEnemySpeed, false, speeds);
        c.numbers(kEnemyFile, entry, enemy, "speedY", false, content::kEnemySpeed, false, speeds);
        // Single numbers rather than arrays, so numbers() does not fit, and integer() would refuse
        // fractions. An absent member is fine.
        for (const char* name : {"accelX", "accelY"}) {
            const rapidjson::Value* v = c.member(enemy, name);
            if (v && (!v->IsNumber() || !content::kEnemySpeed.contains(v->GetDouble())))
                c.fault(kEnemyFile, entry,
                        std::string("\"") + name + "\" is not a number in " +
                            describeNumber(content::kEnemySpeed.low) + ".." +
                            describeNumber(content::kEnemySpeed.high));
        }
    }
}

// Checks the products and collects their keys in cat.products, so it has to run before
// checkStore(), which looks its own keys up there.
void checkProducts(Checker& c, Catalogues& cat) {
    rapidjson::Document doc;
    if (!c.load(kProductFile, doc, true)) return;
    rapidjson::SizeType index = 0;
    for (const rapidjson::Value& product : doc.GetArray()) {
        ++c.report().entriesChecked;
        std::string entry = "entry " + std::to_string(index++);
        if (!product.IsObject()) {
            c.fault(kProductFile, entry, "is not an object");
            continue;
        }
        std::string key, s;
        if (c.text(kProductFile, entry, product, "key", true, key)) {
            entry = "product \"" + key + "\"";
            // The key is recorded even if the rest of the entry is faulty, so checkStore() does
            // not report the same product as missing.
            if (!cat.products.insert(key).second) c.fault(kProductFile, entry, "the key is used twice");
        }
        c.text(kProductFile, entry, product, "displayName", true, s);
        c.text(kProductFile, entry, product, "displayTag", true, s);
        if (c.text(kProductFile, entry, product, "action", true, s)) {
            int amount = 0;
            char rest = 0;
            // "addStar:500" gives one conversion and passes. "addStar:500x" gives two because %c
            // takes the x, and "addStar:0" is stopped by the amount.
            if (std::sscanf(s.c_str(), "addStar:%d%c", &amount, &rest) != 1 || amount <= 0)
                c.fault(kProductFile, entry, "\"action\" \"" + s + "\" is not addStar:N with N above 0");
        }
        // The dot is part of one member's name; this is not a path into a nested object.
        const rapidjson::Value* income = c.member(product, "income.android");
        if (!income || !income->IsNumber() || income->GetDouble() < 0)
            c.fault(kProductFile, entry, "\"income.android\" is not a number of 0 or more");
    }
}

void checkStore(Checker& c, const Catalogues& cat) {
    eng::FileUtils& files = eng::FileUtils::instance();
    // Asked before load(), which would report a missing file as a fault.
    if (!files.isFileExist(kStoreFile)) return;  // the sandbox store's list is optional
    rapidjson::Document doc;
    if (!c.load(kStoreFile, doc, true)) return;
    rapidjson::SizeType index = 0;
    for (const rapidjson::Value& product : doc.GetArray()) {
        ++c.report().entriesChecked;
        const std::string entry = "entry " + std::to_string(index++);
        std::string key;
        if (!product.IsObject()) {
            c.fault(kStoreFile, entry, "is not an object");
            continue;
        }
        // An empty product list means that product.json gave no usable key, which has been
        // reported already. The lookup is then skipped, so that the store's entries do not all
        // repeat it.
        if (c.text(kStoreFile, entry, product, "key", true, key) && !cat.products.empty() &&
            !cat.products.count(key))
            c.fault(kStoreFile, entry, "product \"" + key + "\" is not in json/product.json");
        std::string s;
        c.text(kStoreFile, entry, product, "price", true, s);
        for (const char* name : {"productId", "title", "description", "currency"})
            c.text(kStoreFile, entry, product, name, false, s);
        if (c.text(kStoreFile, entry, product, "type", false, s) && s != "consumable" &&
            s != "non-consumable")
            c.fault(kStoreFile, entry, "\"type\" \"" + s + "\" is neither consumable nor non-consumable");
        // Optional. The pointer is tested before it is followed, and a price of 0 is allowed.
        if (const rapidjson::Value* value = c.member(product, "priceValue");
            value && (!value->IsNumber() || value->GetDouble() < 0))
            c.fault(kStoreFile, entry, "\"priceValue\" is not a number of 0 or more");
    }
}

// An array of `count` whole numbers in range.
bool wholeNumbers(Checker& c, const char* file, const std::string& entry, const rapidjson::Value& object,
                  const char* name, size_t count, const content::Range& range, std::vector<double>& out) {
    // numbers() only appends, and callers pass the same vector for one array after another.
    out.clear();
    const size_t faults = c.report().faults.size();
    // After true every element has passed, so out.size() is the array's own length and can be
    // compared with count.
    if (!c.numbers(file, entry, object, name, true, range, true, out)) return false;
    if (out.size() != count) {
        if (c.report().faults.size() == faults)
            c.fault(file, entry,
                    std::string("\"") + name + "\" is not " + std::to_string(count) + " numbers");
        return false;
    }
    return true;
}

// The tutorial's steps (TutorialManager): every member is required; steps are numbered in order.
void checkTutorial(Checker& c) {
    rapidjson::Document doc;
    if (!c.load(kTutorialFile, doc, true)) return;
    // The number the next step should carry. It counts entries that are not objects too, so one
    // bad entry does not make all later steps look misnumbered.
    rapidjson::SizeType index = 0;
    for (const rapidjson::Value& step : doc.GetArray()) {
        ++c.report().entriesChecked;
        const std::string entry = "step " + std::to_string(index);
        if (!step.IsObject()) {
            c.fault(kTutorialFile, entry, "is not an object");
            // The continue skips the increment at the end of the loop, so it is done here.
            ++index;
            continue;
        }
        int number = 0;
        // The third entry, index 2, has to say 2. The range stops at 1000, so a step beyond that
        // is reported for its range instead.
        if (c.integer(kTutorialFile, entry, step, "step", true, content::Range{0.0, 1000.0}, number) &&
            number != static_cast<int>(index))
            c.fault(kTutorialFile, entry,
                    "\"step\" is " + std::to_string(number) + "; steps are numbered in order from 0");
        std::string s;
        if (c.text(kTutorialFile, entry, step, "startCond", true, s) && s != "Auto" && s != "mapY")
            c.fault(kTutorialFile, entry, "\"startCond\" \"" + s + "\" is neither Auto nor mapY");
        // Reuses number, whose step value is no longer needed.
        c.integer(kTutorialFile, entry, step, "startCondArg", true, kTutorialStartHeight, number);
        c.text(kTutorialFile, entry, step, "endCond", true, s);
        c.text(kTutorialFile, entry, step, "positionType", true, s);
        std::vector<double> values;
        for (const char* area : {"hitArea", "slopeEndHitArea"}) {
            if (!wholeNumbers(c, kTutorialFile, entry, step, area, 4, kTutorialCoordinate, values)) continue;
            // After wholeNumbers() succeeds there are exactly four values, so 2 and 3, the width
            // and height, exist. [10, 20, 0, 50] passes as coordinates and is refused here for its
            // width of 0.
            if (!kTutorialSize.contains(values[2]) || !kTutorialSize.contains(values[3]))
                c.fault(kTutorialFile, entry,
                        std::string("\"") + area + "\" has no area (width and height from " +
                            describeNumber(kTutorialSize.low) + ")");
        }
        wholeNumbers(c, kTutorialFile, entry, step, "displayPos", 2, kTutorialCoordinate, values);
        // The text is used as the asset path as it stands, with no folder put in front.
        if (c.text(kTutorialFile, entry, step, "displayCsb", true, s))
            c.file(kTutorialFile, entry, "\"displayCsb\"", s);
        ++index;
    }
    // The closing step the game adds after the file's.
    c.file(kTutorialFile, "closing step", "its scene file", TutorialManager::kLastStepCsb);
}

// The configuration (GameConfig): texts only, and only the settings the game reads.
void checkConfig(Checker& c) {
    rapidjson::Document doc;
    if (!c.load(kConfigFile, doc, false)) return;
    for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it) {
        ++c.report().entriesChecked;
        const std::string name(it->name.GetString(), it->name.GetStringLength());
        const std::string entry = "\"" + name + "\"";
        // A new setting has to be added to this condition as well, or a file that uses it is
        // reported. No setting is required: the loop looks only at members that are there.
        if (name != GameConfig::kDeveloperCode && name != GameConfig::kFacebookPage &&
            name != GameConfig::kTwitterPage && name != GameConfig::kServerURL) {
            c.fault(kConfigFile, entry, "is not a setting the game reads");
            continue;
        }
        if (!it->value.IsString()) {
            c.fault(kConfigFile, entry, "is not a text");
            continue;
        }
        const std::string value(it->value.GetString(), it->value.GetStringLength());
        // The developer code may be any text; the other three settings must be web addresses.
        const bool address = name != GameConfig::kDeveloperCode;
        // An empty server means no online services; the pages must be there to be opened.
        if (address && !(name == GameConfig::kServerURL && value.empty()) && !eng::isWebUrl(value))
            c.fault(kConfigFile, entry, "\"" + value + "\" is not an http or https address");
    }
}

// The services' settings: the store page the rating prompt opens, the desktop's videos.
void checkServices(Checker& c) {
    rapidjson::Document doc;
    if (!c.load(kServicesFile, doc, false)) return;
    // The whole file counts as one entry, however many settings it holds.
    ++c.report().entriesChecked;
    std::string url;
    // Required. An empty text is tested as an address too, without the exception that the
    // configuration makes for the server.
    if (c.text(kServicesFile, "file", doc, "storePageURL", true, url) && !eng::isWebUrl(url))
        c.fault(kServicesFile, "\"storePageURL\"", "\"" + url + "\" is not an http or https address");
    // Reports any top-level name other than the two known ones, so a misspelt desktopVideos does
    // not pass as merely absent.
    for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it) {
        const std::string name(it->name.GetString(), it->name.GetStringLength());
        if (name != "storePageURL" && name != "desktopVideos")
            c.fault(kServicesFile, "\"" + name + "\"", "is not a setting the game reads");
    }
    const rapidjson::Value* videos = c.member(doc, "desktopVideos");
    // The block is optional, and so is each setting inside it.
    if (!videos) return;
    if (!videos->IsObject()) {
        c.fault(kServicesFile, "\"desktopVideos\"", "is not an object");
        return;
    }
    const std::string entry = "\"desktopVideos\"";
    for (auto it = videos->MemberBegin(); it != videos->MemberEnd(); ++it) {
        const std::string name(it->name.GetString(), it->name.GetStringLength());
        if (name == "countdownSeconds" || name == "loadDelaySeconds") {
            // Fractions of a second are allowed, so 0.5 passes, as do both ends, 0 and 120, if
            // contains() includes its limits as the message's range reads.
            if (!it->value.IsNumber() || !kVideoSeconds.contains(it->value.GetDouble()))
                c.fault(kServicesFile, entry,
                        "\"" + name + "\" is not a number of seconds in " +
                            describeNumber(kVideoSeconds.low) + ".." + describeNumber(kVideoSeconds.high));
        } else if (name == "admobFill" || name == "adcolonyFill") {
            if (!it->value.IsBool()) c.fault(kServicesFile, entry, "\"" + name + "\" is not true or false");
        } else {
            c.fault(kServicesFile, entry, "\"" + name + "\" is not a setting the game reads");
        }
    }
}

// The numbers of level.json the map checker leaves to us: each cycle's speed-up.
void checkLevelNumbers(Checker& c) {
    constexpr const char* kLevelFile = "level.json";
    eng::FileUtils& files = eng::FileUtils::instance();
    if (!files.isFileExist(kLevelFile)) return;  // the map checker reports it
    rapidjson::Document doc;
    const std::string text = files.getStringFromFile(kLevelFile);
    doc.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    if (doc.HasParseError() || !doc.IsObject()) return;  // so does it this
    // Serves both places where cycles are listed. Lists and entries of the wrong type are passed
    // over without a fault, and where says in the fault line which list is meant.
    auto checkCycles = [&c](const rapidjson::Value& cycles, const std::string& where) {
        if (!cycles.IsArray()) return;
        for (rapidjson::SizeType i = 0; i < cycles.Size(); ++i) {
            if (!cycles[i].IsObject()) continue;
            int speed = 0;
            // Optional. The call is made for its type and range faults; the speed read is dropped.
            c.integer(kLevelFile, where + " cycle " + std::to_string(i), cycles[i], "increaseSpeed", false,
                      content::kIncreaseSpeed, speed);
        }
    };
    if (const rapidjson::Value* cycles = c.member(doc, "cycleList")) checkCycles(*cycles, "cycleList");
    // Each member of planetMap holds a planet's own cycle list, and its name goes into the fault
    // line, as in "planet_2 cycle 0".
    if (const rapidjson::Value* planets = c.member(doc, "planetMap"); planets && planets->IsObject()) {
        for (auto it = planets->MemberBegin(); it != planets->MemberEnd(); ++it)
            checkCycles(it->value, std::string(it->name.GetString(), it->name.GetStringLength()));
    }
}

}  // namespace

// Runs every check and returns the collected faults with the number of entries looked at. A
// catalogue that does not load ends its own check and leaves the others running.
ContentReport ContentChecker::checkAll() {
    ContentReport report;
    // c writes into report through a reference, so report is declared first and returned only
    // after the last check.
    Checker c(report);
    Catalogues cat;
    checkSuits(c, cat);
    checkMasteries(c, cat);
    // Dogs and planets refer to each other: both ID lists first, then the entries.
    rapidjson::Document dogs, planets;
    // Sets both names from one load: cat.dogsLoaded tells the other checks whether dog references
    // can be followed, haveDogs guards the use of the document here.
    const bool haveDogs = cat.dogsLoaded = c.load(kDogFile, dogs, true);
    const bool havePlanets = cat.planetsLoaded = c.load(kPlanetFile, planets, false);
    if (haveDogs) {
        for (const rapidjson::Value& dog : dogs.GetArray()) {
            // FindMember() may only be called on an object, so other entries get an empty
            // iterator, which the next condition does not touch because it asks IsObject() first.
            auto id = dog.IsObject() ? dog.FindMember("dogID") : rapidjson::Value::ConstMemberIterator();
            // Entries that are not objects or lack a dogID are passed over here; checkDogs()
            // reports them.
            if (dog.IsObject() && id != dog.MemberEnd() && id->value.IsInt()) {
                const int dogID = id->value.GetInt();
                // A repeated ID has to be caught here, because by the time checkDogs() runs the
                // set no longer shows how often an ID occurred.
                if (!cat.dogs.insert(dogID).second)
                    c.fault(kDogFile, "dog " + std::to_string(dogID), "the dogID is used twice");
            }
        }
    }
    if (havePlanets) {
        for (auto it = planets.MemberBegin(); it != planets.MemberEnd(); ++it) {
            int id = 0;
            // Only the names are read in this pass; the entries behind them wait for
            // checkPlanets().
            if (planetIDOf(std::string(it->name.GetString(), it->name.GetStringLength()), id))
                cat.planets.insert(id);
        }
    }
    // From here on both ID sets are complete, so a dog's unlock condition can name any planet and
    // a planet's team any dog, wherever they stand in their files.
    if (haveDogs) checkDogs(c, cat, dogs);
    if (havePlanets) checkPlanets(c, cat, planets);
    checkEnemies(c);
    checkProducts(c, cat);
    // Has to follow checkProducts(), which fills the product keys that this check looks up.
    checkStore(c, cat);
    checkLevelNumbers(c);
    checkTutorial(c);
    checkConfig(c);
    checkServices(c);
    return report;
}
