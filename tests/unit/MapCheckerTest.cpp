// The map checker: each kind of broken map line is reported (and a sound map is not), the shipped
// configuration and maps pass, a broken configuration is reported, and the preview is a real PNG.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Texture.h"
#include "mapgen/MapChecker.h"
#include "tests/support/ProgressionTestEnv.h"

namespace {

const std::map<int, std::string> kMonsters = {
    {1, "normal"}, {4, "freeMove"}, {6, "dropStuff"}, {7, "freeMove"}};

std::string joined(const std::vector<std::string>& errors) {
    std::string text;
    for (const auto& e : errors) text += e + "\n";
    return text;
}

// A sound map; each case below breaks it by appending one section.
const std::string kGoodMap =
    "[Main]\nname=test\n\n"
    "[Line]\nid=1 type=1 xLine=0 y=100 prob=100\nid=2 type=2 xLine=1 y=300 prob=50\n"
    "id=3 type=2 xLine=1 y=350 prob=50\nid=4 type=1 xLine=2 y=320 prob=100\n\n"
    "[Enemy]\ntype=1 x=45 y=100 speed=0 res=0\ntype=1 x=180 y=500 speed=0 res=0\n"
    "type=4 x=60 y=250 speed=0 res=0\n\n"
    "[Item]\ntype=200 x=0 y=20\ntype=201 x=270 y=600\ntype=202 x=135 y=0\n";

TEST(MapCheckerTest, SoundMapHasNoErrors) {
    std::vector<std::string> errors;
    MapChecker::checkMapText("good", kGoodMap, kMonsters, errors);
    EXPECT_TRUE(errors.empty()) << joined(errors);
}

TEST(MapCheckerTest, EachFaultIsReported) {
    struct Case {
        const char* extra;
        const char* fragment;
    };
    const Case cases[] = {
        {"\n[Line]\nid=9 type=1 xLine=3 y=200 prob=100\n", "xLine 3"},
        {"\n[Line]\nid=9 type=1 xLine=-1 y=200 prob=100\n", "xLine -1"},
        {"\n[Line]\nid=9 type=1 xLine=0 y=601 prob=100\n", "outside 0..600"},
        {"\n[Line]\nid=9 type=1 xLine=0 y=-5 prob=100\n", "outside 0..600"},
        {"\n[Line]\nid=9 type=7 xLine=0 y=200 prob=100\n", "never built"},
        {"\n[Line]\nid=9 type=1 xLine=0 y=200\n", "only 4 of 5 fields"},
        {"\n[Line]\nid=9 type=1 xline=0 y=200 prob=1\n", "only 2 of 5 fields"},
        // Line 1 ends on vertical line 1 at 100 where this one starts: an ambiguous crossing.
        {"\n[Line]\nid=9 type=1 xLine=1 y=100 prob=100\n", "same point"},
        {"\n[Enemy]\ntype=99 x=0 y=100 speed=0 res=0\n", "monster 99 is not in"},
        {"\n[Enemy]\ntype=1 x=0 y=100\n", "only 3 of 5 fields"},
        {"\n[Enemy]\ntype=4 x=400 y=100 speed=0 res=0\n", "outside the screen"},
        {"\n[Enemy]\ntype=1 x=50 y=200 speed=0 res=0\n", "neither a vertical line nor a line"},
        // Standing on one of the type 2 alternatives, which is not always built.
        {"\n[Enemy]\ntype=1 x=120 y=300 speed=0 res=0\n", "optional line"},
        {"\n[Item]\ntype=203 x=0 y=100\n", "item type 203"},
        {"\n[Item]\ntype=200 x=271 y=100\n", "outside the ladder"},
        {"\n[Item]\ntype=200 x=0 y=700\n", "outside the ladder"},
        {"\n[Item]\ntype=200 x=0\n", "only 2 of 3 fields"},
        {"\nstray text\n", "outside a section"},
        {"\n[Item]\ntype=200 x=0 y=5\n[Line]\nid=9 type=1 xLine=0 y=200 prob=100\n",
         "header inside a section"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> errors;
        MapChecker::checkMapText("bad", kGoodMap + c.extra, kMonsters, errors);
        ASSERT_FALSE(errors.empty()) << c.extra;
        EXPECT_NE(joined(errors).find(c.fragment), std::string::npos) << c.extra << "\n" << joined(errors);
    }
}

TEST(MapCheckerTest, AlternativesOfOneTypeMayShareAPoint) {
    // Only one of two type 3 lines is ever built, so they may meet; a type 1 line there may not.
    const std::string text = "[Line]\nid=1 type=3 xLine=0 y=200 prob=1\nid=2 type=3 xLine=1 y=200 prob=1\n";
    std::vector<std::string> errors;
    MapChecker::checkMapText("alt", text, kMonsters, errors);
    EXPECT_TRUE(errors.empty()) << joined(errors);
    MapChecker::checkMapText("alt", text + "id=3 type=1 xLine=2 y=200 prob=1\n", kMonsters, errors);
    EXPECT_EQ(errors.size(), 1u) << joined(errors);
}

class ShippedContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::FileUtils::instance().setAssetsRoot(ZW_SOURCE_ASSETS);
        setupSearchPath();
    }
    zwtest::DataDir mDir;  // previews are written into a private directory
};

