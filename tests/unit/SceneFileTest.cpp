// Scene files: parsing and its faults, building trees of every node type, relative layout at
// several screen heights, and timelines frame by frame.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/scenefile/SceneLoader.h"
#include "engine/scenefile/SceneTools.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/PageView.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"

using namespace eng;

namespace {

// Exercises scene files from JSON text to moving nodes: parseSceneDocument on strings, SceneLoader
// on fixture files, then layout, timelines and the linter. File-based tests call useFixtures()
// first, directly or through TimelineRig, because search paths and the loader's cache are shared
// by the whole process. Tests that need looping or deeply nested files write them to a temporary
// directory and add it to the search paths afterwards. Timelines advance by kDt, so at speed 1 a
// count of steps equals a count of frames. Log messages are read through Lines, which takes over
// the log sink while it lives.
constexpr float kDt = 1.f / 60.f;

// Log lines while alive (a local one: two LogCapture classes of the test support share a name).
class Lines {
public:
    // The sink holds a pointer to this object, so a Lines has to stay where it was built for as
    // long as it is installed.
    Lines() {
        eng::setLogSink([this](eng::LogLevel, const std::string& l) { mText += l + "\n"; });
    }
    // Clears the sink because it points into this object. It does not bring back an earlier sink,
    // so two Lines should not be alive at once: the first to go would silence the other.
    ~Lines() { eng::setLogSink(nullptr); }
    bool contains(const std::string& fragment) const { return mText.find(fragment) != std::string::npos; }
    const std::string& text() const { return mText; }

private:
    std::string mText;
};

// Gives each test the same starting point. Setting the search paths anew drops temporary
// directories added by earlier tests, and the purge keeps the loader from answering with documents
// it read for them. A test that adds a path of its own must do so after this call.
void useFixtures() {
    FileUtils::instance().setAssetsRoot(std::string(ZW_TEST_FIXTURES) + "/scenes");
    FileUtils::instance().setSearchPaths({"", std::string(ZW_SOURCE_ASSETS) + "/"});  // fonts
    SceneLoader::purgeCache();
}

// Places extra directly after the root value, inside the outer object, so extra must begin with a
// comma, as in , "timeline": {...}. Nothing is checked here, which lets tests pass broken JSON on
// purpose.
std::string wrapRoot(const std::string& root, const std::string& extra = "") {
    return R"({"format": "zigwalk-scene", "version": 1, "root": )" + root + extra + "}";
}

// Wraps one leaf in depth parents: nested(2) is a Node in a Node in a Node, so the chain holds
// depth + 1 nodes.
std::string nested(int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += R"({"type": "Node", "children": [)";
    s += R"({"type": "Node"})";
    for (int i = 0; i < depth; ++i) s += "]}";
    return s;
}

}  // namespace

// --- parsing -----------------------------------------------------------------------------------

struct BadFile {
    const char* label;
    std::string text;
    const char* fault;  // a fragment of the first error
};

// Each text must give a null document, and its first error must contain the given fragment, so a
// file refused for the wrong reason also fails the test. The 100000 nested brackets must end in an
// ordinary error as well, without exhausting the stack.
TEST(SceneParse, RejectsMalformedAndHostileFiles) {
    const std::vector<BadFile> cases = {
        {"empty", "", "empty"},
        {"not json", "hello", "not valid JSON"},
        {"truncated", wrapRoot(R"({"type": "Node", "children": [{"type": "Sprite")").substr(0, 80),
         "not valid JSON"},
        {"array", "[1, 2]", "top level"},
        {"wrong format", R"({"format": "other", "version": 1, "root": {"type": "Node"}})", "format"},
        {"future version", R"({"format": "zigwalk-scene", "version": 7, "root": {"type": "Node"}})",
         "version"},
        {"no root", R"({"format": "zigwalk-scene", "version": 1})", "no \"root\""},
        {"unknown type", wrapRoot(R"({"type": "Buton"})"), "unknown node type \"Buton\""},
        {"no type", wrapRoot(R"({"name": "x"})"), "needs a \"type\""},
        {"position kind", wrapRoot(R"({"type": "Node", "position": "middle"})"),
         "\"position\" must be an array"},
        {"infinite", wrapRoot(R"({"type": "Node", "rotation": Infinity})"), "out of range"},
        {"colour range", wrapRoot(R"({"type": "Node", "color": [300, 0, 0]})"), "0 to 255"},
        {"negative size", wrapRoot(R"({"type": "Node", "size": [-1, 5]})"), "negative"},
        {"children kind", wrapRoot(R"({"type": "Node", "children": {}})"), "must be an array"},
        {"particle without file", wrapRoot(R"({"type": "Particle"})"), "needs a \"file\""},
        {"deep nesting", wrapRoot(nested(kSceneMaxDepth + 5)), "nested deeper"},
        {"very deep JSON", wrapRoot(std::string(100000, '[') + std::string(100000, ']')),
         "a node must be an object"},
        {"animation backwards", wrapRoot(R"({"type": "Node"})", R"(, "timeline": {"duration": 10,
            "animations": [{"name": "a", "start": 8, "end": 2}]})"),
         "ends before it starts"},
        {"timeline without duration", wrapRoot(R"({"type": "Node"})", R"(, "timeline": {"fps": 30})"),
         "needs a \"duration\""},
        {"unknown ease", wrapRoot(R"({"type": "Node"})", R"(, "timeline": {"duration": 10, "tracks": [
            {"property": "rotation", "keys": [{"frame": 0, "value": 1, "ease": "wobbly"}]}]})"),
         "unknown ease"},
        {"unknown property", wrapRoot(R"({"type": "Node"})", R"(, "timeline": {"duration": 10, "tracks": [
            {"property": "size", "keys": []}]})"),
         "unknown value \"size\""},
    };
    for (const auto& c : cases) {
        // A fresh list per case, since firstSceneError would otherwise find the error of an
        // earlier one.
        std::vector<SceneIssue> issues;
        auto doc = parseSceneDocument(c.text, "bad.csb", issues);
        // EXPECT rather than ASSERT, so that one failing case does not hide those after it.
        EXPECT_EQ(doc, nullptr) << c.label;
        EXPECT_NE(firstSceneError(issues).find(c.fault), std::string::npos)
            << c.label << ": " << firstSceneError(issues);
    }
}

