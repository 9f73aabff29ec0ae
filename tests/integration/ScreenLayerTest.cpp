// The shared base of screens and dialogs on the headless platform, with the sample scene file:
// the back key goes to the topmost dialog first, then to the screen; a double tap runs a button's
// action once; a dialog keeps touches from the screen beneath; a broken scene file leaves parts
// out with a log line; a resized window lays the screen out again.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/scenefile/SceneLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "platform/headless/HeadlessPlatform.h"
#include "tests/support/HeadlessGame.h"
#include "tests/support/LogCapture.h"
#include "ui/ScreenLayer.h"

using namespace eng;

namespace {

// A screen (or dialog) on the sample scene file that counts what its buttons and the back key did.
class SampleLayer : public ScreenLayer {
public:
    // Tests compare the whole list, so an action that runs twice or in the wrong layer fails as
    // clearly as one that is missing.
    std::vector<std::string> events;

    bool init() override {
        // Returning false makes createNode give null, so the buttons are bound only on a layer
        // whose scene file was loaded.
        if (!initWithSceneFile("sample.csb")) return false;
        bindButton("playButton", [this] { events.push_back("play"); });
        // Closes the layer from inside its own button action, which the tests use to check what a
        // closing layer still accepts.
        bindButton("shopButton", [this] {
            events.push_back("shop");
            close();
        });
        return true;
    }
    using ScreenLayer::findWidget;
    using ScreenLayer::setBackKeyEnabled;
    using ScreenLayer::setText;

protected:
    // Records the key and then leaves the closing to the base class; without that call the key
    // would be noted but the layer would stay.
    void onBackKey() override {
        events.push_back("back");
        ScreenLayer::onBackKey();
    }
};

// Starts each test with an empty scene running. Tests push sample screens and open dialogs over
// them, then send keys and taps through the platform and read each layer's events. Both kinds of
// layer use the same scene file, so their buttons lie at the same places.
class ScreenLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        const Size frame{640.f, 960.f};
        platform = std::make_unique<HeadlessPlatform>(frame);
        platform->install();
        Director::instance().setFrameSize(frame);
        Director::instance().setDesignResolutionSize(320.f, 480.f, ResolutionPolicy::FixedWidth);
        FileUtils::instance().setAssetsRoot(std::string(ZW_TEST_FIXTURES) + "/scenes");
        FileUtils::instance().setSearchPaths({"", std::string(ZW_SOURCE_ASSETS) + "/"});
        SceneLoader::purgeCache();
        // The bottom of the scene stack: when a pushed screen closes, there is still a scene to go
        // back to.
        Director::instance().runWithScene(Scene::create());
        platform->step(1);
    }
    void TearDown() override {
        Director::destroyInstance();
        platform.reset();
    }

    // Pushes a fresh sample screen and lets it enter.
    SampleLayer* pushScreen() {
        auto* screen = createNode<SampleLayer>();
        EXPECT_NE(screen, nullptr);
        screen->pushAsScreen();
        platform->step(2);
        return screen;
    }
    // Opens a second sample layer as a dialog over the given node. It returns a plain pointer,
    // which the tests put into a RefPtr so that they can still read the layer after it has closed.
    SampleLayer* openDialog(Node* over) {
        auto* dialog = createNode<SampleLayer>();
        EXPECT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->showAsDialog(over));
        platform->step(1);
        return dialog;
    }
    // The layer is used only to find the position. The touch goes to that place on the screen, so
    // whatever lies on top there receives it, perhaps another layer.
    void tap(ScreenLayer* layer, const std::string& name) {
        Node* node = layer->view().root()->findDescendantByName(name);
        ASSERT_NE(node, nullptr) << name;
        platform->tap(zwtest::HeadlessGame::centreOf(node));
    }

    std::unique_ptr<HeadlessPlatform> platform;
    zwtest::LogCapture log{false};
};

