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

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string and
// no test failure.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Truncating matters when the new text is shorter: nothing of the old one is left behind. The
// stream closes on return, so a checker started afterwards reads the finished file.
void writeText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Replaces the first `from` in the file; the test fails when it is not there.
void replaceIn(const fs::path& path, const std::string& from, const std::string& to) {
    std::string text = readText(path);
    const size_t at = text.find(from);
    // A missing text ends only this helper, not the test that called it, which is why the loops
    // below ask HasFatalFailure before they run the checker.
    ASSERT_NE(at, std::string::npos) << from << " not in " << path;
    // Only the first match changes, so with a text that several entries share, the earliest entry
    // in the file is the one broken.
    text.replace(at, from.size(), to);
    writeText(path, text);
}

// The shipped assets, with json/ and modelRes/ copied (so a case may change them) and the rest
// linked.
class ContentCheckTest : public ::testing::Test {
public:
    // Besides the framework, the loops below call this once per case. Each call takes a new
    // directory and overwrites mRoot, so TearDown has to run first or the old directory would be
    // left on disk.
    void SetUp() override {
        char pattern[] = "/tmp/zw-content-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        mRoot = pattern;
        for (const auto& entry : fs::directory_iterator(ZW_SOURCE_ASSETS)) {
            const std::string name = entry.path().filename().string();
            if (name == "json" || name == "modelRes") {
                fs::copy(entry.path(), mRoot / name, fs::copy_options::recursive);
            } else {
                // A link leads to the shipped asset itself, so a case must not write below it. A
                // case that needs to change another directory has to add it to the copied names
                // above.
                fs::create_symlink(entry.path(), mRoot / name);
            }
        }
    }
    // Links are deleted, not the assets they lead to, and a failed removal is ignored so that it
    // does not fail the test.
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(mRoot, ignored);
    }

    // The checker's fault lines.
    std::vector<std::string> check(int& exitCode) {
        // The checker runs as a separate process on the copy, so a crash there shows up as a wrong
        // exit code or missing lines instead of ending the tests.
        const zwtest::ProcessResult run = zwtest::runZigwalk({"--check-content", "--assets", mRoot.string()});
        exitCode = run.exitCode;
        std::vector<std::string> faults;
        std::istringstream lines(run.output);
        // The prefix is 15 characters long and is cut off: "check-content: json/dog.json: dog 2:
        // ..." is kept as "json/dog.json: dog 2: ...". Lines containing " problems" are skipped,
        // so a fault worded with that would be lost here.
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("check-content: ", 0) == 0 && line.find(" problems") == std::string::npos)
                faults.push_back(line.substr(15));
        return faults;
    }

    fs::path json(const char* name) const { return mRoot / "json" / name; }

    // Public because the case functions reach it through a ContentCheckTest reference, which the
    // derived test classes could not do with a protected member.
    fs::path mRoot;
};

TEST_F(ContentCheckTest, TheShippedAssetsPass) {
    int exitCode = -1;
    const std::vector<std::string> faults = check(exitCode);
    EXPECT_EQ(exitCode, 0);
    // The message is evaluated only when the expectation fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(faults.empty()) << faults.front();
}