// The children lie side by side under one root, so the depth limit cannot be what refuses the
// file. With the root the text holds kSceneMaxNodes + 2 nodes.
TEST(SceneParse, TooManyNodesIsRejected) {
    std::string children;
    // The comma goes before each child but the first; a stray one would make the JSON invalid and
    // give a different error.
    for (size_t i = 0; i < kSceneMaxNodes + 1; ++i)
        children += std::string(i ? "," : "") + R"({"type":"Node"})";
    std::vector<SceneIssue> issues;
    EXPECT_EQ(
        parseSceneDocument(wrapRoot(R"({"type": "Node", "children": [)" + children + "]}"), "big", issues),
        nullptr);
    EXPECT_NE(firstSceneError(issues).find("more than"), std::string::npos);
}

// Puts five slips in one file: an unknown key on the root, one in a layout, an animation ending at
// frame 20 of 10, and tracks naming a missing node and a missing id. The document must still be
// returned.
TEST(SceneParse, UnknownKeysAndStrayReferencesAreWarningsOnly) {
    std::vector<SceneIssue> issues;
    auto doc = parseSceneDocument(wrapRoot(R"({"type": "Node", "colour": [1, 2, 3], "children": [
        {"type": "Sprite", "name": "a", "layout": {"lft": 3}}]})",
                                           R"(, "timeline": {"duration": 10,
        "animations": [{"name": "long", "start": 0, "end": 20}],
        "tracks": [{"node": "missing", "property": "rotation", "keys": [{"frame": 0, "value": 0}]},
                   {"node": 9, "property": "rotation", "keys": [{"frame": 0, "value": 0}]}]})"),
                                  "warn.csb", issues);
    ASSERT_NE(doc, nullptr) << firstSceneError(issues);
    std::string all;
    for (const auto& i : issues) {
        // Checked on each issue, so a single one raised to an error fails the test even though a
        // document came back.
        EXPECT_EQ(i.severity, SceneIssue::Severity::Warning) << i.message;
        // The place is joined to the message so that the path can be matched too: root/a[0]/layout
        // is the layout of the root's child "a" at index 0.
        all += i.where + ": " + i.message + "\n";
    }
    EXPECT_NE(all.find("unknown key \"colour\""), std::string::npos) << all;
    EXPECT_NE(all.find("root/a[0]/layout: unknown key \"lft\""), std::string::npos) << all;
    EXPECT_NE(all.find("ends after the timeline's last frame"), std::string::npos) << all;
    EXPECT_NE(all.find("node \"missing\" is not in the file"), std::string::npos) << all;
    EXPECT_NE(all.find("no node has the id 9"), std::string::npos) << all;
}

// Keys given at frames 8, 2, 8 with values 3, 1, 4 must come out as frame 2 with value 1 and frame
// 8 with value 4. The later entry in the file wins, and the frames left are strictly ascending.
TEST(SceneParse, KeysAreSortedAndDuplicatesKeepTheLast) {
    std::vector<SceneIssue> issues;
    auto doc =
        parseSceneDocument(wrapRoot(R"({"type": "Node"})", R"(, "timeline": {"duration": 10, "tracks": [
        {"property": "rotation", "keys": [{"frame": 8, "value": 3}, {"frame": 2, "value": 1},
                                          {"frame": 8, "value": 4}]}]})"),
                           "keys", issues);
    ASSERT_NE(doc, nullptr);
    const auto& keys = doc->timeline.tracks.at(0).keys;
    // Guards the indexing below, which would run past the end if keys were lost.
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].frame, 2);
    EXPECT_EQ(keys[1].frame, 8);
    EXPECT_FLOAT_EQ(keys[1].value[0], 4.f);
}

// --- loading -----------------------------------------------------------------------------------

