// Game models loaded from small fixture scene files: collision boxes, status position, actions and
// their timeline speeds, frame events, status icon, attached effects and named animations.
#include <gtest/gtest.h>

#include <string>

#include "actors/GameModel.h"
#include "app/AppDelegate.h"
#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "engine/scenefile/Timeline.h"
#include "tests/support/DesignScene.h"
#include "tests/support/LogCapture.h"
#include "world/MovableModel.h"

using eng::Rect;
using eng::Vec2;
using Action = GameModel::Action;

namespace {

// Builds models from fixture scene files inside a running design scene and checks what they load,
// where their boxes and icons sit, and how they react as time passes. The fixture sets the asset
// paths and then starts the scene; its helper creates, scales, sets up and attaches a model, in
// that order. Tests move time by drawing a counted number of frames, so timeline positions are
// compared as exact numbers. Failed loads are recognised by their log messages, because the model
// stays usable instead of stopping the test. Nodes that a test expects to be replaced are held by
// reference, so their state can still be read afterwards.
constexpr float kFrame = 1.f / 60.f;

class GameModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::FileUtils& files = eng::FileUtils::instance();
        files.setAssetsRoot(ZW_SOURCE_ASSETS);
        setupSearchPath();
        files.addSearchPath(std::string(ZW_TEST_FIXTURES) + "/models");
        scene = zwtest::runDesignScene();
    }

    // The scale is in place before setup, so whatever setup derives from it sees the final value.
    // The model joins the scene after loading, and drawn frames then advance it. The returned
    // reference keeps the model alive even when a test takes it out of the scene.
    template <class T = GameModel>
    eng::RefPtr<T> model(const std::string& file, Action action = Action::Idle, float scale = 1.f) {
        eng::RefPtr<T> m = T::create();
        m->setScale(scale);
        m->setup(file, action);
        scene->addChild(m.get());
        return m;
    }

    // Draws n frames of one sixtieth of a second. At time speed 1 each moves a timeline on by one
    // frame, so climb, which starts at frame 10, stands at 14 after frames(4).
    void frames(int n) {
        for (int i = 0; i < n; ++i) eng::Director::instance().drawFrame(kFrame);
    }

    eng::RefPtr<eng::Scene> scene;
    zwtest::LogCapture log{false};
};

// Compares field by field, so a failure names the edge that is off, and with float tolerance,
// because the boxes come from scaled values. Expected values are written as x, y, width, height.
void expectRect(const Rect& actual, const Rect& expected) {
    EXPECT_FLOAT_EQ(actual.origin.x, expected.origin.x);
    EXPECT_FLOAT_EQ(actual.origin.y, expected.origin.y);
    EXPECT_FLOAT_EQ(actual.size.width, expected.size.width);
    EXPECT_FLOAT_EQ(actual.size.height, expected.size.height);
}

TEST_F(GameModelTest, WithoutMainSpriteOrHitboxTheDefaultBoxIsScaledByAbsoluteScaleY) {
    auto m = model("model_bare.csb");
    EXPECT_EQ(m->getContentSize(), eng::Size(80, 80));
    EXPECT_EQ(m->getMainSprite(), nullptr);
    EXPECT_EQ(m->getHitbox(), nullptr);
    m->setPosition(100, 200);
    m->setScale(0.5f);
    // The default box is centred on the position across and stands on it with its lower edge: 80 *
    // 0.5 = 40 wide, x = 100 - 40 / 2 = 80, and y stays 200.
    expectRect(m->getBoundingBox(), {80, 200, 40, 40});
    m->setScaleY(-0.5f);  // mirrored by a negative scale: the box uses its size
    expectRect(m->getBoundingBox(), {80, 200, 40, 40});

    // A model with no look at all answers the same default box.
    eng::RefPtr<GameModel> empty = GameModel::create();
    empty->setPosition(10, 20);
    expectRect(empty->getBoundingBox(), {-30, 20, 80, 80});
}

