// The shipped model scene files through GameModel: every dog, monster and item loads with its
// sprite, hitbox and animations and without a log warning; hitboxes sit inside the drawing (fair
// grazes) and at the models' feet; the once-only animations end; the effect files have "active".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actors/GameModel.h"
#include "app/AppDelegate.h"
#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/nodes/Node.h"
#include "engine/scenefile/SceneLoader.h"
#include "engine/scenefile/Timeline.h"
#include "tests/support/DesignScene.h"
#include "tests/support/LogCapture.h"

using Action = GameModel::Action;

namespace {

class ShippedModelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::FileUtils::instance().setAssetsRoot(ZW_SOURCE_ASSETS);
        setupSearchPath();
        scene = zwtest::runDesignScene();
        log.clear();
    }

    std::string warnings() const {
        std::string text;
        for (const auto& line : log.lines())
            // Headless text only has estimated sizes; that is the test host, not the files.
            if (line.level >= eng::LogLevel::Warning && line.text.rfind("Label:", 0) != 0)
                text += line.text + "\n";
        return text;
    }

    eng::RefPtr<eng::Scene> scene;
    zwtest::LogCapture log{false};
};

std::vector<std::string> walkers() {
    std::vector<std::string> names;
    for (int n = 1; n <= 20; ++n) names.push_back("character" + std::to_string(n) + ".csb");
    char name[32];
    for (int n = 1; n <= 13; ++n) {
        std::snprintf(name, sizeof name, "monster%02d.csb", n);
        names.push_back(name);
    }
    return names;
}

TEST_F(ShippedModelsTest, DogsAndMonstersHaveTheirPartsAndFairHitboxes) {
    for (const std::string& file : walkers()) {
        SCOPED_TRACE(file);
        eng::RefPtr<GameModel> m = GameModel::create();
        m->setup(file, Action::Idle);
        scene->addChild(m.get());
        ASSERT_NE(m->getMainSprite(), nullptr);
        ASSERT_NE(m->getHitbox(), nullptr);
        EXPECT_FALSE(m->getHitbox()->isVisible());
        ASSERT_NE(m->getTimeLine(), nullptr);
        for (int a = 0; a <= 5; ++a)
            EXPECT_TRUE(m->getTimeLine()->hasAnimation(GameModel::getAnimationName(static_cast<Action>(a))))
                << a;
        // The status icon sits above the head, not at the origin.
        EXPECT_GT(m->getStatusPos().y, 60.f);

        // At scale 0.5 and position (100, 200): the box starts just above the feet, is narrower than
        // the 100-point frame and lies inside it.
        m->setScale(0.5f);
        m->setPosition(100, 200);
        const eng::Rect box = m->getBoundingBox();
        EXPECT_GE(box.origin.y, 200.f);
        EXPECT_LE(box.origin.y, 210.f);
        EXPECT_GE(box.origin.x, 100.f - 25.f);
        EXPECT_LE(box.origin.x + box.size.width, 100.f + 25.f);
        EXPECT_GT(box.size.width, 15.f);
        EXPECT_LT(box.size.height, 50.f * 0.7f);
        m->removeFromParent();
    }
    EXPECT_EQ(warnings(), "");
}

TEST_F(ShippedModelsTest, ItemsAreCentredAndTheirConsumeEnds) {
    for (const char* file : {"item01.csb", "item02.csb", "item_invur.csb", "item_timestop.csb",
                             "item_slow.csb", "item_missile1.csb"}) {
        SCOPED_TRACE(file);
        eng::RefPtr<GameModel> m = GameModel::create();
        m->setup(file, Action::Idle);
        scene->addChild(m.get());
        ASSERT_NE(m->getHitbox(), nullptr);
        m->setScale(0.52f);
        m->setPosition(50, 50);
        const eng::Rect box = m->getBoundingBox();
        // Centred on the item's place, so a trail point on a line is crossed by the dog's box.
        EXPECT_NEAR(box.origin.x + box.size.width / 2, 50.f, 0.01f);
        EXPECT_NEAR(box.origin.y + box.size.height / 2, 50.f, 0.01f);

        const size_t bursts = log.count("playParticle event is trigger");
        bool ended = false;
        m->setAnimationEndCallFunc(Action::Consume, [&ended] { ended = true; });
        m->setAction(Action::Consume);
        for (int i = 0; i < 60 && !ended; ++i) eng::Director::instance().drawFrame(1.f / 60.f);
        EXPECT_TRUE(ended);
        // Stars and potions burst as they are taken.
        const bool shouldBurst = std::string(file) == "item01.csb" || std::string(file) == "item02.csb";
        EXPECT_EQ(log.count("playParticle event is trigger") > bursts, shouldBurst);
        m->removeFromParent();
    }
    eng::RefPtr<GameModel> missile = GameModel::create();
    missile->setup("missile.csb", Action::Idle);
    ASSERT_NE(missile->getMainSprite(), nullptr);
    // The picture points up; the model faces right at rotation 0.
    EXPECT_FLOAT_EQ(missile->getMainSprite()->getRotation(), 90.f);
    EXPECT_EQ(warnings(), "");
}