TEST(SceneLoad, MissingOrBrokenFileGivesNullAndNamesFileAndFault) {
    useFixtures();
    Lines log;
    EXPECT_EQ(SceneLoader::createNode("nothere.csb"), nullptr);
    // A file that cannot be read is reported with "file:" as the place, while broken JSON further
    // down is reported with an offset into the text.
    EXPECT_TRUE(log.contains("SceneLoader: cannot load \"nothere.csb\": file: file not found")) << log.text();
    EXPECT_EQ(SceneLoader::createTimeline("nothere.csb"), nullptr);
    // The text comes from memory here; the second argument is the name the log gives it.
    EXPECT_EQ(SceneLoader::createNodeFromString(
                  R"({"format": "zigwalk-scene", "version": 1, "root": {"type")", "cut.csb"),
              nullptr);
    EXPECT_TRUE(log.contains("SceneLoader: cannot load \"cut.csb\": offset")) << log.text();
}

TEST(SceneLoad, NestedFileIncludingItselfIsRejected) {
    useFixtures();
    Lines log;
    // The file names itself; it lives in a temporary directory on the search path.
    char dirTemplate[] = "/tmp/zw-scene-XXXXXX";
    // mkdtemp writes the final name over the X characters, so the template has to be a writable
    // array and not a pointer to a literal.
    ASSERT_NE(mkdtemp(dirTemplate), nullptr);
    const std::string dir = std::string(dirTemplate) + "/";
    {
        // The inner block closes the stream, so the text is on disk before the loader opens the
        // file.
        std::ofstream out(dir + "loop_a.csb");
        out << wrapRoot(R"({"type": "Node", "children": [{"type": "SceneFile", "file": "loop_a.csb"}]})");
    }
    // Must follow useFixtures(), which sets the list of search paths anew.
    FileUtils::instance().addSearchPath(dir);
    EXPECT_EQ(SceneLoader::createNode("loop_a.csb"), nullptr);
    EXPECT_TRUE(log.contains("includes itself")) << log.text();
    // The file goes first, because rmdir removes only an empty directory.
    std::remove((dir + "loop_a.csb").c_str());
    rmdir(dirTemplate);
}

// The linter and the loader apply the same nesting rule: what lints clean loads, and a chain the
// loader refuses is a lint fault.
TEST(SceneLoad, TheLinterAndTheLoaderAgreeOnHowDeepFilesNest) {
    useFixtures();
    char dirTemplate[] = "/tmp/zw-scene-XXXXXX";
    ASSERT_NE(mkdtemp(dirTemplate), nullptr);
    const std::string dir = std::string(dirTemplate) + "/";
    FileUtils::instance().addSearchPath(dir);
    // The lengths lie on both sides of the limit of 8: chains of 7 and 8 files load, those of 9
    // and 10 do not. The outermost file counts as one of them.
    for (int files : {7, 8, 9, 10}) {
        SCOPED_TRACE(files);
        // chainN_1.csb includes chainN_2.csb ... up to chainN_<files>.csb, a plain node.
        const std::string prefix = "chain" + std::to_string(files) + "_";
        for (int i = 1; i <= files; ++i) {
            // The stream closes at the end of each pass, so the whole chain is written before it
            // is linted or loaded.
            std::ofstream out(dir + prefix + std::to_string(i) + ".csb");
            if (i < files) {
                out << wrapRoot(R"({"type": "Node", "children": [{"type": "SceneFile", "file": ")" + prefix +
                                std::to_string(i + 1) + R"(.csb"}]})");
            } else {
                out << wrapRoot(R"({"type": "Node"})");
            }
        }
        std::vector<std::string> messages;
        // The linter starts from the same first file as the loader below and has to follow the
        // chain itself to find the fault.
        const size_t faults = lintSceneFile(prefix + "1.csb", messages);
        Lines log;
        RefPtr<Node> node(SceneLoader::createNode(prefix + "1.csb"));
        const bool loads = node != nullptr;
        EXPECT_EQ(loads, files <= kSceneMaxNestedFiles);
        // Compares the two verdicts in both directions: a fault on a chain that loads fails here,
        // and so does a clean lint of one that does not.
        EXPECT_EQ(faults == 0, loads) << (messages.empty() ? std::string() : messages.front());
        if (!loads) {
            // A chain that is too deep is one fault, not one for each level above the limit. The
            // ASSERT also guards front() below.
            ASSERT_EQ(faults, 1u);
            EXPECT_NE(messages.front().find("nested deeper than 8"), std::string::npos) << messages.front();
        }
    }
    // The directory still holds the files of the four chains, so rmdir would not do.
    std::string command = "rm -rf '" + dir + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