TEST_F(GameModelTest, HitboxUnderTheRootGivesTheBoxAndIsHidden) {
    auto m = model("model_full.csb", Action::Idle, 0.5f);
    ASSERT_NE(m->getMainSprite(), nullptr);
    ASSERT_NE(m->getHitbox(), nullptr);
    EXPECT_FALSE(m->getHitbox()->isVisible());
    // The status position is in the model's own units: it is (15, 90) here at scale 0.5, and the
    // status icon of an unscaled model sits at the same point.
    EXPECT_EQ(m->getStatusPos(), Vec2(15, 90));
    EXPECT_EQ(m->getContentSize(), eng::Size(30, 50)) << "the main sprite's size times scale X";
    m->setPosition(100, 200);
    // Relative to the position the box starts at (-10, 2.5). Divided by the scale of 0.5, that is
    // a hitbox of 40 by 50 starting at (-20, 5) in the model's own space.
    expectRect(m->getBoundingBox(), {90, 202.5f, 20, 25});
    EXPECT_EQ(m->info(), "Position=((100.00,200.00))BoundingBox=((90.00,202.50)(20.00,25.00))");
}

TEST_F(GameModelTest, HitboxInsideTheMainSpriteAndStatusPositionFromTheSprite) {
    auto m = model("model_nested.csb");
    ASSERT_NE(m->getHitbox(), nullptr);
    EXPECT_FALSE(m->getHitbox()->isVisible());
    expectRect(m->getBoundingBox(), {-20, 25, 30, 40});
    EXPECT_EQ(m->getStatusPos(), Vec2(-12.5f, 60));
    // A scene file without a timeline still gives a model with sprite and hitbox. The missing
    // timeline is logged at setup, and a later setAction logs again and returns without playing.
    EXPECT_TRUE(log.contains("GameModel. cannot create the timeLine: model_nested.csb"));
    EXPECT_EQ(m->getTimeLine(), nullptr);
    m->setAction(Action::Walk);
    EXPECT_TRUE(log.contains("Debug: setAction: mTimeLine is null"));
}

TEST_F(GameModelTest, MissingSceneFileLeavesAUsableEmptyModel) {
    auto m = model("no_such_model.csb");
    EXPECT_TRUE(log.contains("GameModel. cannot create the node: no_such_model.csb"));
    EXPECT_EQ(m->getRootNode(), nullptr);
    // With no root node setAction reports the root, not the timeline, so the two failed loads can
    // be told apart in the log.
    m->setAction(Action::Walk);
    EXPECT_TRUE(log.contains("Debug: setAction: mRootNode is null"));
    m->setPosition(0, 0);
    expectRect(m->getBoundingBox(), {-40, 0, 80, 80});
}

TEST_F(GameModelTest, SetupAgainReplacesTheLook) {
    auto m = model("model_full.csb");
    // The reference keeps the old root alive through the second setup. Without it the node could
    // be freed and its address reused, and neither the comparison nor the parent check below would
    // mean anything.
    eng::RefPtr<eng::Node> first = m->getRootNode();
    m->setup("model_bare.csb", Action::Walk);
    EXPECT_NE(m->getRootNode(), first.get());
    EXPECT_EQ(first->getParent(), nullptr);
    // The bare file has neither sprite nor hitbox, so these would still point into the old look if
    // setup did not clear them first.
    EXPECT_EQ(m->getMainSprite(), nullptr);
    EXPECT_EQ(m->getHitbox(), nullptr);
    // The loaded root is the child named "model". Counting these children catches a second setup
    // that adds the new root without taking the old one out.
    size_t roots = 0;
    for (eng::Node* child : m->getChildren()) roots += child->getName() == "model";
    EXPECT_EQ(roots, 1u);
    EXPECT_EQ(m->getTimeLine()->getCurrentAnimationName(), "walk");
}