TEST_F(ScreenLayerTest, BackKeyClosesTheTopmostDialogThenThePushedScreen) {
    // The references keep both layers alive after they close; their events and parent are read
    // after that.
    RefPtr<SampleLayer> screen = pushScreen();
    Scene* screenScene = screen->getScene();
    RefPtr<SampleLayer> dialog = openDialog(screen.get());
    int closed = 0;
    dialog->setCloseCallback([&] { ++closed; });

    // The dialog is gone as soon as the key has been handled, without a frame in between. Closing
    // the screen further down is followed by a step, in which the running scene changes.
    platform->pressKey(KeyCode::Back);
    EXPECT_EQ(dialog->events, std::vector<std::string>{"back"});
    EXPECT_TRUE(screen->events.empty()) << "the screen beneath must not hear the back key";
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(dialog->getParent(), nullptr);
    EXPECT_EQ(Director::instance().getRunningScene(), screenScene);

    platform->pressKey(KeyCode::Back);
    platform->step(1);
    EXPECT_EQ(screen->events, std::vector<std::string>{"back"});
    EXPECT_NE(Director::instance().getRunningScene(), screenScene);
    // The second back key belongs to the screen, so the dialog's close callback must not run
    // again.
    EXPECT_EQ(closed, 1);
}

TEST_F(ScreenLayerTest, ALayerAddedByHandInsideAScreenClosesAsADialog) {
    RefPtr<SampleLayer> screen = pushScreen();
    Scene* screenScene = screen->getScene();
    RefPtr<SampleLayer> dialog = createNode<SampleLayer>();
    ASSERT_NE(dialog, nullptr);
    // Uses addChild instead of showAsDialog, so the layer has to find out that it is a dialog from
    // where it sits. If it took itself for a screen, the back key would close the scene beneath.
    screen->addChild(dialog.get(), ScreenLayer::kDialogZOrder);
    platform->step(1);
    EXPECT_TRUE(dialog->isDialog());
    platform->pressKey(KeyCode::Back);
    platform->step(1);
    EXPECT_EQ(dialog->getParent(), nullptr);
    EXPECT_EQ(Director::instance().getRunningScene(), screenScene) << "the screen beneath stays";
}

TEST_F(ScreenLayerTest, ADialogTakesTheBackKeyEvenWhenItIgnoresIt) {
    RefPtr<SampleLayer> screen = pushScreen();
    RefPtr<SampleLayer> dialog = openDialog(screen.get());
    // The dialog does not act on the key, yet it must not pass it on: neither layer records
    // anything and the dialog stays open.
    dialog->setInputEnabled(false);
    platform->pressKey(KeyCode::Back);
    EXPECT_TRUE(dialog->events.empty());
    EXPECT_TRUE(screen->events.empty());
    EXPECT_NE(dialog->getParent(), nullptr);

    // A screen that lets the key pass hears nothing and stays.
    dialog->close();
    // With the dialog closed the screen is next in line for the key, so its empty event list now
    // comes from this setting.
    screen->setBackKeyEnabled(false);
    platform->pressKey(KeyCode::Back);
    EXPECT_TRUE(screen->events.empty());
    EXPECT_EQ(Director::instance().getRunningScene(), screen->getScene());
}

TEST_F(ScreenLayerTest, ADoubleTapRunsTheActionOnceAndAClosingLayerIgnoresClicks) {
    RefPtr<SampleLayer> screen = pushScreen();
    tap(screen.get(), "playButton");
    tap(screen.get(), "playButton");  // the next frames: part of a double tap
    EXPECT_EQ(screen->events, std::vector<std::string>{"play"});
    // Waits until the double-tap time has passed; the next tap then counts as a new one and gives
    // the second "play".
    platform->step(ScreenLayer::kDoubleTapFrames);
    tap(screen.get(), "playButton");
    EXPECT_EQ(screen->events, (std::vector<std::string>{"play", "play"}));

    RefPtr<SampleLayer> dialog = openDialog(screen.get());
    int closed = 0;
    dialog->setCloseCallback([&] { ++closed; });
    // This button's action closes the dialog, which runs the callback once. The extra close()
    // below comes after the double-tap time and must change nothing: one "shop", one callback, and
    // isClosing stays true.
    tap(dialog.get(), "shopButton");
    platform->step(ScreenLayer::kDoubleTapFrames);
    dialog->close();
    EXPECT_EQ(dialog->events, std::vector<std::string>{"shop"});
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(dialog->isClosing());
}

