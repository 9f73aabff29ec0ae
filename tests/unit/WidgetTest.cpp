// Widgets on their own: rich text line building, scroll view bounds and bouncing, buttons made in
// code, text areas, progress bars drawn frame after frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/RichText.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiDraw.h"
#include "platform/headless/HeadlessPlatform.h"

using namespace eng;

namespace {
// Runs widgets under a headless platform that supplies text measuring, touches and stepped time.
// Layout tests change a widget and read its size back at once; touch tests put it in a running
// scene, step once and then send drags or taps. The loading bar is visited with a renderer that
// stores its quad, so no window is needed. SetUp and TearDown give each test its own platform and
// Director.
class Widgets : public ::testing::Test {
protected:
    void SetUp() override {
        platform = std::make_unique<HeadlessPlatform>();
        platform->install();
        // The asset root lets the tests name pictures relative to the source assets, as the
        // loading bar does.
        FileUtils::instance().setAssetsRoot(ZW_SOURCE_ASSETS);
        FileUtils::instance().setSearchPaths({""});
    }
    void TearDown() override {
        // The Director goes first, while the platform it ran on is still there.
        Director::destroyInstance();
        platform.reset();
    }
    std::unique_ptr<HeadlessPlatform> platform;
};

// Expected widths are measured rather than written as numbers, so they follow the font in use.
float width(const std::string& text, float size = 20.f) {
    return ui::draw::measureText(text, "", size);
}
}  // namespace

TEST_F(Widgets, RichTextAdaptsToItsContentAndWrapsAtTheWrapWidth) {
    ASSERT_GT(width("abc"), 0.f) << "text is measured headless";
    auto* rich = ui::RichText::create();
    rich->pushBackElement(ui::RichElementText::create(1, Color3B::WHITE, 255, "12", "", 20.f));
    rich->pushBackElement(ui::RichElementText::create(2, Color3B{49, 216, 212}, 255, "/30", "", 20.f));
    EXPECT_EQ(rich->getLineCount(), 1u);
    EXPECT_EQ(rich->getPlainText(), "12/30");
    EXPECT_NEAR(rich->getContentSize().width, width("12") + width("/30"), 0.5f);

    // An explicit line break ends the first line even though its text would leave room.
    rich->pushBackElement(ui::RichElementNewLine::create(-1, Color3B::WHITE, 255));
    auto* spacer = Node::create();
    spacer->setContentSize({40.f, 30.f});
    rich->pushBackElement(ui::RichElementCustomNode::create(-2, Color3B::WHITE, 255, spacer));
    EXPECT_EQ(rich->getLineCount(), 2u);
    EXPECT_EQ(spacer->getParent(), rich);
    EXPECT_FLOAT_EQ(spacer->getPositionY(), 0.f);  // the second line is at the bottom
    const float firstLine = rich->getContentSize().height - 30.f;
    EXPECT_GT(firstLine, 0.f);

    // A wrap width breaks between words; a word longer than a line is cut.
    rich->removeAllElements();
    EXPECT_EQ(spacer->getParent(), nullptr);
    // The extra point keeps rounding from pushing the last of the three words onto the next line.
    const float wrap = width("Unlock ten dogs") + 1.f;
    rich->setWrapWidth(wrap);
    rich->pushBackElement(ui::RichElementText::create(1, Color3B::WHITE, 255,
                                                      "Unlock ten dogs to open the next planet", "", 20.f));
    EXPECT_GE(rich->getLineCount(), 2u);
    EXPECT_LE(rich->getContentSize().width, wrap);
    // The break takes the place of the space between the words, so the plain text has a newline
    // there and no trailing blank.
    EXPECT_EQ(rich->getPlainText().substr(0, std::string("Unlock ten dogs\n").size()), "Unlock ten dogs\n");
    rich->removeAllElements();
    rich->pushBackElement(
        ui::RichElementText::create(1, Color3B::WHITE, 255, std::string(60, 'w'), "", 20.f));
    EXPECT_GE(rich->getLineCount(), 2u);
    EXPECT_LE(rich->getContentSize().width, wrap);

    // Without content adaptation the widget keeps its size and wraps at its width.
    rich->setWrapWidth(0.f);
    rich->ignoreContentAdaptWithSize(false);
    rich->setContentSize({wrap, 200.f});
    rich->formatText();
    EXPECT_EQ(rich->getContentSize(), Size(wrap, 200.f));
    EXPECT_GE(rich->getLineCount(), 2u);
}

