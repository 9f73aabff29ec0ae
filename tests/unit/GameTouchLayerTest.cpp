// The game's touch layer with the real map behind a test delegate: snapping the start, the
// pending line's colour and target marker, refusals without energy or without a target, and
// letting touches through while disabled.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/audio/RecordingAudio.h"
#include "engine/core/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/io/FileUtils.h"
#include "engine/nodes/DrawNode.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Texture.h"
#include "platform/headless/HeadlessTextures.h"
#include "tests/support/ProgressionTestEnv.h"
#include "world/GameMap.h"
#include "world/GameTouchLayer.h"

namespace {

// Stands in for the game world as the layer's delegate. Questions about where lines are go to a
// real GameMap, so snapping and crossing use the game's own geometry, while the energy answer is a
// plain switch and every drawing request is recorded for the tests to read. The map has to be set
// before the first touch, since the calls go straight through it.
struct FakeWorld : GameTouchLayer::Delegate {
    eng::RefPtr<GameMap> map;
    bool energy = true;
    int alerts = 0;
    // Start and end of each slope as the layer handed them over, after snapping and after the
    // crossing was worked out.
    std::vector<std::pair<eng::Vec2, eng::Vec2>> slopes;
    std::vector<eng::Vec2> horis;

    bool canPlayerDrawALine() override { return energy; }
    float getClostestLineX(float x) override { return map->getClostestLineX(x); }
    eng::Vec2 getIntersectPoint(const eng::Vec2& from, const eng::Vec2& to) override {
        return map->getIntersectPoint(from, to);
    }
    void showNotEnoughEnergyAlert() override { ++alerts; }
    void drawAPlayingSlopeLine(const eng::Vec2& from, const eng::Vec2& to) override {
        slopes.emplace_back(from, to);
        // The line goes into the real map as well as the record, so a test can check what the map
        // made of it through getHoriLines().
        map->addSlopeLine(from, to);
    }
    // Recorded only: the map stays as it was, so tap lines are checked through this list and not
    // through the map.
    void drawAPlayingHoriLine(const eng::Vec2& p) override { horis.push_back(p); }
};

class GameTouchLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Sounds play only with the saved sound switch, so the saved data must be there.
        mGame = std::make_unique<zwtest::StartedGame>();
        auto audio = std::make_unique<eng::RecordingAudio>();
        // The engine takes ownership of the recorder two lines down; this plain pointer only reads
        // what was played and is good while that backend stays installed.
        mAudio = audio.get();
        eng::AudioEngine::instance().setBackend(std::move(audio));
        eng::installHeadlessTextures();
        eng::FileUtils::instance().setSearchPaths({std::string(ZW_SOURCE_ASSETS) + "/res/"});
        auto& director = eng::Director::instance();
        // A 640 x 960 frame at a fixed design width of 320 gives a 320 x 480 design area, the
        // units in which the touch points and line positions below are written.
        director.setFrameSize(eng::Size(640, 960));
        director.setDesignResolutionSize(320, 480, eng::ResolutionPolicy::FixedWidth);
        mScene = eng::Scene::create();
        mWorld.map = GameMap::create();
        mScene->addChild(mWorld.map);
        mLayer = GameTouchLayer::create();
        // The layer gets the address of a fixture member. mWorld is declared before mLayer, so it
        // is destroyed after the fixture's own reference to the layer.
        mLayer->setDelegate(&mWorld);
        mScene->addChild(mLayer);
        director.runWithScene(mScene);
        // One frame with no elapsed time brings the scene up before a test sends touches, without
        // advancing any fade.
        director.drawFrame(0.f);
    }
    void TearDown() override {
        // The cache is a shared instance, so it is emptied here to keep this case's headless
        // textures from reaching the next one.
        eng::TextureCache::instance().removeAllTextures();
        mGame.reset();
    }
    // Counts how often the refusal sound was played. The comparison adds 1 for a match and 0
    // otherwise, so other effects in the record do not matter.
    size_t refusals() const {
        size_t n = 0;
        for (const auto& f : mAudio->playedEffects()) n += f == "general_btn_05.mp3";
        return n;
    }

    eng::EventDispatcher& input() { return *eng::Director::instance().getEventDispatcher(); }
    // Runs n frames of 1/60 s each, so fade times turn into frame counts: 12 frames are 0.2 s, 18
    // are 0.3 s.
    void frames(int n) {
        for (int i = 0; i < n; ++i) eng::Director::instance().drawFrame(1.f / 60.f);
    }

    std::unique_ptr<zwtest::StartedGame> mGame;
    eng::RecordingAudio* mAudio = nullptr;
    FakeWorld mWorld;
    eng::RefPtr<eng::Scene> mScene;
    eng::RefPtr<GameTouchLayer> mLayer;
};