TEST_F(ScreenLayerTest, ADialogKeepsTouchesFromTheScreenBeneath) {
    RefPtr<SampleLayer> screen = pushScreen();
    RefPtr<SampleLayer> dialog = openDialog(screen.get());
    // The dialog's own button works; the screen's button under it hears nothing.
    tap(dialog.get(), "playButton");
    EXPECT_EQ(dialog->events, std::vector<std::string>{"play"});
    EXPECT_TRUE(screen->events.empty());
    // Nor where the dialog has nothing to tap.
    dialog->view().root()->findDescendantByName("playButton")->setVisible(false);
    // Without this wait the double-tap guard could be the reason why no new event appears, and the
    // check would prove nothing about the dialog.
    platform->step(ScreenLayer::kDoubleTapFrames);
    tap(screen.get(), "playButton");
    EXPECT_EQ(dialog->events, std::vector<std::string>{"play"});
    EXPECT_TRUE(screen->events.empty());
    dialog->close();
    platform->step(ScreenLayer::kDoubleTapFrames);
    // The same tap works once the dialog is closed, which shows that the dialog alone was holding
    // it back.
    tap(screen.get(), "playButton");
    EXPECT_EQ(screen->events, std::vector<std::string>{"play"});
}

TEST_F(ScreenLayerTest, AMissingOrWrongWidgetIsLoggedAndLeftOut) {
    RefPtr<SampleLayer> screen = pushScreen();
    // A missing name and a widget of the wrong type both give null, but each has its own log line,
    // so a mistake in a scene file can be told from one in the code.
    EXPECT_EQ(screen->findWidget<ui::Button>("noSuchButton"), nullptr);
    EXPECT_TRUE(log.contains("sample.csb has no widget named \"noSuchButton\""));
    EXPECT_EQ(screen->findWidget<ui::Text>("playButton"), nullptr);
    EXPECT_TRUE(log.contains("\"playButton\" is not a eng::ui::Text"));
    // setText gives null when there is no such widget and the widget itself when the text was set,
    // so callers can go on without it.
    EXPECT_EQ(screen->setText("noSuchText", "x"), nullptr);
    ASSERT_NE(screen->setText("titleText", "Hello"), nullptr);
    EXPECT_EQ(screen->findWidget<ui::Text>("titleText")->getString(), "Hello");

    // A scene file that cannot be read makes no layer.
    class Broken : public ScreenLayer {
    public:
        // Passes on the failed load, which is what makes createNode give null below.
        bool init() override { return initWithSceneFile("noSuchScene.csb"); }
    };
    EXPECT_EQ(createNode<Broken>(), nullptr);
}

TEST_F(ScreenLayerTest, AResizedWindowLaysTheScreenOutAgainAlsoWhenItWasCovered) {
    RefPtr<SampleLayer> screen = pushScreen();
    EXPECT_EQ(screen->view().root()->getContentSize().height, 480.f);
    // The width scale stays 640 / 320 = 2, so the new height is 1560 / 2 = 780 points.
    platform->setFrameSize({640.f, 1560.f});  // 20:9
    platform->step(1);
    EXPECT_EQ(screen->view().root()->getContentSize().height, 780.f);

    // The second screen covers the first, which was last laid out at 780 points, while the window
    // changes to 1280 / 2 = 640.
    RefPtr<SampleLayer> above = pushScreen();
    platform->setFrameSize({640.f, 1280.f});
    platform->step(1);
    EXPECT_EQ(above->view().root()->getContentSize().height, 640.f);
    above->close();
    platform->step(2);
    // Had the covered screen missed the change, it would come back with its old height of 780.
    EXPECT_EQ(screen->view().root()->getContentSize().height, 640.f);
}

}  // namespace
