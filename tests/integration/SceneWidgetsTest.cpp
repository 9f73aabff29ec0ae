// The sample scene file on the headless platform: buttons tapped by name, a page view dragged
// and scrolled, a list inside a scroll container, text typed into a field, all through the real
// event pump and frame loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/scenefile/SceneLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/PageView.h"
#include "engine/ui/TextField.h"
#include "platform/headless/HeadlessPlatform.h"
#include "tests/support/HeadlessGame.h"

using namespace eng;

namespace {

// Loads sample.csb into a running scene for each test. The window is 640x960 and the design width
// 320, so one point is two pixels and the visible area is 320x480 points. Tests look widgets up by
// name with find, send touches and keys through platform, and then check what the listeners
// recorded.
class SampleScene : public ::testing::Test {
protected:
    void SetUp() override { open({640.f, 960.f}); }

    // The order matters: the platform is installed before the Director is used, and the asset
    // paths are set before the scene file and its fonts are looked up. FixedWidth keeps the width
    // at 320 and derives the height: 960 / (640 / 320) = 480.
    void open(const Size& frame) {
        platform = std::make_unique<HeadlessPlatform>(frame);
        platform->install();
        Director::instance().setFrameSize(frame);
        Director::instance().setDesignResolutionSize(320.f, 480.f, ResolutionPolicy::FixedWidth);
        FileUtils::instance().setAssetsRoot(std::string(ZW_TEST_FIXTURES) + "/scenes");
        FileUtils::instance().setSearchPaths({"", std::string(ZW_SOURCE_ASSETS) + "/"});  // fonts
        // Drops scene files cached by an earlier test in the same process, so the file is read
        // again through the paths just set.
        SceneLoader::purgeCache();
        scene = Scene::create();
        root = SceneLoader::createNode("sample.csb");
        // A failure here leaves open early, and gtest then skips the test body, so tests may use
        // root without checking it.
        ASSERT_NE(root, nullptr);
        SceneLoader::fitToSize(root, Director::instance().getVisibleSize());
        scene->addChild(root);
        Director::instance().runWithScene(scene);
        // One frame makes the scene the running one before a test sends its first touch.
        platform->step(1);
    }

    // The Director and its scenes go first, while the platform they were running on still exists.
    void TearDown() override {
        Director::destroyInstance();
        platform.reset();
    }

    // Gives null both for an unknown name and for a node of another type, so the tests' null
    // checks cover either mistake in the scene file.
    template <class T = Node>
    T* find(const std::string& name) {
        return dynamic_cast<T*>(root->findDescendantByName(name));
    }

    // True means that the node was found and a touch was sent to its centre, not that the node
    // took the touch. Tests have to check the effect through a listener.
    bool tap(const std::string& name) {
        Node* n = find(name);
        if (!n) return false;
        platform->tap(zwtest::HeadlessGame::centreOf(n));
        return true;
    }

    std::unique_ptr<HeadlessPlatform> platform;
    // Plain pointers that keep nothing alive: they are for use between open and TearDown, which
    // destroys the Director.
    Scene* scene = nullptr;
    Node* root = nullptr;
};

}  // namespace

TEST_F(SampleScene, ButtonsClickWhenTappedByName) {
    std::vector<std::string> clicks;
    for (const char* name : {"playButton", "shopButton", "pauseButton", "rowButton0", "pageButton0"}) {
        auto* b = find<ui::Button>(name);
        ASSERT_NE(b, nullptr) << name;
        // The name is captured by value because the loop variable changes with each round; clicks
        // outlives the taps below, so a reference is enough.
        b->addClickEventListener([&clicks, name](Ref*) { clicks.push_back(name); });
    }
    // The taps start after all five listeners are in place, so a tap that lands on the wrong
    // button shows up as a wrong name in the list.
    for (const char* name : {"playButton", "shopButton", "pauseButton", "rowButton0", "pageButton0"})
        ASSERT_TRUE(tap(name)) << name;
    const std::vector<std::string> want = {"playButton", "shopButton", "pauseButton", "rowButton0",
                                           "pageButton0"};
    EXPECT_EQ(clicks, want);
}

