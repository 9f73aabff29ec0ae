// Analytics: code-to-text tables and their fallbacks, the label rule per category, the special
// reports, and the local JSON-lines sink.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include <rapidjson/document.h>

#include "progression/DogManager.h"
#include "services/Analytics.h"
#include "services/AnalyticsFileService.h"
#include "tests/support/FullDisk.h"
#include "tests/support/ProgressionTestEnv.h"

namespace {

// One shape holds all three kinds of call, so a single vector keeps their order. Fields that a
// kind does not use stay empty or 0.
struct Report {
    std::string kind, category, action, label;
    int value;
    // All five fields take part, so one EXPECT_EQ on a Report checks the whole call and not only
    // the label.
    bool operator==(const Report& o) const {
        return kind == o.kind && category == o.category && action == o.action && label == o.label &&
               value == o.value;
    }
};
// gtest finds this operator through the argument's namespace and prints failures as, say,
// event/in_game/x/raw/1 instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Report& r) {
    return out << r.kind << "/" << r.category << "/" << r.action << "/" << r.label << "/" << r.value;
}

// Analytics takes ownership of the service, so the recorder keeps nothing itself: it writes
// through pointers into containers of the fixture, which must outlive it.
class RecordingService : public AnalyticsService {
public:
    explicit RecordingService(std::vector<Report>* reports, std::map<int, std::string>* dimensions)
        : mReports(reports), mDimensions(dimensions) {}
    void start() override { mReports->push_back({"start", "", "", "", 0}); }
    // Dimensions go to their own map and not into mReports, so setting one does not change what
    // last() returns. A later value for the same index replaces the earlier one.
    void setCustomDimension(int index, const std::string& value) override { (*mDimensions)[index] = value; }
    // The screen name is stored in the action field, which is where the expected reports below
    // look for it.
    void sendScreen(const std::string& screen) override {
        mReports->push_back({"screen", "", screen, "", 0});
    }
    void sendEvent(const std::string& c, const std::string& a, const std::string& l, int v) override {
        mReports->push_back({"event", c, a, l, v});
    }

private:
    std::vector<Report>* mReports;
    std::map<int, std::string>* mDimensions;
};

class AnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Analytics::instance()->setService(std::make_unique<RecordingService>(&mReports, &mDimensions));
    }
    // gtest calls this before the fixture's members are destroyed, so the singletons are dropped
    // while mReports and mDimensions, which the recorder points to, still exist.
    void TearDown() override {
        GameManager::destroyInstance();
        Analytics::destroyInstance();
    }
    // With nothing recorded this yields a value-initialised Report, value 0 included, so a call
    // that never arrived shows up as a failed comparison and not as back() on an empty vector.
    Report last() const { return mReports.empty() ? Report{} : mReports.back(); }
    // Declared first, so it is constructed before SetUp touches Analytics and destroyed after the
    // other members.
    zwtest::DataDir mDir;
    std::vector<Report> mReports;
    std::map<int, std::string> mDimensions;
};

TEST_F(AnalyticsTest, TextsAndFallbacks) {
    using A = Analytics;
    EXPECT_EQ(A::getScreenName(A::Screen::AppLaunch), "app_launch");
    EXPECT_EQ(A::getScreenName(A::Screen::ReviveVideo), "revive_video");
    EXPECT_EQ(A::getScreenName(A::Screen::Gm), "gm");
    // A code without a name becomes the prefix plus its decimal number, and the sign of a negative
    // code is kept.
    EXPECT_EQ(A::getScreenName(static_cast<A::Screen>(14)), "screen_14");
    EXPECT_EQ(A::getScreenName(static_cast<A::Screen>(-3)), "screen_-3");
    EXPECT_EQ(A::getCategoryName(A::Category::UpgradeSuit), "upgrade_suit");
    // The fallback also covers a code in the middle of the range: 7 lies between named categories
    // and is still written as a number.
    EXPECT_EQ(A::getCategoryName(A::Category::Unnamed7), "category_7");
    EXPECT_EQ(A::getCategoryName(A::Category::UpgradeMastery), "upgrade_mastery");
    EXPECT_EQ(A::getCategoryName(A::Category::Testing), "testing");
    EXPECT_EQ(A::getCategoryName(static_cast<A::Category>(12)), "category_12");
    EXPECT_EQ(A::getActionName(A::Action::OnEnter), "on_enter");
    EXPECT_EQ(A::getActionName(A::Action::Tap2ndLine), "tap_2nd_line");
    EXPECT_EQ(A::getActionName(A::Action::FromAppstore), "from_appstore");
    EXPECT_EQ(A::getActionName(A::Action::TutorialEnd), "tutorial_end");
    EXPECT_EQ(A::getActionName(static_cast<A::Action>(26)), "action_26");

    // An unknown code is still reported, under its fallback text, and is not dropped.
    Analytics::instance()->logScreen(static_cast<A::Screen>(20));
    EXPECT_EQ(last(), (Report{"screen", "", "screen_20", "", 0}));
    Analytics::instance()->logScreen(A::Screen::CoinShop);
    EXPECT_EQ(last(), (Report{"screen", "", "coin_shop", "", 0}));
}