// Each case damages a fresh copy in one place and compares the whole fault text. A change to the
// checker's wording, or to a shipped value that a case searches for, therefore needs a change in
// this table too.
TEST_F(ContentCheckTest, EveryBrokenCatalogueIsReportedByOneLine) {
    struct Case {
        const char* what;
        // The fixture is passed in when the case runs, because the table is built once while mRoot
        // changes with every case.
        std::function<void(ContentCheckTest&)> breakIt;
        const char* line;  // the one fault expected
    };
    // The brackets balance, so the text is well-formed JSON 100,000 levels deep; the expected
    // fault is the same as for the plain "[]" case.
    const std::string nested = std::string(100000, '[') + std::string(100000, ']');
    // The first two cases break different halves of the suit number: 901 is reported as suit 9,
    // which does not exist, while 409 keeps suit 4 and is reported as level 9, outside 1..5.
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
             // Many enemies may share this value; the first match is the one changed, and the
             // expected line names its owner.
             replaceIn(t.json("enemy.json"), "\"behaviour\": \"normal\"", "\"behaviour\": \"walker\"");
         },
         "json/enemy.json: \"monster_01_ghost\": \"behaviour\" \"walker\" is none of normal, freeMove, "
         "dropStuff, "
         "autoHide"},
        {"an enemy's speed no run survives",
         [](ContentCheckTest& t) {
             // The fault shows the parsed number, -7000000000, and not the file's spelling -7e9.
             // The index [1] counts from 0, so it means the second number of the pair.
             replaceIn(t.json("enemy.json"), "\"speedY\": [-55, -70]", "\"speedY\": [-55, -7e9]");
         },
         "json/enemy.json: \"monster_01_ghost\": \"speedY\"[1] = -7000000000 is outside -20000..20000"},
        {"a mastery value of 1e38",
         [](ContentCheckTest& t) { replaceIn(t.json("mastery.json"), "[80, 100, 120", "[80, 1e38, 120"); },
         "json/mastery.json: mastery 1: \"value\"[1] = 1e+38 is outside 1..100000"},
        {"a mastery without its value list",
         [](ContentCheckTest& t) {
             // Renaming the key keeps the JSON valid, and the unknown "values" is expected to
             // bring no fault of its own.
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
             // The digits after "dog" are read as a number, so "dog077" is reported as dog 77.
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
             // The old list moves under "old" so that its closing bracket still has a partner. The
             // file stays valid JSON, and the type of "value" is the only fault.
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
        // The framework has already made one copy before the test body starts. Removing the
        // current copy and making a new one for every case keeps one case's damage from reaching
        // the next.
        TearDown();
        SetUp();
        c.breakIt(*this);
        // Stops the whole test when the copy or the replacement failed; going on would check
        // assets that were not damaged as the case describes.
        if (HasFatalFailure()) return;
        int exitCode = -1;
        const std::vector<std::string> faults = check(exitCode);
        EXPECT_EQ(exitCode, 1);
        // The message reads faults[1] only when the list is neither empty nor of size 1, so there
        // is a second element. A failure here ends the loop, while the exit code check above lets
        // it go on.
        ASSERT_EQ(faults.size(), 1u) << (faults.empty() ? std::string("no fault")
                                                        : faults[0] + "\n" + faults[1]);
        EXPECT_EQ(faults[0], c.line);
    }
}

// Every file the game reads from json/, damaged whole: the checker names the file in one line.
TEST_F(ContentCheckTest, EveryDamagedFileIsReportedByOneLineNamingIt) {
    const char* files[] = {"tutorial.json", "config.json", "services.json", "store.json",  "product.json",
                           "dog.json",      "suit.json",   "mastery.json",  "planet.json", "enemy.json"};
    // Bytes that are not JSON, the same in every run.
    std::string noise;
    // A fixed start value makes the noise repeatable, so a failure can be reproduced.
    unsigned state = 12345;
    for (int i = 0; i < 600; ++i) {
        // Unsigned arithmetic wraps, here modulo 2^32 with a 32-bit unsigned, so the overflow is
        // well defined. The first step gives 3554416254, and bits 16 to 23 of that are the byte
        // 220.
        state = state * 1103515245u + 12345u;
        noise += static_cast<char>((state >> 16) & 0xff);
    }
    // No JSON text can begin with this byte, so the noise is invalid whatever the generator
    // produced.
    noise[0] = '\x89';
    // Each damage gets the file's text and returns the new one; only the cut uses what it is
    // given.
    const struct {
        const char* name;
        std::function<std::string(const std::string&)> damage;
    } damages[] = {
        {"random bytes", [&](const std::string&) { return noise; }},
        {"cut in half", [](const std::string& text) { return text.substr(0, text.size() / 2); }},
        {"emptied", [](const std::string&) { return std::string(); }},
    };
    // Ten files with three damages each make 30 runs of the checker, each on its own copy.
    for (const char* file : files) {
        for (const auto& damage : damages) {
            SCOPED_TRACE(std::string(file) + ", " + damage.name);
            TearDown();
            SetUp();
            // The original is read in full before writeText opens the same file and truncates it.
            writeText(json(file), damage.damage(readText(json(file))));
            int exitCode = -1;
            const std::vector<std::string> faults = check(exitCode);
            EXPECT_EQ(exitCode, 1);
            // Another catalogue that refers to this one may not check its references, but says nothing
            // of its own.
            ASSERT_EQ(faults.size(), 1u) << (faults.empty() ? std::string("no fault") : faults[1]);
            // rfind from position 0 matches only at the start, so the line must begin with, for
            // example, "json/dog.json: file: ". The reason that follows is not compared.
            EXPECT_EQ(faults[0].rfind(std::string("json/") + file + ": file: ", 0), 0u) << faults[0];
        }
    }
}