TEST_F(GameModelTest, ActionsPlayTheirAnimationOnceOrLooping) {
    struct Case {
        Action action;
        const char* name;
        bool loops;
    };
    const Case cases[] = {{Action::Walk, "walk", true},        {Action::Climb, "climb", true},
                          {Action::Idle, "idle", true},        {Action::Die, "die", true},
                          {Action::Consume, "consume", false}, {Action::Invisible, "invisible", false}};
    auto m = model("model_full.csb");
    for (const Case& c : cases) {
        EXPECT_EQ(GameModel::getAnimationName(c.action), c.name);
        EXPECT_EQ(GameModel::isLoopAction(c.action), c.loops);
        m->setAction(c.action);
        EXPECT_EQ(m->getTimeLine()->getCurrentAnimationName(), c.name);
        EXPECT_EQ(m->getTimeLine()->isLooping(), c.loops) << c.name;
    }
    // A value outside the enum has no animation name but still counts as looping, so the one-shot
    // actions are the exceptions and looping is the default.
    EXPECT_EQ(GameModel::getAnimationName(static_cast<Action>(9)), "unknown");
    EXPECT_TRUE(GameModel::isLoopAction(static_cast<Action>(9)));

    // consume ends by itself and reports its end once; die keeps going.
    int ends = 0;
    // The callback belongs to one action and is registered before that action starts. Twenty
    // frames are enough for consume to run out, and the count of 1 shows that the frames after its
    // end do not report it again.
    m->setAnimationEndCallFunc(Action::Consume, [&ends] { ++ends; });
    m->setAction(Action::Consume);
    frames(20);
    EXPECT_FALSE(m->getTimeLine()->isPlaying());
    EXPECT_EQ(ends, 1);
    m->setAction(Action::Die);
    frames(30);
    EXPECT_TRUE(m->getTimeLine()->isPlaying());
}

TEST_F(GameModelTest, TimeSpeedFollowsTheFactorOfTheLoadedSpeed) {
    struct Case {
        float factor;
        int steps;
        int frame;  // climb starts at frame 10
    };
    // The expected frame is 10 plus steps times factor: 4 * 0.5 = 2 gives 12, 10 * 0.3 = 3 gives
    // 13, and factor 0 stays on 10.
    const Case cases[] = {{1.f, 4, 14}, {0.5f, 4, 12}, {0.3f, 10, 13}, {0.f, 10, 10}};
    auto m = model("model_full.csb");
    EXPECT_FLOAT_EQ(m->getDefaultTimeSpeed(), 1.f);
    for (const Case& c : cases) {
        // The factor applies to the speed the file was loaded with, not to the current one: 0.3
        // after 0.5 gives 0.3, not 0.15. The speed is set before setAction and has to survive the
        // change of action.
        m->setTimeSpeedByPercent(c.factor);
        m->setAction(Action::Climb);
        frames(c.steps);
        EXPECT_EQ(m->getTimeLine()->getCurrentFrame(), c.frame) << c.factor;
        EXPECT_FLOAT_EQ(m->getTimeLine()->getTimeSpeed(), c.factor);
    }
}

TEST_F(GameModelTest, EffectStatusSetsTimeSpeedAndStatusIcon) {
    auto m = model<MovableModel>("model_full.csb");
    m->setEffectStatus(EffectStatus::Slow);
    EXPECT_FLOAT_EQ(m->getTimeLine()->getTimeSpeed(), 0.5f);
    ASSERT_NE(m->getStatusIcon(), nullptr);
    EXPECT_EQ(m->getStatusIcon()->getPosition(), Vec2(15, 90));
    EXPECT_FLOAT_EQ(m->getStatusIcon()->getScale(), 0.4f);

    m->setEffectStatus(EffectStatus::TimeStop);
    EXPECT_FLOAT_EQ(m->getTimeLine()->getTimeSpeed(), 0.f);
    // Counts sprites directly under the model. The main sprite belongs to the loaded look below
    // the root node, so it does not add to the total.
    size_t icons = 0;
    for (eng::Node* child : m->getChildren()) icons += dynamic_cast<eng::Sprite*>(child) != nullptr;
    EXPECT_EQ(icons, 1u) << "a second icon replaces the first";

    m->setEffectStatus(EffectStatus::Shield);  // no icon of its own; the old one stays
    EXPECT_FLOAT_EQ(m->getTimeLine()->getTimeSpeed(), 1.f);
    EXPECT_EQ(m->getEffectStatus(), EffectStatus::Shield);

    // The icon from TimeStop is still attached here, so this also checks that removal clears an
    // icon which the current status did not set.
    m->removeEffectStatus();
    EXPECT_EQ(m->getEffectStatus(), EffectStatus::None);
    EXPECT_EQ(m->getStatusIcon(), nullptr);
    EXPECT_FLOAT_EQ(m->getTimeLine()->getTimeSpeed(), 1.f);
}