TEST_F(AnalyticsTest, LabelRulePerCategory) {
    zwtest::StartedGame started;  // dog 1 ("Rex") is selected
    // Installed again once the game is started, so the loop below reports to this recorder
    // whatever the start did with the service. It appends to the same vector, which is harmless
    // because last() looks only at the newest entry.
    Analytics::instance()->setService(std::make_unique<RecordingService>(&mReports, &mDimensions));
    // These categories replace the caller's label with the selected dog's name; the others pass it
    // through. Category 3 sends "Rex" with value 30, category 4 sends "abc" with value 40.
    const std::set<int> dogLabelled = {0, 1, 2, 3, 5};
    // The range takes in the unnamed 7 and also 12, which has no name either, so the label rule is
    // checked for fallback categories too.
    for (int category = 0; category <= 12; ++category) {
        Analytics::instance()->logEvent(static_cast<Analytics::Category>(category),
                                        Analytics::Action::OnEnter, "abc", category * 10);
        const std::string expected = dogLabelled.count(category) ? "Rex" : "abc";
        EXPECT_EQ(last().label, expected) << "category " << category;
        EXPECT_EQ(last().value, category * 10);
        EXPECT_EQ(last().category, Analytics::getCategoryName(static_cast<Analytics::Category>(category)));
    }
    // The raw report applies no rule.
    Analytics::instance()->logGAEvent("in_game", "x", "raw", 1);
    // Through logEvent the InGame category, which has this same text, would have had its label
    // replaced by "Rex".
    EXPECT_EQ(last(), (Report{"event", "in_game", "x", "raw", 1}));
}

// No game is started here, so no dog is selected. The label "abc" is still discarded: the caller's
// text is not used as a substitute for the missing name.
TEST_F(AnalyticsTest, WithoutADogTheLabelIsUnknown) {
    Analytics::instance()->logEvent(Analytics::Category::InGame, Analytics::Action::Tap1stLine, "abc", 5);
    EXPECT_EQ(last(), (Report{"event", "in_game", "tap_1st_line", "Unknown", 5}));
}

TEST_F(AnalyticsTest, SpecialReports) {
    Analytics* analytics = Analytics::instance();
    // The amount is cut to a whole number, not rounded: 7.9 is sent as 7. The product goes into
    // the action and the currency into the label.
    analytics->logPayment("star_pack_1", 7.9);
    EXPECT_EQ(last(), (Report{"event", "payment", "star_pack_1", "hkd", 7}));
    // 1e12 does not fit in an int, and converting such a double directly is undefined behaviour in
    // C++, so the value must stop at the largest int.
    analytics->logPayment("huge", 1e12);
    EXPECT_EQ(last().value, 2147483647);
    analytics->logGameContinue("video", 3);
    EXPECT_EQ(last(), (Report{"event", "game_continue", "video", "Unknown", 3}));
    zwtest::LogCapture log;
    // The map number is padded to five digits, 12 giving map_00012, and the second argument
    // becomes the value. The capture has to exist before this call to catch its debug line.
    analytics->logDieMap(12, 3400);
    EXPECT_EQ(last(), (Report{"event", "game_map", "map_00012", "Unknown", 3400}));
    EXPECT_TRUE(log.contains("debug: logDieMap: mapID=12"));
}

TEST_F(AnalyticsTest, SetupStartsTheServiceAndSetsDimensions) {
    Analytics::instance()->setup();
    ASSERT_FALSE(mReports.empty());
    EXPECT_EQ(mReports.front().kind, "start");
    // The whole map is compared, so a further dimension set by setup() would fail here as well.
    EXPECT_EQ(mDimensions, (std::map<int, std::string>{{1, ""}, {2, "false"}}));
}