// What the tutorial, the configuration, the services' settings and the store need of their members.
TEST_F(ContentCheckTest, TheTutorialConfigurationServicesAndStoreMembersAreChecked) {
    struct Case {
        const char* what;
        std::function<void(ContentCheckTest&)> breakIt;
        const char* line;
    };
    // As in the catalogue table, a replacement must leave the file valid JSON, or the checker
    // would report the file as a whole instead of the member.
    const std::vector<Case> cases = {
        {"a step with an unknown start",
         [](ContentCheckTest& t) {
             // Only the case of one letter changes, which pins down that the value is compared
             // exactly.
             replaceIn(t.json("tutorial.json"), "\"startCond\": \"Auto\"", "\"startCond\": \"auto\"");
         },
         "json/tutorial.json: step 0: \"startCond\" \"auto\" is neither Auto nor mapY"},
        {"a step whose scene file is missing",
         [](ContentCheckTest& t) {
             replaceIn(t.json("tutorial.json"), "tutorial_slope.csb", "tutorial_slope9.csb");
         },
         "json/tutorial.json: step 2: \"displayCsb\" \"tutorial_slope9.csb\" is not among the assets"},
        {"a step numbered out of order",
         [](ContentCheckTest& t) { replaceIn(t.json("tutorial.json"), "\"step\": 3", "\"step\": 7"); },
         "json/tutorial.json: step 3: \"step\" is 7; steps are numbered in order from 0"},
        {"a step whose area has three numbers",
         [](ContentCheckTest& t) {
             replaceIn(t.json("tutorial.json"), "[85, 250, 60, 60]", "[85, 250, 60]");
         },
         "json/tutorial.json: step 2: \"hitArea\" is not 4 numbers"},
        {"a step whose area is empty",
         [](ContentCheckTest& t) {
             // Four numbers are still there, so the count is right and the zero width alone is the
             // fault.
             replaceIn(t.json("tutorial.json"), "[175, 330, 60, 60]", "[175, 330, 0, 60]");
         },
         "json/tutorial.json: step 2: \"slopeEndHitArea\" has no area (width and height from 1)"},
        {"a step without its position",
         [](ContentCheckTest& t) {
             replaceIn(t.json("tutorial.json"), "\"displayPos\": [160, 310]", "\"pos\": [160, 310]");
         },
         "json/tutorial.json: step 2: \"displayPos\" is missing"},
        {"a page that is not a web address",
         [](ContentCheckTest& t) {
             replaceIn(t.json("config.json"), "https://twitter.com/zigwalkgame", "javascript:alert(1)");
         },
         "json/config.json: \"twitterPage\": \"javascript:alert(1)\" is not an http or https address"},
        {"a setting that is a number",
         [](ContentCheckTest& t) { replaceIn(t.json("config.json"), "\"plumtree\"", "42"); },
         "json/config.json: \"developerCode\": is not a text"},
        {"a setting the game does not read",
         [](ContentCheckTest& t) {
             // The misspelled key is the one fault expected; that "facebookPage" is now absent
             // must not be reported as well.
             replaceIn(t.json("config.json"), "\"facebookPage\"", "\"facebookpage\"");
         },
         "json/config.json: \"facebookpage\": is not a setting the game reads"},
        {"a store page that is not a web address",
         [](ContentCheckTest& t) {
             // Only the front of the address is replaced, so the expected line still carries the
             // shipped path and query and has to follow them when they change.
             replaceIn(t.json("services.json"), "https://play.google.com", "file:///play.google.com");
         },
         "json/services.json: \"storePageURL\": "
         "\"file:///play.google.com/store/apps/details?id=com.kelvane.Zigwalk\" "
         "is not an http or https address"},
        {"a video countdown of an hour",
         [](ContentCheckTest& t) {
             // The whole file is replaced by a small one with an acceptable page address, so the
             // 3600 seconds, above the limit of 120, are the only thing to report.
             writeText(
                 t.json("services.json"),
                 R"({"storePageURL": "https://example.org/z", "desktopVideos": {"countdownSeconds": 3600}})");
         },
         "json/services.json: \"desktopVideos\": \"countdownSeconds\" is not a number of seconds in 0..120"},
        {"a store entry without its price",
         [](ContentCheckTest& t) {
             // The first entry with this price is changed, and entries are counted from 0.
             replaceIn(t.json("store.json"), "\"price\": \"$0.99\"", "\"cost\": \"$0.99\"");
         },
         "json/store.json: entry 0: \"price\" is missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Gives this case an undamaged copy, as in the catalogue test.
        TearDown();
        SetUp();
        c.breakIt(*this);
        // Without this, a replacement whose text was not found would go on to a run on intact
        // files and add a misleading second failure.
        if (HasFatalFailure()) return;
        int exitCode = -1;
        const std::vector<std::string> faults = check(exitCode);
        EXPECT_EQ(exitCode, 1);
        ASSERT_EQ(faults.size(), 1u) << (faults.empty() ? std::string("no fault")
                                                        : faults[0] + "\n" + faults[1]);
        // The lines are compared whole, so the file, the entry and the rule must all be right.
        EXPECT_EQ(faults[0], c.line);
    }
}

}  // namespace
