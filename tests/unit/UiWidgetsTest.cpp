// The shared widgets and scene-file helpers: counting-up numbers that pop, rich text with house
// defaults, a page view that reports scrolling and page turns, animation nodes from scene files,
// back buttons, and the star balance text.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/RecordingAudio.h"
#include "engine/core/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Texture.h"
#include "engine/scenefile/SceneLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "platform/headless/HeadlessTextures.h"
#include "platform/headless/TtfTextRasterizer.h"
#include "progression/GameManager.h"
#include "progression/UserGameData.h"
#include "tests/support/ProgressionTestEnv.h"
#include "ui/AnimationHelper.h"
#include "ui/GameUI.h"
#include "ui/KvPageView.h"
#include "ui/PopTextAction.h"
#include "ui/RichTextLabel.h"
#include "ui/ViewHelper.h"

namespace {

// Gives each test a started game, an audio backend that records what is played, textures without a
// display and a running 320 by 480 scene. Tests move time forward through frames() and send
// touches through input(), then read the nodes and the recorded sounds.
class UiWidgetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The saved data carries the sound switch (on by default).
        mGame = std::make_unique<zwtest::StartedGame>();
        auto audio = std::make_unique<eng::RecordingAudio>();
        // The plain pointer is taken before the move, after which audio is empty. The engine owns
        // the backend from then on, so mAudio must not be deleted here and is valid just as long
        // as that backend stays installed.
        mAudio = audio.get();
        eng::AudioEngine::instance().setBackend(std::move(audio));
        eng::installHeadlessTextures();
        eng::installTtfTextRasterizer();
        const std::string fixtures = ZW_TEST_FIXTURES;
        eng::FileUtils::instance().setSearchPaths(
            {"", fixtures + "/ui/", fixtures + "/scenes/", std::string(ZW_SOURCE_ASSETS) + "/"});
        auto& director = eng::Director::instance();
        // Frame and design size have the same 2:3 shape, so a fixed width of 320 also gives a
        // height of 480 (960 / 2) and the positions used in the tests hold.
        director.setFrameSize(eng::Size(640, 960));
        director.setDesignResolutionSize(320, 480, eng::ResolutionPolicy::FixedWidth);
        mScene = eng::Scene::create();
        director.runWithScene(mScene);
        // A frame of zero length lets the director take up the scene without moving any action or
        // timeline forward.
        director.drawFrame(0.f);
    }
    void TearDown() override {
        // A test may leave a pushed scene behind, so the stack is unwound first, while textures,
        // rasteriser and game data are still there for the nodes being released.
        eng::Director::instance().popToRootScene();
        eng::TextureCache::instance().removeAllTextures();
        eng::uninstallTtfTextRasterizer();
        mGame.reset();
    }
    // Time in these tests is the number of frames times dt, not the clock: frames(30) is half a
    // second, and frames(15, 0.05f) is 0.75 s.
    void frames(int n, float dt = 1.f / 60.f) {
        for (int i = 0; i < n; ++i) eng::Director::instance().drawFrame(dt);
    }
    // Counts from the start of the test, as the recorded list is not cleared in between. Each
    // comparison adds 0 or 1.
    size_t coinSounds() const {
        size_t n = 0;
        for (const auto& f : mAudio->playedEffects()) n += f == "coin_5.mp3";
        return n;
    }
    eng::EventDispatcher& input() { return *eng::Director::instance().getEventDispatcher(); }

    std::unique_ptr<zwtest::StartedGame> mGame;
    eng::RecordingAudio* mAudio = nullptr;
    eng::RefPtr<eng::Scene> mScene;
};

// The count runs on host and the pop on text, so the number of actions on host tells when the
// count itself has ended. After 15 ticks the text still shows 0, the 16th shows 1, and the 17th
// finishes the action.
TEST_F(UiWidgetsTest, PopTextFromZeroToOneShowsOneOnTheSixteenthTickAndEndsOneTickLater) {
    eng::ui::Text* text = eng::ui::Text::create("0", "fonts/default.ttf", 20);
    eng::Node* host = eng::Node::create();
    mScene->addChild(text);
    mScene->addChild(host);
    AnimationHelper::popTextEffect(host, text, 0, 1);
    // One tick per 0.05 s frame.
    frames(15, 0.05f);
    EXPECT_EQ(text->getString(), "0");
    frames(1, 0.05f);
    EXPECT_EQ(text->getString(), "1");
    EXPECT_EQ(coinSounds(), 1u);
    // Read on the tick that changed the number, when the pop is at its largest; it then shrinks
    // back to the scale the text had before.
    EXPECT_FLOAT_EQ(text->getScale(), 1.7f);
    EXPECT_EQ(host->getNumberOfRunningActions(), 1u);
    frames(1, 0.05f);
    EXPECT_EQ(host->getNumberOfRunningActions(), 0u);
    // With the tick above, six ticks of 0.05 s have passed since the pop began, 0.30 s in all,
    // which is longer than the pop's 0.25 s.
    frames(5, 0.05f);
    EXPECT_FLOAT_EQ(text->getScale(), 1.f);  // popped back over 0.25 s
    EXPECT_EQ(coinSounds(), 1u);
}