TEST_F(Widgets, ScrollViewBouncesBackAndReportsTheEnd) {
    Scene* scene = Scene::create();
    auto* view = ui::ScrollView::create();
    view->setContentSize({100.f, 100.f});
    view->setInnerContainerSize({100.f, 400.f});
    view->setPosition(50.f, 50.f);
    scene->addChild(view);
    Director::instance().runWithScene(scene);
    platform->step(1);
    // The content is 400 high in a view of 100, so its position runs from 100 - 400 = -300 at the
    // top to 0 at the bottom.
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y, -300.f);  // the top of the content shows
    std::vector<ui::ScrollView::EventType> events;
    // The listener is added after the first step, so the list holds only what the drag and the
    // spring back report.
    view->addEventListener([&](Ref*, ui::ScrollView::EventType t) { events.push_back(t); });

    // Pulled down past the top edge: it overshoots with resistance, then springs back.
    platform->drag({100.f, 80.f}, {100.f, 40.f}, 4);
    EXPECT_LT(view->getInnerContainerPosition().y, -300.f);
    EXPECT_GT(view->getInnerContainerPosition().y, -340.f);
    platform->step(30);
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y, -300.f);
    ASSERT_FALSE(events.empty());
    // The end of the automatic scroll must be reported last, after the bounce, so that a listener
    // can take it as the sign that the content rests.
    EXPECT_EQ(events.back(), ui::ScrollView::EventType::AutoscrollEnded);
    EXPECT_NE(std::find(events.begin(), events.end(), ui::ScrollView::EventType::BounceTop), events.end());

    // Without bounce the content stops at the edge.
    view->setBounceEnabled(false);
    platform->drag({100.f, 80.f}, {100.f, 40.f}, 4);
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y, -300.f);

    view->scrollToBottom(0.5f, true);
    // Half a second is 30 steps of 1/60 s; one more lets the scroll arrive.
    platform->step(31);
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y, 0.f);
    view->jumpToPercentVertical(50.f);
    // Half of the 300 point range gives -150.
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y, -150.f);
    // With no direction the drag is ignored. It moves upward from mid-range, where the content
    // would otherwise be free to follow.
    view->setDirection(ui::ScrollView::Direction::None);
    platform->drag({100.f, 60.f}, {100.f, 140.f}, 4);
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y, -150.f);
}

TEST_F(Widgets, ButtonMadeInCodeTakesItsTitlesSizeAndClicks) {
    auto* b = ui::Button::create();
    b->setTitleText("Retry");
    b->setTitleFontSize(30.f);
    b->setTitleColor(Color3B{255, 200, 0});
    EXPECT_GT(b->getContentSize().width, 0.f);
    // The width follows the title at its final size of 30, although the text was set before the
    // font size.
    EXPECT_NEAR(b->getContentSize().width, width("Retry", 30.f), 0.5f);
    EXPECT_EQ(b->getTitleColor(), (Color3B{255, 200, 0}));
    Scene* scene = Scene::create();
    b->setPosition(160.f, 240.f);
    scene->addChild(b);
    Director::instance().runWithScene(scene);
    platform->step(1);
    int clicks = 0;
    b->addClickEventListener([&](Ref*) { ++clicks; });
    platform->tap({160.f, 240.f});
    EXPECT_EQ(clicks, 1);
    b->setTouchEnabled(false);
    // A disabled button must not count the second tap, so the total stays at 1.
    platform->tap({160.f, 240.f});
    EXPECT_EQ(clicks, 1);
}