TEST_F(GameTouchLayerTest, DefaultsOfTheGameLayer) {
    EXPECT_EQ(mLayer->getType(), GameTouchLayer::Type::SlopeLine);
    EXPECT_TRUE(mLayer->getEnable());
    EXPECT_FLOAT_EQ(mLayer->getDoubleTapInterval(), 0.f);
    EXPECT_FLOAT_EQ(mLayer->getLongTapTime(), 0.f);
    EXPECT_FLOAT_EQ(mLayer->getStartIndicator()->getScale(), 0.4f);
    // A marker is hidden by opacity 0, not by removing it, so the tests read opacity to tell
    // whether it shows.
    EXPECT_EQ(mLayer->getStartIndicator()->getOpacity(), 0);
    EXPECT_EQ(mLayer->getEndIndicator()->getOpacity(), 0);
}

TEST_F(GameTouchLayerTest, StartSnapsToTheNearestLine) {
    // The map's lines stand 90 apart, at x = 25, 115, 205 and 295. 60 is 35 from 25 and 55 from
    // 115, so it goes left; 75 is 40 from 115 and goes right; 70 is 45 from both, and the tie goes
    // to the left line. The y of the touch is kept.
    struct Case {
        float x, snapped;
    } cases[] = {{60, 25}, {75, 115}, {70, 25}, {300, 295}};
    for (const auto& c : cases) {
        input().handleTouchBegan(0, {c.x, 200});
        EXPECT_EQ(mLayer->getSlopeLineStartPoint(), eng::Vec2(c.snapped, 200)) << c.x;
        EXPECT_EQ(mLayer->getStartIndicator()->getPosition(), eng::Vec2(c.snapped, 200));
        EXPECT_EQ(mLayer->getStartIndicator()->getOpacity(), 255);
        EXPECT_TRUE(mLayer->isDrawingSlope());
        // Ends touch 0 so the next round can begin it again; clearing then hides the start marker,
        // so the 255 checked in that round comes from its own touch.
        input().handleTouchCancelled(0, {c.x, 200});
        mLayer->clearTouchIndicator();
    }
}

TEST_F(GameTouchLayerTest, DragShowsThePendingLineAndMakesASlopeAtTheNearerLine) {
    // 120 snaps to 115. The drag's slope is measured from that snapped point, not from where the
    // finger went down.
    input().handleTouchBegan(0, {120, 100});
    // 150 lies between 115 and 205, so the segment from the start reaches no other line yet.
    input().handleTouchMoved(0, {150, 110});
    // No target yet: the pending line is drawn, the end marker hidden.
    EXPECT_FALSE(mLayer->getDrawNode()->isEmpty());
    EXPECT_EQ(mLayer->getEndIndicator()->getOpacity(), 0);
    // Past 205 and 295: the target is on 205.
    input().handleTouchMoved(0, {300, 160});
    EXPECT_EQ(mLayer->getEndIndicator()->getOpacity(), 255);
    EXPECT_NEAR(mLayer->getEndIndicator()->getPositionX(), 205.f, 1e-3);
    input().handleTouchEnded(0, {300, 160});
    ASSERT_EQ(mWorld.slopes.size(), 1u);
    EXPECT_EQ(mWorld.slopes[0].first, eng::Vec2(115, 100));
    EXPECT_NEAR(mWorld.slopes[0].second.x, 205.f, 1e-3);
    // The finger went 185 across and 60 up from (115, 100). The line at 205 is 90 across, so the
    // slope meets it at 100 + 60 * 90 / 185, about 129.19. The slope ends there and not under the
    // finger.
    EXPECT_NEAR(mWorld.slopes[0].second.y, 100.f + 60.f * 90.f / 185.f, 1e-3);
    EXPECT_TRUE(mLayer->getDrawNode()->isEmpty());
    EXPECT_FALSE(mLayer->isDrawingSlope());
    // One slope given to addSlopeLine leaves one horizontal line in the map.
    EXPECT_EQ(mWorld.map->getHoriLines().size(), 1u);
    EXPECT_EQ(refusals(), 0u);

    // The markers fade: the start one over 0.3 s, the end one after 0.2 s over 0.3 s.
    frames(12);
    // At 0.2 s the start marker is two thirds through its fade, while the end marker's wait is
    // only just over.
    EXPECT_GT(mLayer->getStartIndicator()->getOpacity(), 0);
    EXPECT_EQ(mLayer->getEndIndicator()->getOpacity(), 255);
    frames(6);
    // At 0.3 s the start marker is gone and the end marker is a third of the way through its own
    // fade.
    EXPECT_EQ(mLayer->getStartIndicator()->getOpacity(), 0);
    EXPECT_LT(mLayer->getEndIndicator()->getOpacity(), 255);
    frames(12);
    // At 0.5 s, the 0.2 s wait plus the 0.3 s fade, both are hidden.
    EXPECT_EQ(mLayer->getEndIndicator()->getOpacity(), 0);
}

TEST_F(GameTouchLayerTest, ReleasedExactlyOnTheNextLineStillMakesALine) {
    input().handleTouchBegan(0, {25, 100});
    input().handleTouchMoved(0, {100, 120});
    // The last move stopped at 100, short of the line, so the target has to come from the release
    // point itself. Touching x = 115 exactly counts as reaching it, and the slope ends at the
    // release point unchanged.
    input().handleTouchEnded(0, {115, 130});
    ASSERT_EQ(mWorld.slopes.size(), 1u);
    EXPECT_EQ(mWorld.slopes[0].second, eng::Vec2(115, 130));
}