// From 3 to 7 there are four new numbers, so four sounds: the starting 3 is already on show and
// makes none. The scale of 2 set at the start shows that a pop returns to the text's own scale and
// not to 1.
TEST_F(UiWidgetsTest, PopTextPopsEveryNewWholeNumberOnce) {
    eng::ui::Text* text = eng::ui::Text::create("3", "fonts/default.ttf", 20);
    text->setScale(2.f);
    mScene->addChild(text);
    std::vector<std::string> shown;
    // Runs on the text itself: popping must not stop the count.
    text->runAction(PopTextAction::create(text, 3, 7));
    for (int i = 0; i < 80; ++i) {
        frames(1);
        // Storing a value when it differs from the last one turns 80 frames into the sequence of
        // numbers shown, so a skipped number or a step backwards would fail the comparison below.
        if (shown.empty() || shown.back() != text->getString()) shown.push_back(text->getString());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"3", "4", "5", "6", "7"}));
    EXPECT_EQ(coinSounds(), 4u);
    // Half a second more lets the last pop finish, so that both the count and the pops are gone
    // from the text.
    frames(30);
    EXPECT_FLOAT_EQ(text->getScale(), 2.f);
    EXPECT_EQ(text->getNumberOfRunningActions(), 0u);
}

// The starting text is not a number, so a write of 5 would show even though start and end are
// equal. The action also does not finish by itself: it is still running after 120 frames, or 2
// seconds.
TEST_F(UiWidgetsTest, PopTextWithEqualEndsNeverChangesTheText) {
    eng::ui::Text* text = eng::ui::Text::create("keep", "fonts/default.ttf", 20);
    mScene->addChild(text);
    text->runAction(PopTextAction::create(text, 5, 5));
    frames(120);
    EXPECT_EQ(text->getString(), "keep");
    EXPECT_EQ(coinSounds(), 0u);
    EXPECT_EQ(text->getNumberOfRunningActions(), 1u);  // until its node stops it
}

// Three kinds of call give five elements: two texts, one line break, and two for the vertical
// spacing, which is an empty node of the given height followed by a line break of its own. Texts
// are tagged 1, 2 in the order they are added, while breaks carry -1 and the spacing node -2.
TEST_F(UiWidgetsTest, RichTextLabelAppendsWithHouseDefaults) {
    RichTextLabel* label = RichTextLabel::create();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->getDefaultColor(), eng::Color4B(255, 255, 255, 255));
    EXPECT_FLOAT_EQ(label->getFontSize(), 24.f);
    EXPECT_EQ(label->getFontName(), "fonts/default.ttf");
    EXPECT_TRUE(label->isIgnoreContentAdaptWithSize());

    label->add("plain");
    // A new font applies to what is added afterwards; the element already added keeps the font and
    // size it was made with, as the checks on plain show.
    label->setFont("Caviar_Dreams_Bold.ttf", 12);
    label->add("red", eng::Color4B(255, 0, 0, 128));
    label->addNewLine();
    label->addVertSpacing(8);
    const auto& elements = label->getElements();
    ASSERT_EQ(elements.size(), 5u);
    auto* plain = dynamic_cast<eng::ui::RichElementText*>(elements[0]);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->getTag(), 1);
    EXPECT_EQ(plain->getFontName(), "fonts/default.ttf");
    EXPECT_FLOAT_EQ(plain->getFontSize(), 24.f);
    EXPECT_EQ(plain->getOpacity(), 255);
    auto* red = dynamic_cast<eng::ui::RichElementText*>(elements[1]);
    ASSERT_TRUE(red);
    EXPECT_EQ(red->getTag(), 2);
    EXPECT_EQ(red->getColor(), eng::Color3B(255, 0, 0));
    // The colour's alpha is split off into the element's opacity, since the element's own colour
    // has no alpha.
    EXPECT_EQ(red->getOpacity(), 128);
    EXPECT_EQ(red->getFontName(), "Caviar_Dreams_Bold.ttf");
    EXPECT_FLOAT_EQ(red->getFontSize(), 12.f);
    EXPECT_EQ(elements[2]->getType(), eng::ui::RichElement::Type::NewLine);
    EXPECT_EQ(elements[2]->getTag(), -1);
    auto* gap = dynamic_cast<eng::ui::RichElementCustomNode*>(elements[3]);
    ASSERT_TRUE(gap);
    EXPECT_EQ(gap->getTag(), -2);
    EXPECT_FLOAT_EQ(gap->getNode()->getContentSize().height, 8.f);
    EXPECT_EQ(elements[4]->getTag(), -1);
}