TEST_F(GameModelTest, StatusIconNeedsAMainSprite) {
    auto m = model("model_bare.csb");
    // The name ends up in the log message, which lets the check below match the exact model.
    m->setName("bare");
    m->setStatusIconByName("status_slow.png");
    EXPECT_EQ(m->getStatusIcon(), nullptr);
    EXPECT_TRUE(
        log.contains("addStatusIconByName. mainSprite is null. frameName=status_slow.png model=bare"));
    // This model has a main sprite, so it gets past the first check and fails at the frame lookup
    // instead. Both failures log and leave the icon null.
    auto full = model("model_full.csb");
    full->setStatusIconByName("no_such_frame.png");
    EXPECT_EQ(full->getStatusIcon(), nullptr);
    EXPECT_TRUE(log.contains("addStatusIconByName. sprite is null. frameName=no_such_frame.png"));
}

TEST_F(GameModelTest, WalkingFacesTheDirectionAndClimbingPlaysClimb) {
    auto m = model<MovableModel>("model_full.csb", Action::Idle, 0.5f);
    m->setDir(Dir::Left);
    m->updateActionByDir();
    EXPECT_EQ(m->getTimeLine()->getCurrentAnimationName(), "walk");
    // Facing left is a negative scale X. The size of the scale stays at the 0.5 given at creation,
    // so turning right again restores exactly 0.5.
    EXPECT_FLOAT_EQ(m->getScaleX(), -0.5f);
    m->setDir(Dir::Right);
    m->updateActionByDir();
    EXPECT_FLOAT_EQ(m->getScaleX(), 0.5f);
    m->setDir(Dir::Down);
    m->updateActionByDir();
    EXPECT_EQ(m->getTimeLine()->getCurrentAnimationName(), "climb");
    m->setDir(Dir::None);
    m->updateActionByDir();
    EXPECT_EQ(m->getTimeLine()->getCurrentAnimationName(), "climb") << "None changes nothing";
}

TEST_F(GameModelTest, FrameEventsReachTheModel) {
    auto m = model("model_full.csb", Action::Walk);
    frames(5);
    EXPECT_TRUE(log.contains("GameModel::onFrameEvent: event step found."));
    EXPECT_FALSE(log.contains("event playParticle found."));
    // Climb runs from frame 10, so five frames carry it past the particle event on frame 13, which
    // the five walk frames before did not contain.
    m->setAction(Action::Climb);
    frames(5);
    EXPECT_TRUE(log.contains("GameModel::onFrameEvent: event playParticle found."));
    // A null frame is logged and otherwise ignored, so the handler may be called without a check.
    m->onFrameEvent(nullptr);
    EXPECT_TRUE(log.contains("GameModel::onFrameEvent: fame is null"));
}