// A last line without a newline is returned too, so a torn report at the end of a file is seen by
// the callers. A file that cannot be opened gives an empty list.
std::vector<std::string> readLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A plain TEST without the fixture, because SetUp would replace the default service. It therefore
// has to destroy both singletons itself at the end.
TEST(AnalyticsFileTest, EveryReportIsOneFlushedJSONLine) {
    zwtest::DataDir dir;
    Analytics* analytics = Analytics::instance();  // the default service is the local file
    analytics->setup();
    analytics->logScreen(Analytics::Screen::MainScreen);
    // The label holds a quote and a line break. Unless the break is escaped, it would split the
    // report and the line count below would be 3.
    analytics->logEvent(Analytics::Category::CollectStar, Analytics::Action::PlayGame, "a \"quoted\"\nlabel",
                        42);
    // Read while the file is still open: each line has been flushed.
    const std::vector<std::string> lines = readLines(dir.path() + AnalyticsFileService::kFileName);
    // Starting the service and setting the dimensions write no lines of their own: only the screen
    // and the event are in the file.
    ASSERT_EQ(lines.size(), 2u);
    rapidjson::Document screen;
    screen.Parse(lines[0].c_str());
    ASSERT_FALSE(screen.HasParseError()) << lines[0];
    EXPECT_STREQ(screen["kind"].GetString(), "screen");
    EXPECT_STREQ(screen["screen"].GetString(), "main_screen");
    // Dimensions set earlier travel inside each report, keyed by their index as text.
    EXPECT_STREQ(screen["dimensions"]["2"].GetString(), "false");
    EXPECT_EQ(std::string(screen["time"].GetString()).size(), 24u);  // 2026-12-23T10:30:00.123Z
    rapidjson::Document event;
    event.Parse(lines[1].c_str());
    ASSERT_FALSE(event.HasParseError()) << lines[1];
    EXPECT_STREQ(event["kind"].GetString(), "event");
    EXPECT_STREQ(event["category"].GetString(), "collect_star");
    EXPECT_STREQ(event["action"].GetString(), "play_game");
    EXPECT_STREQ(event["label"].GetString(), "a \"quoted\"\nlabel");
    EXPECT_EQ(event["value"].GetInt(), 42);

    // A second logger (the next launch) appends.
    Analytics::destroyInstance();
    // Logged without calling setup() first, on a new instance that opens the same file: two
    // earlier lines plus this one make 3.
    Analytics::instance()->logScreen(Analytics::Screen::Game);
    EXPECT_EQ(readLines(dir.path() + AnalyticsFileService::kFileName).size(), 3u);
    Analytics::destroyInstance();
    GameManager::destroyInstance();
}

// Every line of the file parses as a JSON object; their labels in order.
std::vector<std::string> labelsOfWholeLines(const std::string& path, bool& allJson) {
    std::vector<std::string> labels;
    allJson = true;
    for (const std::string& line : readLines(path)) {
        rapidjson::Document report;
        report.Parse(line.c_str());
        if (report.HasParseError() || !report.IsObject()) {
            allJson = false;
            // A broken line is kept in the result as well, so the comparison in the caller fails
            // and shows its text.
            labels.push_back("not JSON: " + line);
            continue;
        }
        // Reports without a label, such as screens, count as an empty string, so the list has one
        // entry per line.
        labels.push_back(report.HasMember("label") ? report["label"].GetString() : "");
    }
    return labels;
}

// Writes that stop at a file size limit (no privileges needed): the report that did not fit is
// taken back whole, the episode logs once, and the first report after it lands on a line of its own.
TEST(AnalyticsFileTest, ReportsThatCannotBeWrittenLeaveOnlyWholeLinesAndOneLogLine) {
    const std::string dir = zwtest::makeTempDir("zw-analytics");
    const std::string path = dir + AnalyticsFileService::kFileName;
    // The limit applies to a whole process, so it is set in a child and the other tests are
    // unaffected. Assertions made there would not reach this process, hence a distinct return code
    // for each step that can fail.
    const int code = zwtest::inChild([&] {
        zwtest::LogCapture log;
        AnalyticsFileService service(path);
        service.sendEvent("cat", "act", "before 1", 1);
        service.sendEvent("cat", "act", "before 2", 2);
        std::ifstream in(path, std::ios::ate);
        // Opened at the end, so the position is the file size. This relies on both reports being
        // flushed already; a failed open gives -1 and ends the child with code 10.
        const long size = static_cast<long>(in.tellg());
        // Room for part of one more report only.
        if (size <= 0 || !zwtest::limitFileSize(size + 40)) return 10;
        // The 40 bytes left cannot hold a report: its time alone is 24 characters, with kind,
        // category, action and label on top. All twelve fail, yet only one log line may result.
        for (int i = 0; i < 12; ++i) service.sendEvent("cat", "act", "while full", i);
        if (log.count("reports are not saved") != 1) return 11;
        if (!zwtest::liftFileLimit()) return 12;
        // The same service object has to recover by itself. Had a partial report been left behind,
        // this one would be glued to it and neither would parse.
        service.sendEvent("cat", "act", "after", 3);
        if (!log.contains("saved to " + path + " again")) return 13;
        return 0;
    });
    ASSERT_EQ(code, 0) << "the child stopped at step " << code;
    bool allJson = false;
    EXPECT_EQ(labelsOfWholeLines(path, allJson), (std::vector<std::string>{"before 1", "before 2", "after"}));
    EXPECT_TRUE(allJson);
    zwtest::removeTree(dir);
}