// One file may include another many times: the caps count the nodes of the whole load, so that a
// small file cannot ask for millions of nodes. The loader stops early, the linter says so once.
TEST(SceneLoad, NodesAreCappedForTheWholeLoadWithItsNestedFiles) {
    useFixtures();
    char dirTemplate[] = "/tmp/zw-scene-XXXXXX";
    ASSERT_NE(mkdtemp(dirTemplate), nullptr);
    const std::string dir = std::string(dirTemplate) + "/";
    FileUtils::instance().addSearchPath(dir);
    std::string many, includes;
    // Builds two files of 2001 nodes each, both well under the cap on their own. Together they ask
    // for about 2000 * 2000, or 4 million nodes, and the cap of 50000 is passed after about 25
    // includes.
    for (int i = 0; i < 2000; ++i) {
        // The names are numbered because the linter reports siblings that share a name, and the
        // check below wants exactly one fault.
        many += std::string(i ? "," : "") + R"({"type": "Node", "name": "n)" + std::to_string(i) + "\"}";
        includes += std::string(i ? "," : "") + R"({"type": "SceneFile", "name": "s)" + std::to_string(i) +
                    R"(", "file": "many.csb"})";
    }
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is loaded.
    std::ofstream(dir + "many.csb") << wrapRoot(R"({"type": "Node", "children": [)" + many + "]}");
    std::ofstream(dir + "bomb.csb") << wrapRoot(R"({"type": "Node", "children": [)" + includes + "]}");

    Lines log;
    EXPECT_EQ(SceneLoader::createNode("bomb.csb"), nullptr);
    EXPECT_TRUE(log.contains("more than 50000 nodes")) << log.text();
    std::vector<std::string> messages;
    // Exactly one fault, although many of the 2000 includes lie past the cap.
    EXPECT_EQ(lintSceneFile("bomb.csb", messages), 1u);
    EXPECT_NE(messages.front().find("more than 50000 nodes"), std::string::npos) << messages.front();
    // The included file on its own is fine.
    RefPtr<Node> alone(SceneLoader::createNode("many.csb"));
    EXPECT_NE(alone, nullptr);
    std::string command = "rm -rf '" + dir + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

// Each findByName asks for a concrete class, so a node of the right name but the wrong type gives
// null and fails. Pointers that are used afterwards are asserted, the others only expected.
TEST(SceneLoad, SampleHasEveryNodeTypeWithItsProperties) {
    useFixtures();
    RefPtr<Node> root = SceneLoader::createNode("sample.csb");
    ASSERT_TRUE(root);
    auto* play = SceneLoader::findByName<ui::Button>(root, "playButton");
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->getTitleText(), "Play");
    EXPECT_EQ(play->getPressedPicture(), "button_pressed.png");
    EXPECT_EQ(play->getContentSize(), Size(100.f, 40.f));  // from the picture
    EXPECT_TRUE(play->isTouchEnabled());
    auto* logo = SceneLoader::findByName<Sprite>(root, "logo");
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->getContentSize(), Size(32.f, 32.f));
    EXPECT_NE(SceneLoader::findByName<ui::Text>(root, "titleText"), nullptr);
    EXPECT_NE(SceneLoader::findByName<ui::ImageView>(root, "icon"), nullptr);
    auto* bar = SceneLoader::findByName<ui::LoadingBar>(root, "energyBar");
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(bar->getPercent(), 40.f);
    auto* field = SceneLoader::findByName<ui::TextField>(root, "nameField");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getPlaceHolder(), "Your name");
    EXPECT_EQ(field->getMaxLength(), 8);
    auto* list = SceneLoader::findByName<ui::ListView>(root, "list");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getItems().size(), 3u);
    auto* pages = SceneLoader::findByName<ui::PageView>(root, "pages");
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->getPageCount(), 3u);
    // A page is stretched to the size of the view that holds it.
    EXPECT_EQ(pages->getItems().at(1)->getContentSize(), pages->getContentSize());
    auto* scroll = SceneLoader::findByName<ui::ScrollView>(root, "scroll");
    ASSERT_NE(scroll, nullptr);
    // y points up, so content whose top meets the top of the view sits at view height minus
    // content height. With 300 points of content, -240 means a view 60 points high.
    EXPECT_EQ(scroll->getInnerContainerSize(), Size(140.f, 300.f));
    EXPECT_FLOAT_EQ(scroll->getInnerContainerPosition().y, -240.f);  // content starts at its top
    EXPECT_NE(root->findDescendantByName("sparkle"), nullptr);
    // The nested file brings its tree and its own timeline, already playing.
    Node* badge = root->findDescendantByName("badge");
    ASSERT_NE(badge, nullptr);
    // The user object of the node that stands for a nested file holds that file's timeline. Code
    // that sets another user object on such a node replaces it.
    auto* badgeTimeline = dynamic_cast<Timeline*>(badge->getUserObject());
    ASSERT_NE(badgeTimeline, nullptr);
    EXPECT_TRUE(badgeTimeline->isPlaying());
    EXPECT_EQ(badgeTimeline->getCurrentAnimationName(), "spin");
    EXPECT_NE(badge->findDescendantByName("spinner"), nullptr);
}

