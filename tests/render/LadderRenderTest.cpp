// The ladder drawn for real: four dashed vertical lines over the whole height and route lines of
// generated and drawn segments along their slopes, nothing in between. With ZW_LADDER_SHOT set to
// a file name the frame is also saved as a PNG to look at.
#include <cstdlib>
#include <string>

#include "engine/nodes/LayerColor.h"
#include "engine/render/Texture.h"
#include "tests/render/RenderFixture.h"
#include "world/GameMap.h"
#include "world/RouteLineNode.h"

namespace {

class LadderRenderTest : public RenderFixture {
protected:
    bool lit(int x, int y) const {
        const eng::Color4B c = px(x, y);
        return c.r + c.g + c.b > 200;
    }
    // How many points of the line from a to b (sampled every point) have a lit pixel within 2 points.
    int litAlong(eng::Vec2 a, eng::Vec2 b) const {
        const int steps = int(a.distance(b));
        int n = 0;
        for (int i = 0; i <= steps; ++i) {
            const eng::Vec2 p = a + (b - a) * (float(i) / float(steps));
            bool any = false;
            for (int dx = -2; dx <= 2 && !any; ++dx) any = lit(int(p.x) + dx, int(p.y));
            n += any;
        }
        return n;
    }
};

TEST_F(LadderRenderTest, VerticalLinesAndSegmentsAreDrawnWhereTheyAre) {
    eng::FileUtils::instance().setSearchPaths(
        {std::string(ZW_SOURCE_ASSETS) + "/res/", std::string(ZW_SOURCE_ASSETS) + "/"});
    eng::Scene* scene = eng::Scene::create();
    scene->addChild(eng::LayerColor::create(eng::Color4B(16, 20, 48, 255)));
    GameMap* map = GameMap::create();
    ASSERT_TRUE(map);
    scene->addChild(map);
    map->addSlopeLine(MapLine::create(MapLine::Type::Generated, 25, 150, 115, 150));
    map->addSlopeLine(eng::Vec2(115, 200), eng::Vec2(205, 260));
    map->addSlopeLine(MapLine::create(MapLine::Type::Generated, 205, 330, 295, 330));
    map->addSlopeLine(eng::Vec2(295, 380), eng::Vec2(205, 420));
    drawScene(scene);
    if (HasFatalFailure()) return;
    if (const char* shot = std::getenv("ZW_LADDER_SHOT")) {
        const auto& rgba = mRenderer.getCapture();
        EXPECT_TRUE(eng::TextureCache::instance().getBackend().savePng(shot, rgba.data(), kWidth, kHeight));
    }

    // Dashes: most of each vertical line is lit, from the bottom to the top of the screen.
    for (int x : map->getVertLines()) {
        const int n = litAlong(eng::Vec2(float(x), 2), eng::Vec2(float(x), 477));
        EXPECT_GT(n, 475 / 3) << "x=" << x;
    }
    // The segments follow their own paths.
    EXPECT_GT(litAlong({35, 150}, {105, 150}), 70 / 3);
    EXPECT_GT(litAlong({125, 206.7f}, {195, 253.3f}), 84 / 3);
    EXPECT_GT(litAlong({285, 384.4f}, {215, 415.6f}), 76 / 3);
    // Nothing between the lines elsewhere.
    EXPECT_EQ(litAlong({40, 300}, {100, 300}), 0);
    EXPECT_EQ(litAlong({130, 100}, {190, 100}), 0);
    EXPECT_EQ(litAlong({220, 250}, {280, 250}), 0);
}

}  // namespace