// The listener must be called when a drag settles, whether or not the page changed, so code that
// waits for it also hears of a drag that went nowhere. Each turn is stored as the page index at
// the time of the event, and the scroll callback gives the x that goes from 0 to -320 for the
// second page.
TEST_F(UiWidgetsTest, PageViewRaisesPageTurningAlsoWhenSpringingBack) {
    KvPageView* pages = KvPageView::create();
    pages->setContentSize(eng::Size(320, 80));
    for (int i = 0; i < 3; ++i) {
        eng::ui::Layout* page = eng::ui::Layout::create();
        page->setContentSize(eng::Size(320, 80));
        pages->addPage(page);
    }
    mScene->addChild(pages);
    std::vector<long> turns;
    std::vector<float> xs;
    pages->addEventListener([&](eng::Ref* sender, eng::ui::PageView::EventType) {
        turns.push_back(static_cast<KvPageView*>(sender)->getCurrentPageIndex());
    });
    pages->setScrollCallback([&](eng::Ref*, const eng::Vec2& p) { xs.push_back(p.x); });
    frames(1);

    // A short, slow drag springs back to the first page.
    input().handleTouchBegan(0, {200, 40});
    // Ten moves of 3 units with three frames each carry the finger 30 units at about 60 units a
    // second, too short and too slow to turn a page 320 wide.
    for (int x = 197; x >= 170; x -= 3) {
        frames(3);
        input().handleTouchMoved(0, {float(x), 40});
    }
    frames(3);
    input().handleTouchEnded(0, {170, 40});
    frames(40);
    // One event although the page is still 0. The positions below show that the view did move,
    // past -10, and came back to 0.
    ASSERT_EQ(turns, (std::vector<long>{0}));
    ASSERT_FALSE(xs.empty());
    EXPECT_LT(*std::min_element(xs.begin(), xs.end()), -10.f);
    EXPECT_FLOAT_EQ(xs.back(), 0.f);

    // A long one turns to the second page.
    xs.clear();
    input().handleTouchBegan(1, {300, 40});
    // Here the finger covers 200 of the 320 units at about 600 units a second, well past half a
    // page.
    for (int x = 280; x >= 100; x -= 20) {
        frames(2);
        input().handleTouchMoved(1, {float(x), 40});
    }
    input().handleTouchEnded(1, {100, 40});
    frames(40);
    EXPECT_EQ(turns, (std::vector<long>{0, 1}));
    ASSERT_FALSE(xs.empty());
    EXPECT_FLOAT_EQ(xs.back(), -320.f);
}

// The callbacks add 1, 100 and 1000, so the single sum tells which of them ran and how often: 1
// means the first ran once and the others not at all within the 30 frames.
TEST_F(UiWidgetsTest, AnimationNodeRemovesItselfAtTheEndOnlyWhenNotLooping) {
    int ended = 0;
    // The reference keeps the node alive after it takes itself out of the scene, so its parent can
    // still be read at the end.
    eng::RefPtr<eng::Node> once(
        ViewHelper::createAnimationNode("puff.csb", "show", false, true, [&] { ++ended; }));
    ASSERT_TRUE(once);
    auto* timeline = dynamic_cast<eng::Timeline*>(once->getUserObject());
    ASSERT_TRUE(timeline);
    EXPECT_EQ(timeline->getCurrentAnimationName(), "show");
    mScene->addChild(once);

    // Asks for removal at the end as well, but a looping animation has no end, so it must stay in
    // the scene.
    eng::Node* looping =
        ViewHelper::createAnimationNode("puff.csb", "show", true, true, [&] { ended += 100; });
    mScene->addChild(looping);
    eng::Node* kept =
        ViewHelper::createAnimationNode("puff.csb", "hide", false, false, [&] { ended += 1000; });
    mScene->addChild(kept);

    frames(30);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(once->getParent(), nullptr);
    EXPECT_EQ(looping->getParent(), mScene.get());
    EXPECT_EQ(kept->getParent(), mScene.get());
}