// The same on a real full disk (a small tmpfs).
TEST(AnalyticsFileTest, AFullDiskLeavesOnlyWholeLinesAndOneLogLine) {
    // Declared before the service and the log capture, so the file system outlives both.
    zwtest::SmallTmpfs disk("64k");
    ZW_NEED_MOUNTED(disk);
    const std::string path = disk.dir() + AnalyticsFileService::kFileName;
    zwtest::LogCapture log;
    {
        AnalyticsFileService service(path);
        service.sendEvent("cat", "act", "before", 1);
        ASSERT_TRUE(disk.fill());
        // Far more than one page can take: with 4096-byte pages, 200 reports of over 40 bytes each
        // cannot all fit in what is left of the file's last page.
        for (int i = 0; i < 200; ++i) service.sendEvent("cat", "act", "while full", i);
        EXPECT_EQ(log.count("reports are not saved"), 1);
        disk.makeRoom();
        service.sendEvent("cat", "act", "after", 2);
    }
    // The reports that still fitted in the file's last page are kept, the rest are dropped whole.
    bool allJson = false;
    const std::vector<std::string> labels = labelsOfWholeLines(path, allJson);
    EXPECT_TRUE(allJson);
    ASSERT_GE(labels.size(), 2u);
    // 202 would be "before", all 200 of the loop and "after". Fewer proves that some were really
    // dropped, so the disk was full during the test.
    EXPECT_LT(labels.size(), 202u) << "the filled disk took every report";
    EXPECT_EQ(labels.front(), "before");
    EXPECT_EQ(labels.back(), "after");
}

