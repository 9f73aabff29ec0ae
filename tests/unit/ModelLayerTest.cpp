// The model layer with real enemies: who touches the dog first, the reviving dog, the nearest
// enemies for the missile effect, and the cleanup of inactive enemies while walking by index.
#include <gtest/gtest.h>

#include <set>

#include "actors/Enemy.h"
#include "actors/EnemyBehaviour.h"
#include "actors/EnemyData.h"
#include "engine/core/Director.h"
#include "tests/support/HeadlessGame.h"
#include "tests/support/WorldScene.h"
#include "world/GameWorld.h"
#include "world/ModelLayer.h"
#include "world/Player.h"

namespace {

class ModelLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(game.booted());
        scene = zwtest::runWorldScene();
        world = GameWorld::instance();
        game.step(1);
        layer = world->getModelLayer();
        layer->clearData();
        dog = layer->getPlayer();
        ASSERT_NE(dog, nullptr);
        dog->setPosition(115.f, 500.f);
        type7 = EnemyData::create();
        type7->setType(7);
    }
    // An enemy at p in the given state; with a data type of 7 when asked.
    Enemy* addEnemy(const eng::Vec2& p, Enemy::State state, int objectID, bool lowChaser = false) {
        Enemy* enemy = Enemy::create();
        enemy->setPosition(p);
        enemy->setState(state);
        enemy->setObjectID(objectID);
        if (lowChaser) {
            NormalBehaviour* behaviour = NormalBehaviour::create();
            behaviour->setData(type7);
            enemy->setBehaviour(behaviour);
        }
        layer->addEnemy(enemy);
        return enemy;
    }

    zwtest::HeadlessGame game;
    eng::Scene* scene = nullptr;
    GameWorld* world = nullptr;
    ModelLayer* layer = nullptr;
    Player* dog = nullptr;
    eng::RefPtr<EnemyData> type7;  // the catalogue would keep it alive
};

TEST_F(ModelLayerTest, TheEnemyAddedFirstIsTheOneReportedTouchingTheDog) {
    Enemy* hidden = addEnemy(dog->getPosition(), Enemy::State::None, 1);  // not collidable yet
    Enemy* first = addEnemy(dog->getPosition() + eng::Vec2{5.f, 0.f}, Enemy::State::Active, 2);
    addEnemy(dog->getPosition() + eng::Vec2{-5.f, 0.f}, Enemy::State::Idle, 3);
    EXPECT_EQ(hidden->getLocalZOrder(), ModelLayer::kEnemyZOrder);
    EXPECT_EQ(layer->getPlayerCollision(), first);

    dog->setReviving();
    EXPECT_EQ(layer->getPlayerCollision(), nullptr);
}

TEST_F(ModelLayerTest, NearestEnemiesRespectHeightRulesAndPutThoseAboveFirst) {
    struct Case {
        eng::Vec2 position;
        bool lowChaser;
        bool candidate;
    } cases[] = {
        {{115.f, 499.f}, false, false},  // ordinary, just below the dog
        {{115.f, 500.f}, false, true},   // level with it
        {{115.f, 401.f}, true, true},    // a low chaser may be up to 100 below
        {{115.f, 399.f}, true, false},
    };
    int id = 10;
    for (const Case& c : cases) {
        layer->clearData();
        Enemy* enemy = addEnemy(c.position, Enemy::State::Active, ++id, c.lowChaser);
        auto found = layer->getNearestEnemy(1000.f, 5, {});
        EXPECT_EQ(found.size(), c.candidate ? 1u : 0u) << c.position.y;
        if (c.candidate && !found.empty()) {
            EXPECT_EQ(found[0], enemy);
        }
    }

    layer->clearData();
    Enemy* below = addEnemy({115.f, 450.f}, Enemy::State::Active, 21, true);  // 50 away, below
    Enemy* above = addEnemy({115.f, 700.f}, Enemy::State::Active, 22);        // 200 away, above
    addEnemy({115.f, 520.f}, Enemy::State::InActive, 23);                     // not active
    addEnemy({115.f, 2000.f}, Enemy::State::Active, 24);                      // too far
    auto found = layer->getNearestEnemy(300.f, 5, {});
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], above);
    EXPECT_EQ(found[1], below);
    EXPECT_EQ(layer->getNearestEnemy(300.f, 1, {}).size(), 1u);
    EXPECT_TRUE(layer->getNearestEnemy(300.f, 0, {}).empty());
    auto without = layer->getNearestEnemy(300.f, 5, std::set<int>{22});
    ASSERT_EQ(without.size(), 1u);
    EXPECT_EQ(without[0], below);
    // Exactly at the maximum distance still counts.
    EXPECT_EQ(layer->getNearestEnemy(200.f, 5, {}).size(), 2u);
}

TEST_F(ModelLayerTest, InactiveEnemiesAreRemovedOneWalkAtATime) {
    eng::RefPtr<Enemy> a(addEnemy({25.f, 600.f}, Enemy::State::Active, 31));
    eng::RefPtr<Enemy> b(addEnemy({205.f, 600.f}, Enemy::State::Active, 32));
    eng::RefPtr<Enemy> c(addEnemy({295.f, 600.f}, Enemy::State::Active, 33));
    layer->update(0.f);  // every enemy has its first update behind it
    ASSERT_EQ(layer->getModels().size(), 4u);
    a->setState(Enemy::State::InActive);
    b->setState(Enemy::State::InActive);
    layer->update(0.f);
    // The one after a removed enemy waits for the next walk.
    EXPECT_FALSE(layer->getModels().contains(a.get()));
    EXPECT_TRUE(layer->getModels().contains(b.get()));
    EXPECT_EQ(a->getParent(), nullptr);
    layer->update(0.f);
    EXPECT_FALSE(layer->getModels().contains(b.get()));
    EXPECT_TRUE(layer->getModels().contains(c.get()));
    EXPECT_TRUE(layer->getModels().contains(dog));
}

TEST_F(ModelLayerTest, EnemiesInViewAndEffectStatusForEnemiesOnly) {
    world->setCameraY(400.f);
    Enemy* inView = addEnemy({115.f, 400.f}, Enemy::State::Active, 41);
    addEnemy({115.f, 399.f}, Enemy::State::Active, 42);
    Enemy* top = addEnemy({115.f, world->getTopMapY()}, Enemy::State::Active, 43);
    auto visible = layer->getVisualEnemyList();
    ASSERT_EQ(visible.size(), 2u);
    EXPECT_EQ(visible[0], inView);
    EXPECT_EQ(visible[1], top);

    layer->applyEffectStatusToAllEnemy(EffectStatus::TimeStop);
    EXPECT_EQ(inView->getEffectStatus(), EffectStatus::TimeStop);
    EXPECT_EQ(dog->getEffectStatus(), EffectStatus::None);
    layer->removeEffectStatusFromAllEnemy();
    EXPECT_EQ(inView->getEffectStatus(), EffectStatus::None);
}

}  // namespace