TEST_F(GameModelTest, PlayParticleEventRestartsTheParticle) {
    auto m = model("model_full.csb", Action::Walk);
    // The particle is found by name among the descendants of the loaded root. The cast gives null
    // if the node is missing or of another type, and the assertion stops the test before it is
    // used.
    auto* dust = dynamic_cast<eng::ParticleSystem*>(m->getRootNode()->findDescendantByName("dust"));
    ASSERT_NE(dust, nullptr);
    EXPECT_FALSE(dust->isActive()) << "the file does not start it";
    frames(12);
    EXPECT_FALSE(dust->isActive()) << "walk has no particle event";
    m->setAction(Action::Climb);  // frames 10-19, the event sits on frame 13
    // Two frames lead to 10 + 2 = 12, one short of the event; the single frame after that reaches
    // 13 and starts the particle.
    frames(2);
    EXPECT_FALSE(dust->isActive());
    frames(1);
    EXPECT_TRUE(dust->isActive());
    EXPECT_TRUE(log.contains("playParticle event is trigger"));
}

TEST_F(GameModelTest, PauseFreezesTheTimeline) {
    auto m = model("model_full.csb", Action::Climb);
    frames(2);
    // Climb stands at 12 here. Including the three frames after resume it reaches 15, which is
    // inside its range of 10 to 19, so looping back cannot disturb the comparison.
    const int at = m->getTimeLine()->getCurrentFrame();
    m->pause();
    frames(5);
    EXPECT_EQ(m->getTimeLine()->getCurrentFrame(), at);
    m->resume();
    // The timeline goes on from where it stopped; the five frames drawn during the pause are not
    // caught up.
    frames(3);
    EXPECT_EQ(m->getTimeLine()->getCurrentFrame(), at + 3);
}

TEST_F(GameModelTest, OpacityReachesTheLoadedLook) {
    auto m = model("model_full.csb");
    m->setOpacity(90);
    EXPECT_EQ(m->getOpacity(), 90);
    // The value has to be passed on to the loaded root, since that node carries the sprites which
    // are drawn.
    EXPECT_EQ(m->getRootNode()->getOpacity(), 90);
}

TEST_F(GameModelTest, OneVisualEffectAtATime) {
    auto m = model("model_full.csb");
    // With false the effect hangs on the model itself at its centre point; with true, further
    // down, it hangs on the main sprite and moves with it.
    m->addSpriteEffectByName("ui_doublestar.png", false, 2.f);
    eng::RefPtr<eng::Node> first = m->getVisualEffectNode();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->getParent(), m.get());
    EXPECT_EQ(first->getPosition(), m->getCenterPoint());
    EXPECT_EQ(first->getAnchorPoint(), Vec2(0.5f, 0.5f));

    m->addSpriteEffectByName("ui_caution.png", true, 1.f);
    eng::RefPtr<eng::Node> second = m->getVisualEffectNode();
    ASSERT_TRUE(second);
    EXPECT_NE(second.get(), first.get());
    EXPECT_EQ(second->getParent(), m->getMainSprite());
    // Inside the main sprite the centre is in the sprite's own units: its size is 60 by 100, so
    // the middle is (30, 50).
    EXPECT_EQ(second->getPosition(), Vec2(30, 50));
    EXPECT_FALSE(first->getParent() == m.get()) << "the old effect left the model";

    m->removeVisualEffect();
    EXPECT_EQ(m->getVisualEffectNode(), nullptr);
    EXPECT_EQ(second->getParent(), nullptr);

    m->addSpriteEffectByName("no_such_frame.png", false, 1.f);
    EXPECT_TRUE(log.contains("addSpriteEffectByName. sprite is null. name=no_such_frame.png"));
}