TEST(SceneLoad, NestedFileLoadsItsOwnSpriteSheets) {
    useFixtures();
    // The model's pictures are frames of its own sheet only: loaded alone or embedded in a screen
    // that has no sheets, its sprites get their frames.
    for (const char* file : {"model.csb", "model_screen.csb"}) {
        // Both caches outlive a load. Without clearing them, frames loaded for model.csb would
        // still be there for model_screen.csb and hide a sheet that was not loaded.
        SpriteFrameCache::instance().removeSpriteFrames();
        SceneLoader::purgeCache();
        Lines log;
        RefPtr<Node> root = SceneLoader::createNode(file);
        ASSERT_TRUE(root) << file;
        auto* body = SceneLoader::findByName<Sprite>(root, "body");
        auto* eye = SceneLoader::findByName<Sprite>(root, "eye");
        ASSERT_NE(body, nullptr) << file;
        ASSERT_NE(eye, nullptr) << file;
        // The sizes come from the sheet's frames, so a sprite that got no picture would not match.
        EXPECT_EQ(body->getContentSize(), Size(32.f, 16.f)) << file;
        EXPECT_EQ(eye->getContentSize(), Size(8.f, 8.f)) << file;
        EXPECT_NE(SpriteFrameCache::instance().findSpriteFrame("model_eye.png"), nullptr) << file;
        // Catches a picture that was missed during the load, even if the frame is in the cache by
        // the end.
        EXPECT_FALSE(log.contains("picture not found")) << file << ": " << log.text();
    }
    // Leaves the shared cache empty for the tests that follow.
    SpriteFrameCache::instance().removeSpriteFrames();
}

// Where a named node must stand, in its parent's coordinates, when the 320-point-wide screen is
// 480 or 640 points high.
struct Placement {
    const char* name;
    Vec2 at480, at640;
};

// The table mixes the ways a node can follow the height. playButton keeps a share of it, 0.3 * 480
// = 144 and 0.3 * 640 = 192, topPanel keeps 60 points from the top, 420 and 580, and shopButton
// does not move.
TEST(SceneLoad, LayoutFitsEveryPortraitHeight) {
    useFixtures();
    const std::vector<Placement> expected = {
        {"bg", {0, 0}, {0, 0}},
        {"logo", {160, 384}, {160, 512}},
        {"topPanel", {0, 420}, {0, 580}},
        {"pauseButton", {260, 30}, {260, 30}},
        {"playButton", {160, 144}, {160, 192}},
        {"shopButton", {60, 30}, {60, 30}},
        {"energyBar", {160, 336}, {160, 448}},
        {"pages", {0, 240}, {0, 320}},
        {"badge", {288, 0}, {288, 0}},
        {"pageButton0", {160, 40}, {160, 40}},
    };
    RefPtr<Node> root = SceneLoader::createNode("sample.csb");
    ASSERT_TRUE(root);
    // Coming back to 480 after 640 shows that a fit does not build on the result of the one
    // before: the first positions must return exactly.
    for (float height : {480.f, 640.f, 480.f}) {
        SceneLoader::fitToSize(root, {320.f, height});
        EXPECT_EQ(root->findDescendantByName("bg")->getContentSize(), Size(320.f, height));
        for (const auto& p : expected) {
            Node* n = root->findDescendantByName(p.name);
            ASSERT_NE(n, nullptr) << p.name;
            // The exact float comparison is sound because height is one of the literals in the
            // loop above.
            Vec2 want = height == 480.f ? p.at480 : p.at640;
            EXPECT_FLOAT_EQ(n->getPositionX(), want.x) << p.name << " at " << height;
            EXPECT_FLOAT_EQ(n->getPositionY(), want.y) << p.name << " at " << height;
        }
    }
}

TEST(SceneLoad, ListItemsStackFromTheTopWithTheirMargin) {
    useFixtures();
    RefPtr<Node> root = SceneLoader::createNode("sample.csb");
    ASSERT_TRUE(root);
    auto* list = SceneLoader::findByName<ui::ListView>(root, "list");
    ASSERT_NE(list, nullptr);
    // 3 rows of 40 and 2 margins of 5: 130 points of content in a 60-point view.
    EXPECT_EQ(list->getInnerContainerSize(), Size(150.f, 130.f));
    // Counted from the bottom: the last row is at 0, the middle one at 40 + 5 = 45 and the first
    // at 45 + 45 = 90. The container sits at 60 - 130 = -70, which brings the first row to the top
    // of the view.
    EXPECT_FLOAT_EQ(list->getItem(0)->getPositionY(), 90.f);
    EXPECT_FLOAT_EQ(list->getItem(1)->getPositionY(), 45.f);
    EXPECT_FLOAT_EQ(list->getItem(2)->getPositionY(), 0.f);
    EXPECT_FLOAT_EQ(list->getInnerContainerPosition().y, -70.f);
    // The second half covers content shorter than the view: 20 + 10 + 20 = 50 points in 60. Rows
    // still hang from the top, the first at 60 - 20 = 40 and the second at 40 - 10 - 20 = 10.
    list->removeAllItems();
    list->setItemsMargin(10.f);
    for (int i = 0; i < 2; ++i) {
        auto* item = ui::Layout::create();
        item->setContentSize({150.f, 20.f});
        list->pushBackCustomItem(item);
    }
    EXPECT_EQ(list->getItems().size(), 2u);
    EXPECT_FLOAT_EQ(list->getItem(0)->getPositionY(), 40.f);  // from the top of the 60-point view
    EXPECT_FLOAT_EQ(list->getItem(1)->getPositionY(), 10.f);
}