// The two failures are told apart by their log lines: the first file gives no node at all, the
// second has no timeline to play. Either way the caller gets null and must check for it.
TEST_F(UiWidgetsTest, AnimationNodeFromAMissingFileOrTimelineIsNone) {
    zwtest::LogCapture log;  // the progression tests' capture
    EXPECT_EQ(ViewHelper::createAnimationNode("nothing.csb", "show", false, true, nullptr), nullptr);
    EXPECT_TRUE(log.contains("addCsbEffectByName. cannot create the node: nothing.csb"));
    EXPECT_EQ(ViewHelper::createAnimationNode("still.csb", "show", false, true, nullptr), nullptr);
    EXPECT_TRUE(log.contains("addCsbAnimeByName:. cannot create the timeLine: still.csb"));
}

// Removal drops the scene's hold on the dialog, so the test keeps its own reference; the button
// lives on as the dialog's child and is used again further down.
TEST_F(UiWidgetsTest, BackButtonPopsOrRemovesOnRelease) {
    eng::RefPtr<eng::Node> dialog(eng::Node::create());
    mScene->addChild(dialog);
    eng::ui::Button* close = eng::ui::Button::create("button_normal.png");
    ASSERT_TRUE(close);
    close->setPosition(100, 100);
    dialog->addChild(close);
    ViewHelper::addBackButtonListener(dialog, close, ViewHelper::BackHandleType::RemoveFromParent);
    frames(1);
    input().handleTouchBegan(0, {100, 100});
    EXPECT_EQ(dialog->getParent(), mScene.get());  // not on touch down
    input().handleTouchEnded(0, {100, 100});
    EXPECT_EQ(dialog->getParent(), nullptr);

    auto& director = eng::Director::instance();
    eng::Scene* pushed = eng::Scene::create();
    eng::ui::Button* back = eng::ui::Button::create("button_normal.png");
    back->setPosition(100, 100);
    pushed->addChild(back);
    // Popping a scene needs no node to act on, so null is passed for it here.
    ViewHelper::addBackButtonListener(nullptr, back, ViewHelper::BackHandleType::PopScene);
    director.pushScene(pushed);
    // The pushed scene must be running before its button can take touches, and the pop is likewise
    // given a frame before the stack is counted.
    frames(1);
    EXPECT_EQ(director.getSceneStackSize(), 2u);
    input().handleTouchBegan(0, {100, 100});
    input().handleTouchEnded(0, {100, 100});
    frames(1);
    EXPECT_EQ(director.getSceneStackSize(), 1u);

    ViewHelper::addBackButtonListener(nullptr, nullptr, ViewHelper::BackHandleType::PopScene);  // ignored
    ViewHelper::setWidgetSwallowTouches(close, false);
    EXPECT_FALSE(close->isSwallowTouches());
    // A plain node is not a widget and has no such switch; this call and the one with null must
    // simply return.
    ViewHelper::setWidgetSwallowTouches(eng::Node::create(), false);
    ViewHelper::setWidgetSwallowTouches(nullptr, true);
}

// The balance is written into the child named "value", so the name given to addChild is what links
// the bar to the update.
TEST_F(UiWidgetsTest, ButtonsAndTheStarBalance) {
    eng::ui::Button* button = ViewHelper::createButton("Go", 18, eng::Color3B(10, 20, 30));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->getTitleText(), "Go");
    EXPECT_FLOAT_EQ(button->getTitleFontSize(), 18.f);
    EXPECT_EQ(button->getTitleColor(), eng::Color3B(10, 20, 30));

    eng::Node* bar = eng::Node::create();
    eng::ui::Text* value = eng::ui::Text::create("", "fonts/default.ttf", 12);
    bar->addChild(value, 0, "value");
    GameManager::instance()->getUserData()->addCoin(42);
    GameUI::updateStarValue(bar);
    // Compared with the total and not with 42, so the test does not depend on the balance the game
    // starts with.
    EXPECT_EQ(value->getString(), std::to_string(GameManager::instance()->getUserData()->getTotalCoin()));
    // A bar without that child, and no bar at all, must both be accepted.
    GameUI::updateStarValue(eng::Node::create());
    GameUI::updateStarValue(nullptr);
}

}  // namespace