TEST_F(GameTouchLayerTest, NoTargetDrawsNothing) {
    input().handleTouchBegan(0, {115, 100});
    input().handleTouchMoved(0, {150, 200});
    // Still short of 205 at the release, and the line it started on does not count as a target.
    // The refusal sound is played once and neither the delegate nor the map gets a line.
    input().handleTouchEnded(0, {150, 250});
    EXPECT_TRUE(mWorld.slopes.empty());
    EXPECT_TRUE(mWorld.map->getHoriLines().empty());
    EXPECT_FALSE(mLayer->isDrawingSlope());
    EXPECT_EQ(refusals(), 1u);
}

TEST_F(GameTouchLayerTest, WithoutEnergyTheAlertShowsOnceAndNothingIsDrawn) {
    mWorld.energy = false;
    // The energy question is settled when the finger goes down: the alert and the sound come at
    // once and no slope is begun.
    input().handleTouchBegan(0, {115, 100});
    EXPECT_EQ(mWorld.alerts, 1);
    EXPECT_EQ(refusals(), 1u);
    EXPECT_FALSE(mLayer->isDrawingSlope());
    // With energy this drag would cross 205. Here the rest of the touch is ignored, so the alert
    // and the sound stay at one each.
    input().handleTouchMoved(0, {250, 150});
    EXPECT_TRUE(mLayer->getDrawNode()->isEmpty());
    input().handleTouchEnded(0, {250, 150});
    EXPECT_EQ(mWorld.alerts, 1);
    EXPECT_EQ(refusals(), 1u);
    EXPECT_TRUE(mWorld.slopes.empty());
}

TEST_F(GameTouchLayerTest, ASwipeStillCompletesTheLine) {
    int64_t now = 5000;
    // The layer's clock is replaced so that the swipe's duration is set by the test and not by how
    // fast it runs. The lambda reads the local variable by reference, so advancing it moves the
    // layer's time.
    XTLayer::setClock([&now] { return now; });
    input().handleTouchBegan(0, {115, 100});
    now += 200;
    input().handleTouchMoved(0, {165, 105});
    now += 200;
    input().handleTouchEnded(0, {215, 110});  // 100 points sideways in 0.4 s: a swipe
    // Reset before the ASSERT, which leaves the test at once when it fails; the lambda must not
    // stay installed after its local variable is gone.
    XTLayer::setClock({});
    ASSERT_EQ(mWorld.slopes.size(), 1u);
    EXPECT_NEAR(mWorld.slopes[0].second.x, 205.f, 1e-3);
}

TEST_F(GameTouchLayerTest, DisabledLayerLetsTouchesThrough) {
    int below = 0;
    auto* listener = eng::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&below](eng::Touch*, eng::Event*) {
        ++below;
        return true;
    };
    // The listener below claims and swallows what reaches it, so its counter shows whether the
    // touch layer above let the touch pass.
    listener->setSwallowTouches(true);
    eng::Node* under = eng::Node::create();
    mScene->addChild(under, -1);
    input().addEventListenerWithSceneGraphPriority(listener, under);
    frames(1);

    mLayer->setEnable(false);
    // The same drag that makes a slope once the layer is enabled again goes to the node below and
    // makes none.
    input().handleTouchBegan(0, {115, 100});
    input().handleTouchEnded(0, {250, 150});
    EXPECT_EQ(below, 1);
    EXPECT_TRUE(mWorld.slopes.empty());

    mLayer->setEnable(true);
    input().handleTouchBegan(1, {115, 100});
    input().handleTouchEnded(1, {250, 150});
    EXPECT_EQ(mWorld.slopes.size(), 1u);
}

TEST_F(GameTouchLayerTest, ClearingIndicatorsMidDragDrawsNothingAtItsEnd) {
    input().handleTouchBegan(0, {115, 100});
    input().handleTouchMoved(0, {250, 150});
    // Clearing also drops the slope in progress: the start point goes back to zero, so the release
    // at 250, past the line at 205, has nothing to complete.
    mLayer->clearTouchIndicator();
    EXPECT_EQ(mLayer->getSlopeLineStartPoint(), eng::Vec2::ZERO);
    EXPECT_EQ(mLayer->getStartIndicator()->getOpacity(), 0);
    EXPECT_EQ(mLayer->getEndIndicator()->getOpacity(), 0);
    EXPECT_TRUE(mLayer->getDrawNode()->isEmpty());
    input().handleTouchEnded(0, {250, 150});
    EXPECT_TRUE(mWorld.slopes.empty());
}

TEST_F(GameTouchLayerTest, TapModeDropsHorizontalLines) {
    mLayer->setType(GameTouchLayer::Type::TapLine);
    input().handleTouchBegan(0, {100, 100});
    input().handleTouchEnded(0, {100, 100});
    ASSERT_EQ(mWorld.horis.size(), 1u);
    // A tap keeps its own x. In slope mode 100 would have snapped to 115.
    EXPECT_EQ(mWorld.horis[0], eng::Vec2(100, 100));
    EXPECT_TRUE(mWorld.slopes.empty());
}

}  // namespace