// --- timelines ---------------------------------------------------------------------------------

namespace {
// Loads a tree and its timeline, binds them and steps the timeline by hand, without a Director, so
// a test decides exactly how many frames pass. The event callback holds a pointer to the rig,
// which therefore must not be moved.
struct TimelineRig {
    RefPtr<Node> root;
    RefPtr<Timeline> timeline;
    std::vector<std::string> log;  // "event@frame" and "end:name" in the order they happened
    // Counts calls, not frames: at half speed, or after a jump to a later frame, it differs from
    // the current frame.
    int steps = 0;

    explicit TimelineRig(const std::string& file = "sample.csb") {
        useFixtures();
        root = SceneLoader::createNode(file);
        timeline = SceneLoader::createTimeline(file);
        // A failed load leaves the rig without a callback or target, so tests assert timeline
        // before they use it.
        if (!root || !timeline) return;
        timeline->startWithTarget(root);
        timeline->setFrameEventCallFunc([this](TimelineEventFrame* f) {
            log.push_back(f->getEvent() + "@" + std::to_string(steps) + (f->getNode() ? "" : "(no node)"));
        });
    }
    // The counter goes up before the timeline moves, so a callback sees the number of the step in
    // progress, and the first step is 1.
    void step(int n) {
        for (int i = 0; i < n; ++i) {
            ++steps;
            timeline->step(kDt);
        }
    }
};
}  // namespace

TEST(SceneTimeline, NonLoopingAnimationEndsOnceOnItsLastFrame) {
    TimelineRig rig;
    ASSERT_TRUE(rig.timeline);
    int ends = 0;
    // Set before play, so that the end cannot be missed.
    rig.timeline->setAnimationEndCallFunc("intro", [&] {
        ++ends;
        rig.log.push_back("end:intro@" + std::to_string(rig.steps));
    });
    ASSERT_TRUE(rig.timeline->play("intro", false));
    Node* logo = rig.root->findDescendantByName("logo");
    EXPECT_EQ(logo->getOpacity(), 0);  // frame 0 at once
    EXPECT_FALSE(rig.root->findDescendantByName("titleText")->isVisible());
    rig.step(10);
    EXPECT_EQ(rig.timeline->getCurrentFrame(), 10);
    // Opacity runs evenly from 0 to 255 over 30 frames, so frame 10 gives 255 * 10 / 30 = 85.
    EXPECT_EQ(logo->getOpacity(), 85);
    EXPECT_TRUE(rig.root->findDescendantByName("titleText")->isVisible());
    // 29 steps in total, one short of the end.
    rig.step(19);
    EXPECT_EQ(ends, 0);
    EXPECT_TRUE(rig.timeline->isPlaying());
    rig.step(1);  // the 30th step reaches frame 30
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(rig.timeline->isPlaying());
    EXPECT_EQ(logo->getOpacity(), 255);
    // Steps after the end must neither call back again nor move the frame on.
    rig.step(30);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(rig.timeline->getCurrentFrame(), 30);
    rig.timeline->resume();  // nothing left to resume once an animation ended
    rig.step(5);
    EXPECT_EQ(ends, 1);
    // On the last frame the frame's own event comes first, then the end callback.
    const std::vector<std::string> want = {"playParticle@15", "introDone@30", "end:intro@30"};
    EXPECT_EQ(rig.log, want);
}

TEST(SceneTimeline, TimeSpeedScalesFramesExactly) {
    struct Case {
        float speed;
        int stepsToEnd;  // -1: never ends
    };
    // The steps needed are 30 / speed, so 0.3 gives exactly 100. An error built up from adding
    // fractions of a frame would show as one step more or less.
    for (const Case& c : {Case{1.f, 30}, Case{0.5f, 60}, Case{0.3f, 100}, Case{2.f, 15}, Case{0.f, -1}}) {
        TimelineRig rig;
        ASSERT_TRUE(rig.timeline);
        int endedAt = -1;
        rig.timeline->setAnimationEndCallFunc("intro", [&] { endedAt = rig.steps; });
        rig.timeline->setTimeSpeed(c.speed);
        rig.timeline->play("intro", false);
        // 200 steps are twice what the slowest moving case needs, so endedAt stays -1 only where
        // the animation truly does not end.
        rig.step(200);
        EXPECT_EQ(endedAt, c.stepsToEnd) << "speed " << c.speed;
    }
}

TEST(SceneTimeline, SpeedZeroStillFiresTheFirstFramesEvents) {
    TimelineRig rig;
    ASSERT_TRUE(rig.timeline);
    rig.timeline->setTimeSpeed(0.f);
    // Starts on frame 15, which carries an event. The jump itself does not fire it; the first step
    // does, and the two steps after it stay on the frame without firing it again.
    rig.timeline->gotoFrameAndPlay(15, 40, false);
    rig.step(3);
    EXPECT_EQ(rig.log, std::vector<std::string>{"playParticle@1"});
    EXPECT_EQ(rig.timeline->getCurrentFrame(), 15);
}