TEST_F(ShippedContentTest, ShippedMapsPass) {
    eng::FileUtils::instance().setAssetsRoot(ZW_SOURCE_ASSETS);
    MapCheckReport report = MapChecker::checkAll();
    EXPECT_TRUE(report.ok()) << joined(report.errors);
    // Five sections of maps, map 0, the tutorial and the five extra maps.
    EXPECT_GE(report.mapsChecked, 45);
}

TEST_F(ShippedContentTest, PreviewIsAPngOfTheStretch) {
    std::string error;
    const std::string out = mDir.path() + "preview.png";
    ASSERT_TRUE(MapChecker::renderPreview(11, out, error)) << error;
    std::ifstream in(out, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int w = 0, h = 0;
    ASSERT_TRUE(eng::readPngSize(bytes.data(), bytes.size(), w, h));
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 640);
    // Stored blocks: the whole picture plus one filter byte per row, and the chunk overhead.
    EXPECT_GT(bytes.size(), size_t(320 * 4 + 1) * 640);
    EXPECT_FALSE(MapChecker::renderPreview(424242, out, error));
    EXPECT_NE(error.find("map424242.dat"), std::string::npos);
}

// A configuration with the usual slips: a cycle naming an undefined section, a planet without cycles,
// a section whose maps are missing, a catalogue without monster 7.
TEST(MapCheckerConfigTest, BrokenConfigurationIsReported) {
    zwtest::DataDir dir;
    const std::string root = dir.path() + "assets/";
    auto write = [&](const std::string& name, const std::string& text) {
        eng::FileUtils::createDirectories(root + name.substr(0, name.rfind('/')));
        std::ofstream(root + name) << text;
    };
    write("json/enemy.json", R"({"a": {"id": 1, "res": 1, "behaviour": "normal", "active": "always"},
                                 "b": {"id": 6, "res": 6, "behaviour": "dropStuff", "active": "always"}})");
    write("json/planet.json", R"({"planet_01": {"name": "A"}, "planet_02": {"name": "B"}})");
    write("level/level.json", R"({"version": "t", "sectionList": [{"id": 1, "start": 1, "end": 2}, {"id": 2}],
        "cycleList": [{"name": "c", "sectionList": [1]}],
        "planetMap": {"planet_001": [{"name": "p1", "increaseSpeed": 5, "sectionList": [1, 3]}]}})");
    for (int id : {1, 0, 10001, 20000, 20001, 20002, 20003, 20004})
        write("level/map" + std::to_string(id) + ".dat", "");
    eng::FileUtils::instance().setAssetsRoot(root);
    eng::FileUtils::instance().purgeCachedEntries();
    setupSearchPath();
    const std::string text = joined(MapChecker::checkAll().errors);
    for (const char* fragment : {"monster 7", "dropSetting", "section lacks", "names section 3",
                                 "no entry for planet 2", "map2.dat: missing"})
        EXPECT_NE(text.find(fragment), std::string::npos) << fragment << "\n" << text;
    EXPECT_EQ(text.find("map1.dat"), std::string::npos) << text;
}

}  // namespace