// A report cut off by an earlier run (killed mid-write, or a full disk back then) is not a line to
// append to: the next start drops it.
TEST(AnalyticsFileTest, TheNextStartDropsAReportCutOffBefore) {
    const std::string whole = R"({"time":"t","kind":"event","label":"whole","value":1})";
    // Each case gives the file's content before the start and the labels expected after one more
    // report. The second has no line break at all, so everything goes; the third checks that an
    // intact file is not trimmed.
    const struct {
        const char* name;
        std::string before;
        std::vector<std::string> labels;
    } cases[] = {
        {"cut after a whole line", whole + "\n" + R"({"time":"t","kind":"ev)", {"whole", "next"}},
        {"only a cut line", R"({"time":"t","ki)", {"next"}},
        {"whole lines only", whole + "\n", {"whole", "next"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = zwtest::makeTempDir("zw-analytics");
        const std::string path = dir + AnalyticsFileService::kFileName;
        // The temporary stream closes at the end of this statement, so the content is in the file
        // before the service opens it.
        std::ofstream(path, std::ios::binary) << c.before;
        {
            AnalyticsFileService service(path);
            service.sendEvent("cat", "act", "next", 2);
        }
        bool allJson = false;
        EXPECT_EQ(labelsOfWholeLines(path, allJson), c.labels);
        EXPECT_TRUE(allJson);
        zwtest::removeTree(dir);
    }
}

TEST(AnalyticsFileTest, AnUnwritableDirectoryDropsReportsWithOneLogLine) {
    // Created before the service, so the message is caught whether the file is opened in the
    // constructor or at the first report.
    zwtest::LogCapture log;
    AnalyticsFileService service("/nonexistent-dir/analytics.jsonl");
    service.sendScreen("a");
    service.sendScreen("b");
    EXPECT_EQ(log.count("AnalyticsFileService: cannot open"), 1);
}

// Labels come from catalogues and the player's own names: bytes that are not UTF-8 must not make a
// line that JSON readers refuse.
TEST(AnalyticsFileTest, InvalidUtf8IsReplacedSoEveryLineStaysValidJSON) {
    // label is what the caller passes, written what a reader must get back. Each byte that cannot
    // belong to valid UTF-8 becomes one U+FFFD (EF BF BD): the three bytes of the surrogate give
    // three of them. The NUL case passes its length of 12, since a plain literal would end at the
    // NUL.
    struct Case {
        std::string label, written;
    } cases[] = {
        {"Rex", "Rex"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x90\xB6", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x90\xB6"},
        {"bad \xFF byte", "bad \xEF\xBF\xBD byte"},
        {"cut \xE2\x82", "cut \xEF\xBF\xBD\xEF\xBF\xBD"},
        {"overlong \xC0\xAF", "overlong \xEF\xBF\xBD\xEF\xBF\xBD"},
        {"surrogate \xED\xA0\x80", "surrogate \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"above \xF4\x90\x80\x80", "above \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {std::string("nul \0 inside", 12), std::string("nul \0 inside", 12)},
    };
    const std::string dir = zwtest::makeTempDir("zw-analytics");
    const std::string path = dir + AnalyticsFileService::kFileName;
    {
        AnalyticsFileService service(path);
        // Dimension values need the same replacement, as they are repeated in each line. The lone
        // continuation byte gives one U+FFFD.
        service.setCustomDimension(1, "dim \x80");
        for (const Case& c : cases) service.sendEvent("cat", "act", c.label, 1);
    }
    const std::vector<std::string> lines = readLines(path);
    // Must hold before the loop, which pairs line i with case i.
    ASSERT_EQ(lines.size(), std::size(cases));
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(cases[i].written);
        rapidjson::Document event;
        // Without this flag RapidJSON does not check the encoding while parsing, and bad bytes
        // would pass unnoticed. c_str() also ends at a raw NUL, so the parse succeeds only if the
        // NUL was written as an escape.
        event.Parse<rapidjson::kParseValidateEncodingFlag>(lines[i].c_str());
        ASSERT_FALSE(event.HasParseError()) << lines[i];
        // Built with the explicit length, because the NUL case would otherwise be compared only up
        // to its NUL.
        EXPECT_EQ(std::string(event["label"].GetString(), event["label"].GetStringLength()),
                  cases[i].written);
        EXPECT_STREQ(event["dimensions"]["1"].GetString(), "dim \xEF\xBF\xBD");
    }
    zwtest::removeTree(dir);
}

// The file is rotated at its size limit, keeping one previous file: the reports take at most about
// twice the limit however long the game is played.
TEST(AnalyticsFileTest, TheFileIsRotatedAtItsSizeKeepingOnePreviousFile) {
    const std::string dir = zwtest::makeTempDir("zw-analytics");
    const std::string path = dir + AnalyticsFileService::kFileName;
    constexpr long kLimit = 4096;
    {
        AnalyticsFileService service(path, kLimit);
        // 200 reports are more than two files of this size can hold, so the file rotates more than
        // once and the oldest reports are lost.
        for (int i = 0; i < 200; ++i) service.sendEvent("cat", "act", "report " + std::to_string(i), i);
    }
    std::ifstream current(path, std::ios::ate), previous(path + ".1", std::ios::ate);
    ASSERT_TRUE(current.good() && previous.good());
    EXPECT_LE(static_cast<long>(current.tellg()), kLimit);
    EXPECT_LE(static_cast<long>(previous.tellg()), kLimit);
    // A second rotation must replace the previous file instead of adding another one.
    EXPECT_FALSE(std::ifstream(path + ".2").good());
    // The newest report is the last line of the current file, the one before it in the previous file
    // continues without a gap.
    const std::vector<std::string> now = readLines(path), before = readLines(path + ".1");
    ASSERT_FALSE(now.empty());
    ASSERT_FALSE(before.empty());
    EXPECT_NE(now.back().find("\"report 199\""), std::string::npos);
    // Numbers are consecutive, so the line count tells where the current file begins: with 30
    // lines it starts at report 170, and the previous file has to end with 169.
    const int firstNow = 200 - static_cast<int>(now.size());
    // The closing quote belongs to the search text, so "report 16" cannot match inside "report
    // 169".
    EXPECT_NE(before.back().find("\"report " + std::to_string(firstNow - 1) + "\""), std::string::npos);

    // The next launch appends to the current file and keeps to the limit too.
    {
        // Bytes already in the file have to count towards the limit. A service counting from zero
        // after reopening could let the file grow past it.
        AnalyticsFileService service(path, kLimit);
        for (int i = 0; i < 50; ++i) service.sendEvent("cat", "act", "later", i);
    }
    std::ifstream after(path, std::ios::ate);
    EXPECT_LE(static_cast<long>(after.tellg()), kLimit);
    zwtest::removeTree(dir);
}

}  // namespace