TEST(SceneTimeline, LoopingAnimationWrapsAndNeverEnds) {
    TimelineRig rig;
    ASSERT_TRUE(rig.timeline);
    int ends = 0;
    rig.timeline->setAnimationEndCallFunc("intro", [&] { ++ends; });
    // Both callbacks raise the same counter, so zero shows that neither runs while looping.
    rig.timeline->setLastFrameCallFunc([&] { ++ends; });
    rig.timeline->play("intro", true);
    // Three laps of 30 steps. The end frame and frame 0 of the next lap fall on the same step,
    // which is why the current frame reads 0 and not 30.
    rig.step(90);
    EXPECT_EQ(ends, 0);
    EXPECT_TRUE(rig.timeline->isPlaying());
    EXPECT_EQ(rig.timeline->getCurrentFrame(), 0);
    // Every lap: the particle at frame 15, and at the wrap the end frame's event.
    const std::vector<std::string> want = {"playParticle@15", "introDone@30",    "playParticle@45",
                                           "introDone@60",    "playParticle@75", "introDone@90"};
    EXPECT_EQ(rig.log, want);
}

TEST(SceneTimeline, EasedScaleTrackAndGotoFrameAndPause) {
    TimelineRig rig;
    ASSERT_TRUE(rig.timeline);
    Node* play = rig.root->findDescendantByName("playButton");
    // The jump poses the nodes at once; no step is needed before the scale can be read.
    rig.timeline->gotoFrameAndPause(45);
    EXPECT_FLOAT_EQ(play->getScaleX(), 1.2f);
    EXPECT_FALSE(rig.timeline->isPlaying());
    // Halfway between 30 and 45 with sineInOut is exactly half.
    rig.timeline->gotoFrameAndPause(37);
    // Frame 37 is 7 of the 15 frames from 30 to 45. That makes t about 0.467 and eased about
    // 0.448, so the expected scale is about 1.09.
    float t = 7.f / 15.f;
    float eased = -0.5f * (std::cos(kPi * t) - 1.f);
    EXPECT_NEAR(play->getScaleY(), 1.f + 0.2f * eased, 1e-4f);
    // A paused timeline ignores steps.
    rig.step(10);
    EXPECT_EQ(rig.timeline->getCurrentFrame(), 37);
    // Neither the jumps nor the paused steps have fired an event.
    EXPECT_TRUE(rig.log.empty());
    rig.timeline->resume();
    // 37 + 8 = 45: resume goes on from the frame of the pause.
    rig.step(8);
    EXPECT_EQ(rig.timeline->getCurrentFrame(), 45);
    EXPECT_FLOAT_EQ(play->getScaleX(), 1.2f);
}

TEST(SceneTimeline, EndCallbackCanChainAnotherAnimation) {
    TimelineRig rig;
    ASSERT_TRUE(rig.timeline);
    int pulseEnds = 0;
    // play is called from inside the step that ends "intro", so the timeline must not stop itself
    // after the callback returns.
    rig.timeline->setAnimationEndCallFunc("intro", [&] { rig.timeline->play("pulse", false); });
    rig.timeline->setAnimationEndCallFunc("pulse", [&] { ++pulseEnds; });
    rig.timeline->play("intro", false);
    rig.step(30);
    EXPECT_EQ(rig.timeline->getCurrentAnimationName(), "pulse");
    // "pulse" begins on frame 30, where "intro" ended, within the same step.
    EXPECT_EQ(rig.timeline->getCurrentFrame(), 30);
    // "pulse" lasts 30 steps counted from the step after the callback; 29 of them must not end it.
    rig.step(29);
    EXPECT_EQ(pulseEnds, 0);
    rig.step(1);
    EXPECT_EQ(pulseEnds, 1);
}

// A wrong name returns false and leaves the timeline stopped, so a caller can test the result of
// play.
TEST(SceneTimeline, UnknownAnimationIsLoggedAndIgnored) {
    TimelineRig rig;
    ASSERT_TRUE(rig.timeline);
    Lines log;
    EXPECT_FALSE(rig.timeline->play("walk", true));
    EXPECT_TRUE(log.contains("Timeline::play: no animation \"walk\""));
    EXPECT_FALSE(rig.timeline->isPlaying());
}