TEST_F(GameModelTest, ParticleEffectsFromTheResourceTable) {
    auto m = model("model_full.csb");
    // A one-shot particle removes itself when it finishes, so the model does not track it and a
    // later effect does not replace it. The offset is added to the centre point.
    m->addParticleEffect(GameRes::Particle::Explode, {2, 3});
    EXPECT_EQ(m->getVisualEffectNode(), nullptr) << "a one-shot burst is not the visual effect";
    eng::ParticleSystem* burst = nullptr;
    for (eng::Node* child : m->getChildren())
        if (auto* p = dynamic_cast<eng::ParticleSystem*>(child)) burst = p;
    ASSERT_NE(burst, nullptr);
    EXPECT_TRUE(burst->isAutoRemoveOnFinish());
    EXPECT_EQ(burst->getPosition(), m->getCenterPoint() + Vec2(2, 3));
    EXPECT_EQ(burst->getBlendFunc(), eng::BlendFunc::ADDITIVE);

    m->addParticleEffect(GameRes::Particle::Shield);
    eng::RefPtr<eng::ParticleSystem> shield = dynamic_cast<eng::ParticleSystem*>(m->getVisualEffectNode());
    ASSERT_TRUE(shield);
    EXPECT_FALSE(shield->isAutoRemoveOnFinish());
    EXPECT_FLOAT_EQ(shield->getScale(), 1.4f);
    // Looping particles share the single visual effect slot with sprite effects, so adding one
    // takes the previous one out of its parent.
    m->addParticleEffect(GameRes::Particle::Magnet);
    EXPECT_EQ(shield->getParent(), nullptr) << "the next looping particle replaces it";
    EXPECT_NE(m->getVisualEffectNode(), nullptr);

    // No frame is drawn between the two counts, so the earlier burst cannot finish and remove
    // itself in the meantime and alter the number.
    const size_t children = m->getChildrenCount();
    m->addParticleEffect(static_cast<GameRes::Particle>(7));  // no file: nothing happens
    EXPECT_EQ(m->getChildrenCount(), children);
}

TEST_F(GameModelTest, NamedAnimationsAttachReplaceAndRemoveThemselves) {
    auto m = model("model_full.csb");
    m->addCsbAnimeByName("effect_pop.csb", false, 0.5f, {3, 4});
    eng::RefPtr<eng::Node> first = m->getCsbAnimeNode("effect_pop.csb");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->getPosition(), m->getCenterPoint() + Vec2(3, 4));
    // Animations are kept under their file name, so adding the same file again replaces the first
    // node, even though the new one has a different parent.
    m->addCsbAnimeByName("effect_pop.csb", true, 0.5f);
    eng::RefPtr<eng::Node> second = m->getCsbAnimeNode("effect_pop.csb");
    EXPECT_NE(second.get(), first.get());
    EXPECT_EQ(second->getParent(), m->getMainSprite());
    EXPECT_EQ(first->getParent(), nullptr);

    // Hidden first, so that the check after playCsbAnime proves that playing makes the node
    // visible again.
    m->setCsbAnimeVisible("effect_pop.csb", false);
    EXPECT_FALSE(second->isVisible());
    int calls = 0;
    m->playCsbAnime("effect_pop.csb", "pop", false, true, [&calls] { ++calls; });
    EXPECT_TRUE(second->isVisible());
    // Ten frames are enough for "pop" to end. The end calls back once and removes both node and
    // timeline, so a pointer fetched earlier must not be used afterwards unless it is held by
    // reference, as second is.
    frames(10);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(m->getCsbAnimeNode("effect_pop.csb"), nullptr);
    EXPECT_EQ(m->getCsbAnimeTimeline("effect_pop.csb"), nullptr);

    // The animation has removed itself by now, so the same call finds no timeline and just logs.
    m->playCsbAnime("effect_pop.csb", "pop", false, true);
    EXPECT_TRUE(log.contains("playCsbAnime: timeline is nullptr"));
    m->addCsbAnimeByName("no_such.csb", false, 1.f);
    EXPECT_TRUE(log.contains("addCsbEffectByName. cannot create the node: no_such.csb"));
}

TEST_F(GameModelTest, LeavingTheSceneDropsTheLook) {
    auto m = model("model_full.csb");
    eng::RefPtr<eng::Node> root = m->getRootNode();
    // Leaving the parent makes the model give up root, timeline and hitbox, although the test
    // still holds the model. Code that takes a model out and keeps it must expect null from these
    // getters.
    m->removeFromParent();
    EXPECT_EQ(m->getRootNode(), nullptr);
    EXPECT_EQ(m->getTimeLine(), nullptr);
    EXPECT_EQ(m->getHitbox(), nullptr);
    (void)root;
}

}  // namespace