TEST_F(SampleScene, TouchEventsArriveInOrderAndReleaseOutsideCancels) {
    auto* play = find<ui::Button>("playButton");
    ASSERT_NE(play, nullptr);
    std::vector<ui::Widget::TouchEventType> events;
    int clicks = 0;
    play->addTouchEventListener([&](Ref*, ui::Widget::TouchEventType t) { events.push_back(t); });
    play->addClickEventListener([&](Ref*) { ++clicks; });
    const Vec2 c = zwtest::HeadlessGame::centreOf(play);
    // The touch starts on the button and is released 200 points higher, outside it. That must give
    // Began first and Canceled last, with no click and no highlight left behind.
    platform->drag(c, c + Vec2{0.f, 200.f}, 3);
    EXPECT_EQ(clicks, 0);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), ui::Widget::TouchEventType::Began);
    EXPECT_EQ(events.back(), ui::Widget::TouchEventType::Canceled);
    EXPECT_FALSE(play->isHighlighted());

    // Disabled: the picture changes and taps do nothing; hidden parents also stop touches.
    play->setEnabled(false);
    // Across these tests getShownPicture gives 0 for the normal picture, 1 for the pressed one and
    // 2 for the disabled one.
    EXPECT_EQ(play->getShownPicture(), 2);
    tap("playButton");
    EXPECT_EQ(clicks, 0);
    play->setEnabled(true);
    // The pause button itself stays visible and enabled; hiding the panel above it must be enough
    // to stop its clicks.
    find("topPanel")->setVisible(false);
    int pauses = 0;
    find<ui::Button>("pauseButton")->addClickEventListener([&](Ref*) { ++pauses; });
    tap("pauseButton");
    EXPECT_EQ(pauses, 0);
}

TEST_F(SampleScene, PressedButtonShowsItsPressedPicture) {
    auto* play = find<ui::Button>("playButton");
    ASSERT_NE(play, nullptr);
    // Queued touches take effect in the next step, which lets the test look at the button while
    // the finger is down. Began and Ended need the same touch id, 7, to count as one touch.
    platform->queueTouchBegan(7, zwtest::HeadlessGame::centreOf(play));
    platform->step(1);
    EXPECT_TRUE(play->isHighlighted());
    EXPECT_EQ(play->getShownPicture(), 1);
    platform->queueTouchEnded(7, zwtest::HeadlessGame::centreOf(play));
    platform->step(1);
    EXPECT_EQ(play->getShownPicture(), 0);
}

TEST_F(SampleScene, PageViewTurnsPagesAndReportsScrollOffsets) {
    auto* pages = find<ui::PageView>("pages");
    ASSERT_NE(pages, nullptr);
    std::vector<long> turns;
    std::vector<float> offsets;
    // Notes the page index at the moment of the event, so turns shows both how many events came
    // and which page each one reported.
    pages->addEventListener(
        [&](Ref*, ui::PageView::EventType) { turns.push_back(pages->getCurrentPageIndex()); });
    // Keeps the container's x position of each Scrolling event; other scroll events are ignored.
    pages->addScrollViewEventListener([&](Ref*, ui::ScrollView::EventType t) {
        if (t == ui::ScrollView::EventType::Scrolling)
            offsets.push_back(pages->getInnerContainerPosition().x);
    });
    const Vec2 c = zwtest::HeadlessGame::centreOf(pages);

    // A long drag to the left turns to page 1; the event comes once the scroll has settled.
    platform->drag(c + Vec2{100.f, 0.f}, c - Vec2{60.f, 0.f}, 8);
    EXPECT_TRUE(turns.empty());
    platform->step(30);
    EXPECT_EQ(turns, std::vector<long>{1});
    EXPECT_FLOAT_EQ(pages->getInnerContainerPosition().x, -320.f);
    ASSERT_FALSE(offsets.empty());
    EXPECT_FLOAT_EQ(offsets.back(), -320.f);
    // A positive x would mean that the container was pulled past its left end.
    for (float x : offsets) EXPECT_LE(x, 0.f);

    // A short drag springs back to the same page and still raises the event.
    platform->drag(c, c - Vec2{20.f, 0.f}, 4);
    platform->step(30);
    EXPECT_EQ(turns, (std::vector<long>{1, 1}));
    EXPECT_FLOAT_EQ(pages->getInnerContainerPosition().x, -320.f);

    // Dragging that starts on a page's button scrolls the pages; the button is not clicked.
    int buttonClicks = 0;
    find<ui::Button>("pageButton0")->addClickEventListener([&](Ref*) { ++buttonClicks; });
    // The jump back to page 0 reports its offset at once, without a frame in between.
    pages->setCurrentPageIndex(0);
    EXPECT_FLOAT_EQ(offsets.back(), 0.f);
    // Taken after the jump, since the button moves along with the pages and its centre on screen
    // depends on the current one.
    const Vec2 b = zwtest::HeadlessGame::centreOf(find("pageButton0"));
    platform->drag(b, b - Vec2{150.f, 0.f}, 8);
    platform->step(30);
    EXPECT_EQ(buttonClicks, 0);
    EXPECT_EQ(pages->getCurrentPageIndex(), 1);

    // scrollToPage animates and reports; setCurrentPageIndex jumps without a page event.
    turns.clear();
    pages->scrollToPage(2);
    platform->step(30);
    EXPECT_EQ(turns, std::vector<long>{2});
    // Page 2 starts two page widths in: 2 * 320 = 640.
    EXPECT_FLOAT_EQ(pages->getInnerContainerPosition().x, -640.f);
    pages->scrollToPage(9);  // clamped to the last page
    platform->step(30);
    EXPECT_EQ(pages->getCurrentPageIndex(), 2);
    pages->setCurrentPageIndex(0);
    platform->step(30);
    // The second 2 comes from scrollToPage(9), which raises the event although the page stays the
    // same. The jump to page 0 adds no entry.
    EXPECT_EQ(turns, (std::vector<long>{2, 2}));
    EXPECT_FLOAT_EQ(pages->getInnerContainerPosition().x, 0.f);
}