TEST(SceneTimeline, RunsAsAnActionOnTheNodeThatKeepsIt) {
    useFixtures();
    Director& d = Director::instance();
    Scene* scene = Scene::create();
    d.runWithScene(scene);
    // Drawn before the timeline exists, so it is not among the 30 frames counted below.
    d.drawFrame(kDt);
    Node* root = SceneLoader::createNode("sample.csb");
    Timeline* timeline = SceneLoader::createTimeline("sample.csb");
    ASSERT_TRUE(root && timeline);
    scene->addChild(root);
    // Running the timeline as an action lets the Director's frames step it, in place of the direct
    // calls that TimelineRig makes.
    root->runAction(timeline);
    root->setUserObject(timeline);
    int ends = 0;
    timeline->setAnimationEndCallFunc("intro", [&] {
        ++ends;
        root->removeFromParent();  // the node may go away from its own callback
    });
    timeline->play("intro", false);
    for (int i = 0; i < 29; ++i) d.drawFrame(kDt);
    EXPECT_EQ(ends, 0);
    d.drawFrame(kDt);
    EXPECT_EQ(ends, 1);
    // One more frame after the removal shows that nothing still steps the node that is gone. The
    // callback ran during the timeline's own step, so the timeline has to get through losing its
    // node there.
    d.drawFrame(kDt);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

// Run again on the same look, a timeline keeping its tracks' nodes poses them as before; where a
// tracked node was replaced, it finds the new one by name again.
TEST(SceneTimeline, KeptTrackTargetsFollowTheLookAndAreFoundAgainWhenItChanged) {
    useFixtures();
    Director& d = Director::instance();
    Scene* scene = Scene::create();
    d.runWithScene(scene);
    d.drawFrame(kDt);
    RefPtr<Node> root = SceneLoader::createNode("sample.csb");
    RefPtr<Timeline> timeline = SceneLoader::createTimeline("sample.csb");
    ASSERT_TRUE(root && timeline);
    timeline->setKeepTrackTargets(true);
    scene->addChild(root.get());
    // Plays "intro" from its start for a number of frames. Earlier actions are stopped first, so
    // the timeline does not run on the root twice.
    auto playTo = [&](int frames) {
        root->stopAllActions();
        root->runAction(timeline.get());
        timeline->play("intro", false);
        for (int i = 0; i < frames; ++i) d.drawFrame(kDt);
    };
    playTo(10);
    Node* logo = root->findDescendantByName("logo");
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->getOpacity(), 85);
    // Any value the animation does not give at frame 10 would do; reading 85 afterwards shows that
    // the timeline wrote to the node again.
    logo->setOpacity(7);
    playTo(10);
    EXPECT_EQ(logo->getOpacity(), 85) << "the kept node is posed again";

    // The logo replaced by another node of that name: the timeline poses the new one.
    Node* parent = logo->getParent();
    // Keeps the removed node alive so that its opacity can still be read at the end.
    RefPtr<Node> old = logo;
    parent->removeChild(logo);
    Node* replacement = Node::create();
    replacement->setName("logo");
    parent->addChild(replacement);
    // Set after the removal: a timeline still holding the old node would turn this into 85.
    old->setOpacity(7);
    playTo(10);
    EXPECT_EQ(replacement->getOpacity(), 85);
    EXPECT_EQ(old->getOpacity(), 7) << "the node gone from the look is left alone";
}

// --- lint ----------------------------------------------------------------------------------------

TEST(SceneLint, ReportsEveryKindOfFault) {
    useFixtures();
    std::vector<std::string> messages;
    const size_t faults = lintSceneFile("lint_bad.csb", messages);
    std::string all;
    for (const auto& m : messages) all += m + "\n";
    const std::vector<std::string> expected = {
        "lint_bad.csb: error: root: unknown key \"colour\"",
        "animation \"long\" ends after the timeline's last frame 20",
        "node \"nobody\" is not in the file",
        "node \"fx/deeper\" is not in the file",
        "sprite sheet \"missing_sheet.plist\" not found",
        "root/twin[0]: picture \"nope.png\" not found",
        "root/twin[1]: font \"fonts/missing.ttf\" not found",
        "root/twin[1]: another child of the same parent is also named \"twin\"",
        "root/go[2]: picture \"gone.png\" not found",
        "root/fx[3]: particle file \"missing.plist\" not found",
        "root/inner[4]: scene file \"nested.csb\" has no animation \"dance\"",
        "root/ghost[5]: scene file \"ghost.csb\" not found",
        "timeline/tracks[0]: picture \"frame_missing.png\" not found",
    };
    for (const auto& e : expected)
        EXPECT_NE(all.find(e), std::string::npos) << "missing: " << e << "\n" << all;
    EXPECT_EQ(faults, expected.size()) << all;
    // The list was empty before the call, so the number returned must equal the messages added.
    EXPECT_EQ(faults, messages.size());
}

// messages is shared by the calls and only grows, so later checks read back(), while each return
// value counts the faults of its own call.
TEST(SceneLint, CleanFilesPassAndLoopsAndBrokenFilesFail) {
    useFixtures();
    std::vector<std::string> messages;
    EXPECT_EQ(lintSceneFile("sample.csb", messages), 0u);
    EXPECT_EQ(lintSceneFile("nested.csb", messages), 0u);
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_EQ(lintSceneFile("lint_loop.csb", messages), 1u);
    EXPECT_NE(messages.back().find("includes itself"), std::string::npos) << messages.back();
    EXPECT_EQ(lintSceneFile("absent.csb", messages), 1u);
    EXPECT_NE(messages.back().find("absent.csb: error: file: file not found"), std::string::npos);
    // A path on disk works as well as an asset name.
    EXPECT_EQ(lintSceneFile(std::string(ZW_TEST_FIXTURES) + "/scenes/sample.csb", messages), 0u);
}
