// View helpers on engine nodes: pie sectors by bearing and their segment counts, the circular
// mask's sectors at 0, 50 and 100 percent, lines into draw nodes, and the fading alert.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/nodes/DrawNode.h"
#include "engine/nodes/Label.h"
#include "engine/render/Renderer.h"
#include "platform/headless/TtfTextRasterizer.h"
#include "ui/CircularMaskNode.h"
#include "ui/ViewHelper.h"

namespace {

// Checks drawing helpers by the geometry they produce rather than by pixels. A node is visited
// with a renderer that only collects triangles, and the tests then ask for the total area or
// whether a point is covered. The alert test instead drives the shared Director frame by frame and
// follows the label from creation to removal.
struct Triangle {
    eng::Vec2 a, b, c;
};

// Collects the triangles a node draws.
struct TriangleRecorder : eng::Renderer {
    std::vector<Triangle> triangles;
    void drawTriangles(const eng::DrawState&, const eng::Vertex* v, size_t count, const uint16_t* indices,
                       size_t indexCount) override {
        // The indices are read in threes, and an incomplete group at the end is ignored. Only the
        // positions are kept.
        for (size_t i = 0; i + 2 < indexCount; i += 3) {
            const eng::Vertex& a = v[indices[i]];
            const eng::Vertex& b = v[indices[i + 1]];
            const eng::Vertex& c = v[indices[i + 2]];
            triangles.push_back({{a.x, a.y}, {b.x, b.y}, {c.x, c.y}});
        }
    }
    // Each triangle adds half the absolute cross product of two edges, so its winding does not
    // matter. Overlapping triangles would be counted twice, which lets the area checks notice a
    // sector drawn over itself.
    float area() const {
        float total = 0.f;
        for (const auto& t : triangles) {
            total += std::fabs((t.b.x - t.a.x) * (t.c.y - t.a.y) - (t.c.x - t.a.x) * (t.b.y - t.a.y)) * 0.5f;
        }
        return total;
    }
    // A point is inside when it lies on the same side of the three edges. For the triangle (0,0),
    // (10,0), (0,10), the point (1,1) gives 10, 80 and 10, so it is covered; (20,1) gives 10 and
    // then -110, and the mixed signs rule it out. A point exactly on an edge counts as covered.
    bool covers(const eng::Vec2& p) const {
        for (const auto& t : triangles) {
            auto side = [](const eng::Vec2& o, const eng::Vec2& a, const eng::Vec2& b) {
                return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
            };
            const float d1 = side(p, t.a, t.b), d2 = side(p, t.b, t.c), d3 = side(p, t.c, t.a);
            const bool neg = d1 < 0 || d2 < 0 || d3<0, pos = d1> 0 || d2 > 0 || d3 > 0;
            if (!(neg && pos)) return true;
        }
        return false;
    }
};

TriangleRecorder record(eng::Node* node) {
    TriangleRecorder r;
    // The identity transform adds no parent offset or scale to the recorded positions.
    node->visit(r, eng::AffineTransform::identity(), 255, eng::Color3B::WHITE);
    return r;
}

TEST(ViewHelperTest, BearingsPointUpAndTurnClockwise) {
    struct Case {
        float bearing;
        // The last row shows that negative bearings work: -90 points the same way as 270.
        eng::Vec2 expected;
    } cases[] = {{0, {0, 10}}, {90, {10, 0}}, {180, {0, -10}}, {270, {-10, 0}}, {-90, {-10, 0}}};
    for (const auto& c : cases) {
        eng::Vec2 v = ViewHelper::convertBearingCoordinate(10, c.bearing);
        EXPECT_NEAR(v.x, c.expected.x, 1e-4) << c.bearing;
        EXPECT_NEAR(v.y, c.expected.y, 1e-4) << c.bearing;
    }
}

TEST(ViewHelperTest, PieUsesOneSegmentPerTwoDegreesAndAtLeastFive) {
    struct Case {
        float start, end;
        int segments;
    } cases[] = {{0, 6, 5}, {0, 10, 5}, {0, 11, 5}, {0, 12, 6}, {0, 360, 180}, {90, 270, 90}, {0, 0, 5}};
    for (const auto& c : cases) {
        EXPECT_EQ(ViewHelper::pieSegmentCount(c.end - c.start), c.segments) << c.start << ".." << c.end;
        eng::DrawNode* node = eng::DrawNode::create();
        ViewHelper::drawPie(node, 10, c.start, c.end, eng::Color4F(1, 0, 0, 1), {5, 5});
        // The centre and segments + 1 arc points, no border.
        EXPECT_EQ(node->getVertexCount(), size_t(c.segments + 2)) << c.start << ".." << c.end;
    }
    ViewHelper::drawPie(nullptr, 10, 0, 90, eng::Color4F(1, 0, 0, 1), {0, 0});  // ignored
}

TEST(ViewHelperTest, LineIsASegmentOfTheGivenWidth) {
    eng::DrawNode* node = eng::DrawNode::create();
    ViewHelper::drawLine(node, {0, 0}, {100, 0}, 4, eng::Color4F(1, 1, 1, 1));
    TriangleRecorder r = record(node);
    // A width of 4 reaches 2 to each side of the line, so 1.9 is inside and 2.1 is outside.
    EXPECT_TRUE(r.covers({50, 1.9f}));
    EXPECT_FALSE(r.covers({50, 2.1f}));
    ViewHelper::drawLine(nullptr, {0, 0}, {1, 1}, 1, eng::Color4F(1, 1, 1, 1));
}

TEST(ViewHelperTest, CircularMaskSectorsFollowThePercentage) {
    CircularMaskNode* mask = CircularMaskNode::create();
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->getContentSize(), eng::Size(100, 100));
    EXPECT_EQ(mask->getStencil(), mask->getStencilDrawNode());
    // With a 100 by 100 content size this is 200, longer than the content's diagonal, so a full
    // sector reaches past the corners.
    const float r = 200.f;  // content width + height
    const float pi = float(M_PI);

