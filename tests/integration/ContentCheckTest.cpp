// zigwalk --check-content on a copy of the shipped assets with one catalogue broken per case: the
// checker fails and names the fault in exactly one line ("<file>: <entry>: <rule>").
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/RunProcess.h"

namespace fs = std::filesystem;

namespace {

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Replaces the first `from` in the file; the test fails when it is not there.
void replaceIn(const fs::path& path, const std::string& from, const std::string& to) {
    std::string text = readText(path);
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from << " not in " << path;
    text.replace(at, from.size(), to);
    writeText(path, text);
}

// The shipped assets, with json/ and modelRes/ copied (so a case may change them) and the rest
// linked.
class ContentCheckTest : public ::testing::Test {
public:
    void SetUp() override {
        char pattern[] = "/tmp/zw-content-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        mRoot = pattern;
        for (const auto& entry : fs::directory_iterator(ZW_SOURCE_ASSETS)) {
            const std::string name = entry.path().filename().string();
            if (name == "json" || name == "modelRes") {
                fs::copy(entry.path(), mRoot / name, fs::copy_options::recursive);
            } else {
                fs::create_symlink(entry.path(), mRoot / name);
            }
        }
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(mRoot, ignored);
    }

    // The checker's fault lines.
    std::vector<std::string> check(int& exitCode) {
        const zwtest::ProcessResult run = zwtest::runZigwalk({"--check-content", "--assets", mRoot.string()});
        exitCode = run.exitCode;
        std::vector<std::string> faults;
        std::istringstream lines(run.output);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("check-content: ", 0) == 0 && line.find(" problems") == std::string::npos)
                faults.push_back(line.substr(15));
        return faults;
    }

    fs::path json(const char* name) const { return mRoot / "json" / name; }

    fs::path mRoot;
};

TEST_F(ContentCheckTest, TheShippedAssetsPass) {
    int exitCode = -1;
    const std::vector<std::string> faults = check(exitCode);
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(faults.empty()) << faults.front();
}