TEST_F(SampleScene, ListRowsTakeTouchesOnlyWhereTheyAreVisible) {
    auto* list = find<ui::ListView>("list");
    ASSERT_NE(list, nullptr);
    auto* row = find<ui::Button>("rowButton0");
    int clicks = 0;
    row->addClickEventListener([&](Ref*) { ++clicks; });
    // Scrolled so that the first row's button sticks out over the top of the 60-point view.
    list->setInnerContainerPosition({0.f, -55.f});
    // World y grows upwards, so the list's top edge is its local height converted to world space.
    // Above that value a point is outside the view, below it inside.
    const float top = list->convertToWorldSpace({0.f, list->getContentSize().height}).y;
    const Vec2 centre = zwtest::HeadlessGame::centreOf(row);
    // Proves that the button itself would accept the point 8 points above the edge, so the missing
    // click can only be due to the list cutting it off.
    ASSERT_TRUE(row->hitTest({centre.x, top + 8.f}));
    platform->tap({centre.x, top + 8.f});
    EXPECT_EQ(clicks, 0);
    // The same button 10 points below the edge, inside the view, must still click.
    platform->tap({centre.x, top - 10.f});
    EXPECT_EQ(clicks, 1);
}

TEST_F(SampleScene, TextFieldTakesTypedTextUpToItsLimit) {
    auto* field = find<ui::TextField>("nameField");
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(tap("nameField"));
    EXPECT_TRUE(field->isAttached());
    platform->typeText("Rex");
    platform->step(1);
    EXPECT_EQ(field->getString(), "Rex");
    platform->typeText(u8"\u00e9t\u00e9 longer text");
    platform->step(1);
    // "Rex" takes 3 of the 8 characters, so 5 of the new ones fit: two accented letters, the t
    // between them, the space and the l. The limit counts characters, not bytes; each accented
    // letter takes two bytes in UTF-8, so the string is 10 bytes long.
    EXPECT_EQ(field->getString(), u8"Rex\u00e9t\u00e9 l");  // 8 characters
    EXPECT_EQ(field->getStringLength(), 8u);
    // The two keys remove the l and the space. The text is checked without a step, so key presses
    // have to work at once, unlike the typed text above.
    platform->pressKey(KeyCode::Backspace);
    platform->pressKey(KeyCode::Backspace);
    EXPECT_EQ(field->getString(), u8"Rex\u00e9t\u00e9");
    // A tap elsewhere ends the input; later typing goes nowhere.
    tap("icon");
    EXPECT_FALSE(field->isAttached());
    platform->typeText("zzz");
    platform->step(1);
    EXPECT_EQ(field->getString(), u8"Rex\u00e9t\u00e9");
}

// Sets everything up by itself, because the fixture would already have opened a 640x960 window.
// With a height of 1280 the visible area is 1280 / 2 = 640 points high.
TEST(SampleSceneHeights, TallerScreenKeepsEveryButtonTappable) {
    HeadlessPlatform platform({640.f, 1280.f});
    platform.install();
    Director::instance().setFrameSize({640.f, 1280.f});
    Director::instance().setDesignResolutionSize(320.f, 480.f, ResolutionPolicy::FixedWidth);
    ASSERT_EQ(Director::instance().getVisibleSize(), Size(320.f, 640.f));
    FileUtils::instance().setAssetsRoot(std::string(ZW_TEST_FIXTURES) + "/scenes");
    FileUtils::instance().setSearchPaths({"", std::string(ZW_SOURCE_ASSETS) + "/"});  // fonts
    Scene* scene = Scene::create();
    Node* root = SceneLoader::createNode("sample.csb");
    ASSERT_NE(root, nullptr);
    SceneLoader::fitToSize(root, Director::instance().getVisibleSize());
    scene->addChild(root);
    Director::instance().runWithScene(scene);
    platform.step(1);
    int clicks = 0;
    auto* pause = dynamic_cast<ui::Button*>(root->findDescendantByName("pauseButton"));
    ASSERT_NE(pause, nullptr);
    pause->addClickEventListener([&](Ref*) { ++clicks; });
    const Vec2 at = zwtest::HeadlessGame::centreOf(pause);
    // The centre must be at 610, 30 points under the top of the taller view. That lies above the
    // 480-point design height, so the button has to follow the top edge.
    EXPECT_FLOAT_EQ(at.y, 640.f - 10.f - 20.f);
    platform.tap(at);
    EXPECT_EQ(clicks, 1);
    // Done by hand before the local platform goes out of scope, in the same order as the fixture's
    // TearDown.
    Director::destroyInstance();
}