    mask->updateAngleByPercent(0);
    TriangleRecorder none = record(mask->getStencilDrawNode());
    EXPECT_NEAR(none.area(), 0.f, 1e-3);
    EXPECT_EQ(mask->getStencilDrawNode()->getVertexCount(), 7u);  // five zero-width segments

    mask->updateAngleByPercent(50);
    EXPECT_FLOAT_EQ(mask->getEndAngle(), 180.f);
    TriangleRecorder half = record(mask->getStencilDrawNode());
    // The arc is made of straight pieces and encloses slightly less than a true half disc, hence
    // the one percent tolerance.
    EXPECT_NEAR(half.area(), pi * r * r / 2.f, pi * r * r * 0.01f);
    EXPECT_TRUE(half.covers({50, 0.5f}));
    EXPECT_TRUE(half.covers({30, 150}));
    EXPECT_TRUE(half.covers({30, -150}));
    EXPECT_FALSE(half.covers({-50, 10}));

    mask->updateAngleByPercent(100);
    TriangleRecorder full = record(mask->getStencilDrawNode());
    EXPECT_NEAR(full.area(), pi * r * r, pi * r * r * 0.01f);
    EXPECT_TRUE(full.covers({-50, 10}));
    EXPECT_TRUE(full.covers({-50, -10}));

    // The start bearing stays; the sector runs clockwise from it.
    mask->updateAngle(90, 180);
    // From 90 to 180 the sector runs from right to down, so it covers the lower right and not the
    // upper right.
    TriangleRecorder quarter = record(mask->getStencilDrawNode());
    EXPECT_TRUE(quarter.covers({50, -50}));
    EXPECT_FALSE(quarter.covers({50, 50}));
    // A quarter of 360 is 90 degrees, added to the start bearing of 90.
    mask->updateAngleByPercent(25);
    EXPECT_FLOAT_EQ(mask->getStartAngle(), 90.f);
    EXPECT_FLOAT_EQ(mask->getEndAngle(), 180.f);
}

TEST(ViewHelperTest, FadeAlertWrapsCentredAndIsGoneAfterOneAndAHalfSeconds) {
    // The label needs a rasterizer to measure and wrap its text. It is installed for the whole
    // process, so the test removes it at the end.
    ASSERT_TRUE(eng::installTtfTextRasterizer());
    auto& director = eng::Director::instance();
    director.setFrameSize(eng::Size(640, 960));
    director.setDesignResolutionSize(320, 480, eng::ResolutionPolicy::FixedWidth);
    eng::FileUtils::instance().setSearchPaths(
        {std::string(ZW_SOURCE_ASSETS) + "/", std::string(ZW_SOURCE_ASSETS) + "/fonts/"});
    eng::RefPtr<eng::Scene> scene = eng::Scene::create();
    director.runWithScene(scene);
    director.drawFrame(0.f);

    const std::string longText =
        "Not enough energy! Collect some more stars and potions before you draw again";
    ViewHelper::showFadeAlert(scene, longText, 200.f, 20.f, eng::Color3B(255, 0, 0));
    ASSERT_EQ(scene->getChildrenCount(), 1u);
    auto* label = dynamic_cast<eng::Label*>(scene->getChildren().front());
    ASSERT_TRUE(label);
    EXPECT_EQ(label->getPosition(), eng::Vec2(160, 200));
    // The text is laid out at twice its size and shown at half scale: font 20 becomes 40, and a
    // wrap width of half the 320 point screen, 160, becomes 320.
    EXPECT_FLOAT_EQ(label->getScale(), 0.5f);
    EXPECT_FLOAT_EQ(label->getFontSize(), 40.f);
    EXPECT_FLOAT_EQ(label->getMaxLineWidth(), 320.f);
    EXPECT_EQ(label->getHorizontalAlignment(), eng::TextHAlignment::Center);
    EXPECT_EQ(label->getTextColor(), eng::Color4B(255, 0, 0, 255));
    EXPECT_GT(label->getLineCount(), 1);
    EXPECT_LE(label->getContentSize().width * 0.5f, 160.f);

    // The extra reference keeps the label valid for the opacity checks even if the scene drops it
    // early.
    eng::RefPtr<eng::Label> keep(label);
    // Sixty frames are the full second at full opacity, and 15 more reach 1.25 s, inside the fade.
    // The last 16 make 91 frames, one past 1.5 s, so the removal has had a frame to happen.
    for (int i = 0; i < 60; ++i) director.drawFrame(1.f / 60.f);
    EXPECT_EQ(label->getOpacity(), 255);
    for (int i = 0; i < 15; ++i) director.drawFrame(1.f / 60.f);
    EXPECT_LT(label->getOpacity(), 255);
    EXPECT_GT(label->getOpacity(), 0);
    for (int i = 0; i < 16; ++i) director.drawFrame(1.f / 60.f);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    eng::uninstallTtfTextRasterizer();
}

}  // namespace
