// Enemies the factory keeps: one let go after a whole life (moved, alerted, slowed, time-stopped,
// knocked away) comes back playing step for step as a new one does, and one still held, still on
// the map or of another model is never handed out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actors/Enemy.h"
#include "actors/EnemyBehaviour.h"
#include "actors/EnemyFactory.h"
#include "engine/core/Director.h"
#include "engine/core/Random.h"
#include "engine/io/FileUtils.h"
#include "engine/nodes/Node.h"
#include "engine/scenefile/Timeline.h"
#include "tests/support/HeadlessGame.h"
#include "tests/support/WorldScene.h"
#include "world/EffectLayer.h"
#include "world/GameWorld.h"
#include "world/MapLine.h"
#include "world/ModelLayer.h"
#include "world/Player.h"

namespace {

const std::string kCourseFixtures = std::string(ZW_TEST_FIXTURES) + "/course/";
constexpr float kFrame = 1.f / 60.f;
constexpr long kSeed = 77;

class EnemyPoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(game.booted());
        scene = zwtest::runWorldScene({kCourseFixtures});
        world = GameWorld::instance();
        game.step(1);
        world->getModelLayer()->clearData();
        factory()->loadData();  // also lets go of the enemies kept so far
        ASSERT_EQ(factory()->getEnemyDataCount(), 12u);
        factory()->reset();
        world->setCameraY(1000.f);
        world->getPlayer()->setPosition(115.f, 1100.f);
    }
    void TearDown() override {
        world->getModelLayer()->clearData();
        world->getEffectLayer()->eraseAllCaution();
        factory()->clearKeptEnemies();
    }

    static EnemyFactory* factory() { return EnemyFactory::instance(); }
    // Made as a stretch makes it: the same draws every time.
    static eng::RefPtr<Enemy> make(int monsterID) {
        eng::seedRandom48(kSeed);
        Enemy::resetDefaultXDirToggle();
        return factory()->createEnemy(monsterID);
    }
    void place(Enemy* enemy, float x, float y) {
        enemy->setPosition(x, y);
        enemy->updateSetDefaultDir();
        world->getModelLayer()->addEnemy(enemy);
    }
    // The world stays idle: the enemies' updates are driven here, their actions by the frames.
    void step(const std::vector<Enemy*>& enemies) {
        for (Enemy* e : enemies) e->update(kFrame);
        game.step(1);
    }

    // Both placed at (x, y) and stepped together: `again` must play exactly as `fresh` does.
    void playSideBySide(Enemy* fresh, Enemy* again, float x, float y) {
        place(fresh, x, y);
        place(again, x, y);
        for (int i = 0; i < 200; ++i) {
            step({fresh, again});
            ASSERT_EQ(again->getState(), fresh->getState()) << "step " << i;
            ASSERT_EQ(again->getPosition(), fresh->getPosition()) << "step " << i;
            ASSERT_EQ(again->getBoundingBox(), fresh->getBoundingBox()) << "step " << i;
            ASSERT_EQ(again->isVisible(), fresh->isVisible()) << "step " << i;
            ASSERT_EQ(again->isAlertShown(), fresh->isAlertShown()) << "step " << i;
            ASSERT_EQ(again->getChildrenCount(), fresh->getChildrenCount()) << "step " << i;
            ASSERT_EQ(again->getScaleX(), fresh->getScaleX()) << "step " << i;
            ASSERT_EQ(again->getTimeLine()->getCurrentAnimationName(),
                      fresh->getTimeLine()->getCurrentAnimationName())
                << "step " << i;
            ASSERT_EQ(again->getTimeLine()->getCurrentFrame(), fresh->getTimeLine()->getCurrentFrame())
                << "step " << i;
            if (fresh->isInActive()) break;
        }
    }

    // A whole life on the map: it wakes, moves, is slowed and time-stopped (status icons, time
    // speed), knocked away (spin, opacity), and leaves the model layer; `frames` steps before the
    // knock, so a short life ends during an alert. Returns its look, which only the enemy it
    // belongs to can show (held here, no new enemy can be given the same one).
    eng::RefPtr<eng::Node> liveAndLetGo(int monsterID, float x, float y, int frames) {
        eng::RefPtr<Enemy> enemy = make(monsterID);
        place(enemy.get(), x, y);
        for (int i = 0; i < frames; ++i) step({enemy.get()});
        enemy->setEffectStatus(EffectStatus::Slow);
        enemy->setSlowFactor(0.2f);
        step({enemy.get()});
        enemy->setEffectStatus(EffectStatus::TimeStop);
        step({enemy.get()});
        enemy->beHit({40.f, 300.f}, false);
        for (int i = 0; i < 5; ++i) step({enemy.get()});
        // Standing on a segment, as a stretch's walkers start.
        enemy->setHoriLine(MapLine::create(MapLine::Type::Generated, 25.f, y, 115.f, y));
        enemy->setVertLine(2);
        eng::RefPtr<eng::Node> look = enemy->getRootNode();
        world->getModelLayer()->removeModel(enemy.get());
        enemy = nullptr;
        // A caution sign still blinking holds its enemy until it ends; the autorelease pool lets
        // go of it too.
        game.step(70);
        return look;
    }

    zwtest::HeadlessGame game;
    eng::Scene* scene = nullptr;
    GameWorld* world = nullptr;
};