TEST_F(ContentCheckTest, EveryBrokenCatalogueIsReportedByOneLine) {
    struct Case {
        const char* what;
        std::function<void(ContentCheckTest&)> breakIt;
        const char* line;  // the one fault expected
    };
    const std::string nested = std::string(100000, '[') + std::string(100000, ']');
    const std::vector<Case> cases = {
        {"a dog wears a suit that does not exist",
         [](ContentCheckTest& t) { replaceIn(t.json("dog.json"), "\"suit\": 401", "\"suit\": 901"); },
         "json/dog.json: dog 2: suit 9 (from \"suit\": 901) is not in json/suit.json"},
        {"a suit level above the suit's highest",
         [](ContentCheckTest& t) { replaceIn(t.json("dog.json"), "\"suit\": 401", "\"suit\": 409"); },
         "json/dog.json: dog 2: suit level 9 (from \"suit\": 409) is outside 1..5"},
        {"a planet's team names a dog that does not exist",
         [](ContentCheckTest& t) {
             replaceIn(t.json("planet.json"), "[6, 7, 8, 9, 10]", "[6, 7, 8, 9, 77]");
         },
         "json/planet.json: planet 2: team dog 77 is not in json/dog.json (the planet can never open)"},
        {"a planet's background is missing",
         [](ContentCheckTest& t) {
             replaceIn(t.json("planet.json"), "BGPlanet02_2.png", "BGPlanet02_9.png");
         },
         "json/planet.json: planet 2: \"background2\" \"lowres/BGPlanet02_9.png\" is not among the assets"},
        {"the planet catalogue is an empty array",
         [](ContentCheckTest& t) { writeText(t.json("planet.json"), "[]"); },
         "json/planet.json: file: the top level is not an object"},
        {"the planet catalogue is 100,000 nested arrays",
         [nested](ContentCheckTest& t) { writeText(t.json("planet.json"), nested); },
         "json/planet.json: file: the top level is not an object"},
        {"an enemy's model file is missing",
         [](ContentCheckTest& t) { fs::remove(t.mRoot / "modelRes" / "monster04.csb"); },
         "json/enemy.json: \"monster_04_bat\": the model file \"monster04.csb\" is not among the assets"},
        {"an enemy's behaviour is unknown",
         [](ContentCheckTest& t) {
             replaceIn(t.json("enemy.json"), "\"behaviour\": \"normal\"", "\"behaviour\": \"walker\"");
         },
         "json/enemy.json: \"monster_01_ghost\": \"behaviour\" \"walker\" is none of normal, freeMove, "
         "dropStuff, "
         "autoHide"},
        {"an enemy's speed no run survives",
         [](ContentCheckTest& t) {
             replaceIn(t.json("enemy.json"), "\"speedY\": [-55, -70]", "\"speedY\": [-55, -7e9]");
         },
         "json/enemy.json: \"monster_01_ghost\": \"speedY\"[1] = -7000000000 is outside -20000..20000"},
        {"a mastery value of 1e38",
         [](ContentCheckTest& t) { replaceIn(t.json("mastery.json"), "[80, 100, 120", "[80, 1e38, 120"); },
         "json/mastery.json: mastery 1: \"value\"[1] = 1e+38 is outside 1..100000"},
        {"a mastery without its value list",
         [](ContentCheckTest& t) {
             replaceIn(t.json("mastery.json"), "\"value\": [4, 5, 6, 7, 8.5, 10]", "\"values\": []");
         },
         "json/mastery.json: mastery 2: \"value\" is missing"},
        {"a dog names a mastery that does not exist",
         [](ContentCheckTest& t) {
             replaceIn(t.json("dog.json"), "\"mastery\": {\"1\": 1,", "\"mastery\": {\"7\": 1,");
         },
         "json/dog.json: dog 1: mastery \"7\" is not in json/mastery.json"},
        {"a dog's unlock condition names a dog that does not exist",
         [](ContentCheckTest& t) {
             replaceIn(t.json("dog.json"), "\"playCount\": 3", "\"playCount_dog077\": 3");
         },
         "json/dog.json: dog 2: unlock condition \"playCount_dog077\" names dog 77, which is not in "
         "json/dog.json"},
        {"a dog's animation file is missing",
         [](ContentCheckTest& t) { fs::remove(t.mRoot / "modelRes" / "character2.csb"); },
         "json/dog.json: dog 2: the animation \"character2.csb\" is not among the assets"},
        {"a dog without a name",
         [](ContentCheckTest& t) {
             replaceIn(t.json("dog.json"), "\"name\": \"Pepper\"", "\"nickname\": \"Pepper\"");
         },
         "json/dog.json: dog 2: \"name\" is missing"},
        {"a suit's value is not a list",
         [](ContentCheckTest& t) {
             replaceIn(t.json("suit.json"), "\"value\": [", "\"value\": 3, \"old\": [");
         },
         "json/suit.json: suit 1: \"value\" is not an array"},
        {"a suit's icon is missing",
         [](ContentCheckTest& t) {
             replaceIn(t.json("suit.json"), "suit_skill_05.png", "suit_skill_99.png");
         },
         "json/suit.json: suit 1: \"icon\" \"guiImage/suit_skill_99.png\" is not among the assets"},
        {"a product that pays nothing",
         [](ContentCheckTest& t) { replaceIn(t.json("product.json"), "addStar:300", "addStar:-300"); },
         "json/product.json: product \"starpack1\": \"action\" \"addStar:-300\" is not addStar:N with N "
         "above 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        c.breakIt(*this);
        if (HasFatalFailure()) return;
        int exitCode = -1;
        const std::vector<std::string> faults = check(exitCode);
        EXPECT_EQ(exitCode, 1);
        ASSERT_EQ(faults.size(), 1u) << (faults.empty() ? std::string("no fault")
                                                        : faults[0] + "\n" + faults[1]);
        EXPECT_EQ(faults[0], c.line);
    }
}

}  // namespace