// What a step without drawing leaves out must not change what a run reads: every shipped model
// plays the same animations once drawn and once not, its collision box is the same in every step
// and the frame events the same; the first step drawn again shows exactly the drawn pose.
TEST_F(ShippedModelsTest, WithoutDrawingTheBoxesAndEventsAreTheSameAndTheFirstDrawnStepCatchesUp) {
    struct Pose {
        eng::Vec2 position;
        float scaleX, scaleY, rotation;
        bool visible;
        uint8_t opacity;
        eng::Size size;
        bool operator==(const Pose& o) const {
            return position == o.position && scaleX == o.scaleX && scaleY == o.scaleY &&
                   rotation == o.rotation && visible == o.visible && opacity == o.opacity && size == o.size;
        }
    };
    struct Played {
        std::vector<eng::Rect> boxes;
        std::vector<int> events;
        std::vector<Pose> last;  // every node of the look after the last step, depth first
        eng::Vec2 mainSpriteBeforeAction;
    };
    struct DrawingBack {
        ~DrawingBack() { eng::Director::instance().setDrawing(true); }
    } drawingBack;
    constexpr int kSteps = 100;
    auto play = [this](const std::string& file, bool drawing) {
        Played out;
        eng::RefPtr<GameModel> m = GameModel::create();
        m->setup(file, Action::Idle);
        m->setScale(0.52f);
        m->setPosition(100, 200);
        scene->addChild(m.get());
        if (m->getTimeLine())
            m->getTimeLine()->setFrameEventCallFunc(
                [&out](eng::TimelineEventFrame* frame) { out.events.push_back(frame->getFrameIndex()); });
        eng::Director& director = eng::Director::instance();
        director.setDrawing(drawing);
        for (int i = 0; i < 2 * kSteps; ++i) {
            if (i == kSteps && m->getTimeLine()) {
                // Walkers set off; items are taken (a missile only flies).
                if (m->getTimeLine()->hasAnimation("walk"))
                    m->setAction(Action::Walk);
                else if (m->getTimeLine()->hasAnimation("consume"))
                    m->setAction(Action::Consume);
            }
            director.drawFrame(1.f / 60.f);
            out.boxes.push_back(m->getBoundingBox());
            if (i == kSteps - 1 && m->getMainSprite())
                out.mainSpriteBeforeAction = m->getMainSprite()->getPosition();
        }
        director.setDrawing(true);
        director.drawFrame(1.f / 60.f);
        std::vector<eng::Node*> pending{m->getRootNode()};
        while (!pending.empty()) {
            eng::Node* n = pending.back();
            pending.pop_back();
            out.last.push_back({n->getPosition(), n->getScaleX(), n->getScaleY(), n->getRotation(),
                                n->isVisible(), n->getOpacity(), n->getContentSize()});
            for (eng::Node* child : n->getChildren()) pending.push_back(child);
        }
        m->removeFromParent();
        return out;
    };
    std::vector<std::string> files = walkers();
    for (const char* item : {"item01.csb", "item02.csb", "item_invur.csb", "item_timestop.csb",
                             "item_slow.csb", "item_missile1.csb", "missile.csb"})
        files.push_back(item);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const Played drawn = play(file, true);
        const Played undrawn = play(file, false);
        ASSERT_EQ(undrawn.boxes.size(), drawn.boxes.size());
        for (size_t i = 0; i < drawn.boxes.size(); ++i)
            ASSERT_EQ(undrawn.boxes[i], drawn.boxes[i]) << "step " << i;
        EXPECT_EQ(undrawn.events, drawn.events);
        EXPECT_TRUE(undrawn.last == drawn.last);
    }
    // A hitbox inside a moving picture moves with it undrawn too; the glow beside it waits.
    eng::FileUtils::instance().addSearchPath(std::string(ZW_TEST_FIXTURES) + "/models");
    const Played drawn = play("model_nested_moving.csb", true);
    const Played undrawn = play("model_nested_moving.csb", false);
    EXPECT_EQ(undrawn.boxes, drawn.boxes);
    EXPECT_NE(drawn.boxes.front(), drawn.boxes[30]);
    EXPECT_TRUE(undrawn.last == drawn.last);
    // The star bobs while it waits to be taken when drawn; undrawn, its picture stays put.
    EXPECT_NE(play("item02.csb", true).mainSpriteBeforeAction, eng::Vec2::ZERO);
    EXPECT_EQ(play("item02.csb", false).mainSpriteBeforeAction, eng::Vec2::ZERO);
    EXPECT_EQ(warnings(), "");
}

TEST_F(ShippedModelsTest, EffectFilesHaveTheirAnimations) {
    struct Case {
        const char* file;
        const char* animation;
    };
    const Case cases[] = {{"ui_alert.csb", "active"},         {"status_shield.csb", "active"},
                          {"status_magnet.csb", "active"},    {"tapAnime.csb", "tap"},
                          {"tutorial_dialog1.csb", "active"}, {"tutorial_dialog2.csb", "active"},
                          {"tutorial_dialog3.csb", "active"}, {"tutorial_dialog5.csb", "active"},
                          {"tutorial_slope.csb", "active"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        eng::RefPtr<eng::Node> node = eng::SceneLoader::createNode(c.file);
        ASSERT_NE(node, nullptr);
        eng::RefPtr<eng::Timeline> timeline = eng::SceneLoader::createTimeline(c.file);
        ASSERT_NE(timeline, nullptr);
        EXPECT_TRUE(timeline->hasAnimation(c.animation));
    }
    for (int p = 1; p <= 4; ++p) {
        const std::string file = "Space/SpaceObjectsLayer_" + std::to_string(p) + ".csb";
        eng::RefPtr<eng::Node> node = eng::SceneLoader::createNode(file);
        ASSERT_NE(node, nullptr) << file;
        // The parallax layer repeats the section by its content size.
        EXPECT_GE(node->getContentSize().height, 480.f) << file;
    }
    EXPECT_EQ(warnings(), "");
}

}  // namespace