TEST_F(EnemyPoolTest, AnEnemyLetGoComesBackPlayingStepForStepAsANewOne) {
    struct Case {
        int monster;
        float x, y;
        int life;  // frames before the knock
        const char* what;
    };
    const float top = world->getTopMapY();
    const Case cases[] = {
        {1, 115.f, 1300.f, 30, "walks down its line"},
        {2, 160.f, 1300.f, 30, "walks sideways (drawn speed)"},
        {3, 115.f, 1450.f, 30, "hidden until the dog is near"},
        {4, 160.f, top + 400.f, 20, "screen alert, cut short by its end"},
        {4, 160.f, top + 400.f, 90, "screen alert, then flying"},
        {6, 160.f, top - 150.f, 150, "drops monsters near the top"},
        {8, 160.f, 1200.f, 10, "model alert, cut short by its end"},
        {8, 160.f, 1200.f, 60, "model alert, then walking"},
        {9, 115.f, 1250.f, 30, "turns invisible when it wakes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world->getModelLayer()->clearData();
        world->getEffectLayer()->eraseAllCaution();
        factory()->clearKeptEnemies();
        const eng::RefPtr<eng::Node> look = liveAndLetGo(c.monster, c.x, c.y, c.life);
        ASSERT_NE(look, nullptr);

        eng::RefPtr<Enemy> again = make(c.monster);
        ASSERT_EQ(again->getRootNode(), look.get()) << "the spare is handed out again";
        EXPECT_EQ(again->getState(), Enemy::State::None);
        EXPECT_FALSE(again->isVisible());
        EXPECT_EQ(again->getEffectStatus(), EffectStatus::None);
        EXPECT_EQ(again->getStatusIcon(), nullptr);
        EXPECT_FLOAT_EQ(again->getSlowFactor(), MovableModel::kDefaultSlowFactor);
        EXPECT_EQ(again->getRotation(), 0.f);
        EXPECT_EQ(again->getOpacity(), 255);
        EXPECT_EQ(again->getNumberOfRunningActions(), 0u);
        EXPECT_EQ(again->getChildrenCount(), 1u) << "only its look: no alert, no icon";
        ASSERT_NE(again->getBehaviour(), nullptr);
        EXPECT_EQ(again->getBehaviour()->getEnemy(), again.get());

        factory()->clearKeptEnemies();
        eng::RefPtr<Enemy> fresh = make(c.monster);
        ASSERT_NE(fresh.get(), again.get());
        EXPECT_EQ(again->getSpeedX(), fresh->getSpeedX());
        EXPECT_EQ(again->getSpeedY(), fresh->getSpeedY());
        EXPECT_EQ(again->getDir(), fresh->getDir());
        playSideBySide(fresh.get(), again.get(), c.x, c.y);
    }
}

// Spares made at loading (two of each model, the wake-up alert built where the catalogue shows one)
// are what the first enemies of a session come from, and they play as new ones.
TEST_F(EnemyPoolTest, SparesMadeAtLoadingAreHandedOutAndPlayAsNewOnes) {
    factory()->clearKeptEnemies();
    const int made = factory()->keepSpareEnemies(2);
    EXPECT_EQ(made, static_cast<int>(factory()->getKeptEnemyCount()));
    EXPECT_GE(made, 2 * 8) << "two of each fixture model";
    EXPECT_EQ(factory()->keepSpareEnemies(2), 0) << "there are two of each already";
    game.step(1);  // loading ends: only the factory holds them

    int nextID = 1;
    for (int monster : {8, 4, 1}) {
        SCOPED_TRACE(monster);
        const size_t kept = factory()->getKeptEnemyCount();
        eng::RefPtr<Enemy> spare = make(monster);
        EXPECT_EQ(factory()->getKeptEnemyCount(), kept) << "taken from the spares, none made";
        EXPECT_EQ(spare->getObjectID(), nextID);
        nextID += 2;  // and the new one below
        ASSERT_NE(spare->getBehaviour(), nullptr);
        factory()->clearKeptEnemies();
        eng::RefPtr<Enemy> fresh = make(monster);
        playSideBySide(fresh.get(), spare.get(), 160.f, monster == 4 ? world->getTopMapY() + 400.f : 1300.f);
        world->getModelLayer()->clearData();
        world->getEffectLayer()->eraseAllCaution();
        factory()->keepSpareEnemies(2);
        game.step(1);
    }
}

TEST_F(EnemyPoolTest, EnemiesStillHeldOnTheMapOrOfAnotherModelAreNotHandedOut) {
    // Still on the map (only the model layer and the factory hold it).
    Enemy* onMap = make(1).get();
    place(onMap, 115.f, 1300.f);
    game.step(1);
    EXPECT_NE(make(1).get(), onMap);

    // Off the map but held elsewhere (an effect aiming at it).
    world->getModelLayer()->clearData();
    game.step(1);
    eng::RefPtr<Enemy> held = make(2);
    game.step(1);
    EXPECT_NE(make(2).get(), held.get());

    // Spare, but another model: a monster of its own model is made.
    held = nullptr;
    game.step(1);
    const size_t kept = factory()->getKeptEnemyCount();
    eng::RefPtr<Enemy> other = make(4);
    EXPECT_EQ(other->getResID(), 4);
    EXPECT_EQ(factory()->getKeptEnemyCount(), kept + 1);

    // An unknown monster comes back without the behaviour its model's last owner had.
    world->getModelLayer()->clearData();
    other = nullptr;
    game.step(1);
    eng::RefPtr<Enemy> unknown = make(4242);
    EXPECT_EQ(unknown->getResID(), 1);
    EXPECT_EQ(unknown->getBehaviour(), nullptr);
}

TEST_F(EnemyPoolTest, AKeptBehaviourIsMadeAsNew) {
    // A bomber that dropped all it carries: the next bomber made from it drops again.
    eng::RefPtr<Enemy> bomber = make(6);
    place(bomber.get(), 160.f, world->getTopMapY() - 150.f);
    auto* drops = static_cast<DropStuffBehaviour*>(bomber->getBehaviour());
    ASSERT_EQ(drops->getKind(), EnemyBehaviour::BehaviourType::DropStuff);
    for (int i = 0; i < 600 && !drops->isFinished(); ++i) step({bomber.get()});
    ASSERT_TRUE(drops->isFinished());
    const eng::RefPtr<eng::Node> look = bomber->getRootNode();
    world->getModelLayer()->clearData();
    bomber = nullptr;
    game.step(1);

    eng::RefPtr<Enemy> next = make(6);
    ASSERT_EQ(next->getRootNode(), look.get()) << "the bomber is handed out again";
    ASSERT_EQ(next->getBehaviour(), drops) << "with its behaviour object";
    EXPECT_FALSE(drops->isFinished());
    EXPECT_EQ(drops->getEnemy(), next.get());
    place(next.get(), 160.f, world->getTopMapY() - 150.f);
    size_t before = world->getModelLayer()->getModels().size();
    for (int i = 0; i < 200 && world->getModelLayer()->getModels().size() == before; ++i) step({next.get()});
    EXPECT_GT(world->getModelLayer()->getModels().size(), before) << "it drops again";
}

}  // namespace