TEST_F(Widgets, TextAdaptsOrWrapsInItsArea) {
    auto* t = ui::Text::create("Stars", "", 20.f);
    EXPECT_NEAR(t->getContentSize().width, width("Stars"), 0.5f);
    t->setString("Stars collected");
    EXPECT_NEAR(t->getContentSize().width, width("Stars collected"), 0.5f);
    t->setFontSize(40.f);
    EXPECT_NEAR(t->getContentSize().width, width("Stars collected", 40.f), 0.5f);
    // The area fits the first word but not both, which forces a second line. Setting an area also
    // turns off adaptation to the text, so the widget reports the area as its size.
    t->setTextAreaSize({width("Stars", 40.f) + 2.f, 300.f});
    EXPECT_FALSE(t->isIgnoreContentAdaptWithSize());
    EXPECT_EQ(t->getContentSize(), Size(width("Stars", 40.f) + 2.f, 300.f));
    EXPECT_GT(t->getTextSize().height, 40.f);  // two lines
    // Turning adaptation back on drops the area, and the text is one line again.
    t->ignoreContentAdaptWithSize(true);
    EXPECT_NEAR(t->getContentSize().width, width("Stars collected", 40.f), 0.5f);
}

namespace {
// Keeps the last quad it is given (the renderer of a run without a window draws nothing).
class LastQuad : public Renderer {
public:
    // Keeps the first four vertices of the latest call that has a quad. An empty call leaves the
    // stored quad alone, so the test clears it before each draw.
    void drawQuads(const DrawState&, const Vertex* v, size_t quadCount) override {
        if (quadCount) quad.assign(v, v + 4);
    }
    std::vector<Vertex> quad;
};
}  // namespace

TEST_F(Widgets, LoadingBarShowsItsPercentOfTheWholePictureOnEveryDraw) {
    // bar_fill.png is 200 x 24, stretched here over 100 x 12.
    auto* bar = ui::LoadingBar::create("res/guiImage/bar_fill.png", 100.f);
    ASSERT_NE(bar, nullptr);
    // The test holds its own reference while it draws the bar outside any scene, and gives it back
    // at the end.
    bar->retain();
    // With the anchor at the lower left corner, the quad's positions start at 0 and can be
    // compared directly.
    bar->setAnchorPoint(Vec2::ZERO);
    bar->setContentSize({100.f, 12.f});
    // Draw by draw: percent, side, the span of the quad in points and of its texture coordinates.
    const struct {
        // Positions are in points and texture coordinates are shares of the picture. 75 percent
        // from the left spans 0 to 75 and 0 to 0.75; from the right it starts at 100 - 75 = 25, so
        // u starts at 0.25. Repeated rows catch a crop applied to the previous crop, which would
        // give 0.75 x 0.75 = 0.5625.
        float percent;
        bool fromRight;
        float x0, x1, u0, u1;
    } draws[] = {{75, false, 0, 75, 0, 0.75f},    {75, false, 0, 75, 0, 0.75f},
                 {75, false, 0, 75, 0, 0.75f},    {30, false, 0, 30, 0, 0.3f},
                 {100, false, 0, 100, 0, 1.f},    {75, true, 25, 100, 0.25f, 1.f},
                 {75, true, 25, 100, 0.25f, 1.f}, {20, false, 0, 20, 0, 0.2f}};
    LastQuad renderer;
    for (const auto& d : draws) {
        SCOPED_TRACE(testing::Message() << d.percent << (d.fromRight ? "% from the right" : "%"));
        bar->setPercent(d.percent);
        bar->setDirection(d.fromRight ? ui::LoadingBar::Direction::Right : ui::LoadingBar::Direction::Left);
        renderer.quad.clear();
        bar->visit(renderer, AffineTransform::identity(), 255, Color3B::WHITE);
        ASSERT_EQ(renderer.quad.size(), 4u);
        // The quad's corners are ordered with the lower left first and the upper right last, so
        // these two give its whole span.
        const Vertex &bl = renderer.quad[0], &tr = renderer.quad[3];
        EXPECT_NEAR(bl.x, d.x0, 0.01f);
        EXPECT_NEAR(tr.x, d.x1, 0.01f);
        EXPECT_NEAR(bl.y, 0.f, 0.01f);
        EXPECT_NEAR(tr.y, 12.f, 0.01f);
        EXPECT_NEAR(bl.u, d.u0, 1e-4f);
        EXPECT_NEAR(tr.u, d.u1, 1e-4f);
    }
    bar->setPercent(0.f);
    renderer.quad.clear();
    bar->visit(renderer, AffineTransform::identity(), 255, Color3B::WHITE);
    // At 0 percent no quad is sent at all, not even one of zero width.
    EXPECT_TRUE(renderer.quad.empty());
    bar->release();
}
