// The game world's rules on a booted headless game: camera, state changes, line drawing against
// energy and its analytics, potions, bonus stars; and the model layer's lists.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/nodes/Node.h"
#include "mapgen/MapLevelDataCache.h"
#include "progression/GameManager.h"
#include "progression/UserGameData.h"
#include "services/Analytics.h"
#include "services/AnalyticsService.h"
#include "tests/support/HeadlessGame.h"
#include "world/GameMap.h"
#include "world/GameWorld.h"
#include "world/ModelLayer.h"
#include "world/Player.h"
#include "world/StateLogic.h"
#include "world/TutorialLayer.h"

namespace {

// An analytics service that writes each event down as "category/action/value" and ignores the
// other calls. The list belongs to the test and has to outlive the recorder.
class ActionRecorder : public AnalyticsService {
public:
    explicit ActionRecorder(std::vector<std::string>* actions) : mActions(actions) {}
    void start() override {}
    void setCustomDimension(int, const std::string&) override {}
    void sendScreen(const std::string&) override {}
    // The third text is left unnamed and dropped, so tests can tell events apart by category,
    // action and value only.
    void sendEvent(const std::string& category, const std::string& action, const std::string&,
                   int value) override {
        mActions->push_back(category + "/" + action + "/" + std::to_string(value));
    }

private:
    std::vector<std::string>* mActions;
};

// Boots a headless game for each case and puts the shared GameWorld into a new scene. What the
// world reports through its event callback is collected in order in events, which the cases
// compare or count.
class GameWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT in SetUp keeps GoogleTest from running the case's body, so no case works
        // on a game that did not boot.
        ASSERT_TRUE(game.booted());
        // The main screen parsed the shipped maps at launch; these cases run on an empty course.
        MapLevelDataCache::instance()->clear();
        scene = eng::Scene::create();
        eng::Director::instance().replaceScene(scene);
        world = GameWorld::instance();
        // The world outlives a case: each starts with no run, as the first did.
        world->resetState();
        world->getModelLayer()->clearData();
        scene->addChild(world);
        game.step(1);
        // Set after the reset and the first frame, so what the world reports during the setup is
        // not in the list.
        world->setEventCallback([this](GameWorld*, GameWorldEvent event, float value) {
            events.push_back({event, value});
        });
    }
    // The world, the analytics and the model layer live for the process: a case that swaps the
    // analytics service for a recorder of its own leaves no pointer to its locals behind.
    void TearDown() override { Analytics::destroyInstance(); }
    // A run in the running state, with known energy attributes.
    void startRun() {
        world->resetState();
        // NewGame hands over to Running on the next frame, hence the single step before the state
        // is checked.
        world->changeState(GameWorld::State::NewGame);
        game.step(1);
        ASSERT_EQ(world->getState(), GameWorld::State::Running);
        Player* dog = world->getPlayer();
        // Round numbers for the cases below: a full store of 100, 20 for each line drawn, and no
        // regeneration, so frames that pass do not change the sum.
        dog->setTotalEnergy(100.f);
        dog->setConsumeRate(20.f);
        dog->setRegenerateRate(0.f);
        dog->setPlayerEnergy(100.f);
        // Drops what starting the run reported, so a case counts only its own events.
        events.clear();
    }
    int count(GameWorldEvent event) const {
        int n = 0;
        for (const auto& e : events) n += e.first == event;
        return n;
    }

    zwtest::HeadlessGame game;
    eng::Scene* scene = nullptr;
    GameWorld* world = nullptr;
    std::vector<std::pair<GameWorldEvent, float>> events;
};

TEST_F(GameWorldTest, CameraKeepsTheDogHundredAboveTheBottomButNeverGoesBelowZero) {
    struct Case {
        // The camera follows at the dog's y minus 100 and is held at 0 below that: 80 would give
        // -20 and becomes 0, 100 is the border, 100.5 gives 0.5 and 1000 gives 900.
        float dogY, camera;
    } cases[] = {{80.f, 0.f}, {100.f, 0.f}, {100.5f, 0.5f}, {1000.f, 900.f}};
    for (const Case& c : cases) {
        world->getPlayer()->setPositionY(c.dogY);
        world->moveCameraToPlayer();
        EXPECT_FLOAT_EQ(world->getCameraY(), c.camera) << c.dogY;
        // One camera value drives several parts: the map takes it as a positive offset, while the
        // model layer is moved down by the same amount, so its sign is reversed.
        EXPECT_FLOAT_EQ(world->getMap()->getOffsetY(), c.camera);
        EXPECT_FLOAT_EQ(world->getModelLayer()->getPositionY(), -c.camera);
        EXPECT_FLOAT_EQ(world->getBottomMapY(), c.camera);
    }
}

TEST_F(GameWorldTest, ChangingToTheCurrentStateDoesNotEnterItAgain) {
    startRun();
    // startRun() has already emptied the list, so the sum below rests only on the two changes that
    // follow.
    const int distanceEvents = count(GameWorldEvent::UpdateDistance);
    world->changeState(GameWorld::State::NewGame);  // a real change: resets the run
    world->changeState(GameWorld::State::NewGame);  // the current one: nothing
    EXPECT_EQ(count(GameWorldEvent::UpdateDistance), distanceEvents + 1);
    EXPECT_EQ(world->getState(), GameWorld::State::NewGame);
}

TEST_F(GameWorldTest, NewGameResetsTheRunAndHandsOverToRunning) {
    world->resetState();
    world->changeState(GameWorld::State::NewGame);
    EXPECT_EQ(world->getState(), GameWorld::State::NewGame);
    // No maps are loaded here: the first stretch's generation fails and the world takes the
    // generator's map ID, which stays 0 until a generation succeeds.
    EXPECT_EQ(world->getMapID(), 0);
    // Stops the case here if too few events came, since the lines below index the first three.
    // Their order is part of what is checked.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events[0].first, GameWorldEvent::TapHint);
    EXPECT_EQ(events[0].second, 0.f);
    EXPECT_EQ(events[1].first, GameWorldEvent::UpdateDistance);
    // 100 units make one metre, and the dog starts at y = 100.
    EXPECT_EQ(events[1].second, 1.f);  // floored metres of y = 100
    EXPECT_EQ(events[2].first, GameWorldEvent::UpdateEnergy);
    EXPECT_EQ(world->getPlayer()->getPosition(), eng::Vec2(115.f, 100.f));
    // The change to Running happens in the world's next frame, not inside changeState(), so both
    // states can be observed.
    game.step(1);
    EXPECT_EQ(world->getState(), GameWorld::State::Running);
}

TEST_F(GameWorldTest, EnergyDecidesWhetherALineMayBeDrawn) {
    startRun();
    Player* dog = world->getPlayer();
    // A line costs the consume rate, 20 here. Having exactly that much is enough; 19.99 is not.
    dog->setPlayerEnergy(20.f);
    EXPECT_TRUE(world->canPlayerDrawALine());
    dog->setPlayerEnergy(19.99f);
    EXPECT_FALSE(world->canPlayerDrawALine());
}

TEST_F(GameWorldTest, FirstAndSecondLinesReportToAnalyticsTheThirdDoesNot) {
    std::vector<std::string> actions;
    // The recorder goes in before the run starts, so the count of two below also shows that
    // starting a run sends no event of its own.
    Analytics::instance()->setService(std::make_unique<ActionRecorder>(&actions));
    startRun();
    // Three slopes from the line at 25 to the one at 115, each 50 higher than the last: they start
    // at y = 300, 350 and 400.
    for (int i = 0; i < 3; ++i) world->drawAPlayingSlopeLine({25.f, 300.f + 50 * i}, {115.f, 330.f + 50 * i});
    EXPECT_EQ(world->getLineNumberDrawn(), 3);
    EXPECT_TRUE(world->isFirstLineDropped());
    // Checked with ASSERT because the next lines index both entries.
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_NE(actions[0].find("tap_1st_line"), std::string::npos) << actions[0];
    EXPECT_NE(actions[1].find("tap_2nd_line"), std::string::npos) << actions[1];
    // Each line reports the energy once, the third too, although it sends no analytics event.
    EXPECT_EQ(count(GameWorldEvent::UpdateEnergy), 3);
    // 100 less three times 20.
    EXPECT_FLOAT_EQ(world->getPlayer()->getPlayerEnergy(), 40.f);
    // resetState clears the line count.
    world->resetState();
    EXPECT_EQ(world->getLineNumberDrawn(), 0);
}

TEST_F(GameWorldTest, PotionAtFullEnergyStillCountsAndReports) {
    startRun();
    // The dog is already at 100, so nothing can be gained, yet the potion is counted as used and
    // the energy is reported again.
    world->consumeEnergyPotion();
    EXPECT_EQ(world->getEnergyPotionUsed(), 1);
    ASSERT_EQ(count(GameWorldEvent::UpdateEnergy), 1);
    EXPECT_FLOAT_EQ(events.back().second, 100.f);
    // From 3 the potion fills up to the total of 100.
    world->getPlayer()->setPlayerEnergy(3.f);
    world->consumeEnergyPotion();
    EXPECT_FLOAT_EQ(world->getPlayer()->getPlayerEnergy(), 100.f);
    EXPECT_EQ(world->getEnergyPotionUsed(), 2);
}

TEST_F(GameWorldTest, BonusStarsStartAtThirtyMetres) {
    // The bonus is the whole metres run, but 0 below 30: 2999 is 29 metres and gives 0, 3000 gives
    // 30, 3099 still gives 30 and 4512 gives 45.
    struct Case {
        float y;
        int bonus;
    } cases[] = {{2999.f, 0}, {3000.f, 30}, {3099.f, 30}, {4512.f, 45}};
    for (const Case& c : cases) {
        world->getPlayer()->setPositionY(c.y);
        EXPECT_EQ(world->getBonusStar(), c.bonus) << c.y;
    }
    world->getPlayer()->setPositionY(1234.f);
    // The same position read two ways: 1234 units are 12 whole metres or 12.34 as a float.
    EXPECT_EQ(world->getPlayerDistance(), 12);
    EXPECT_NEAR(world->getPlayerDistanceFloat(), 12.34f, 1e-4f);
}

TEST_F(GameWorldTest, DistancesToTheDog) {
    world->getPlayer()->setPosition(115.f, 100.f);
    // 30 across and 40 up make a straight distance of 50.
    EXPECT_FLOAT_EQ(world->getDistanceToPlayer({115.f + 30.f, 140.f}), 50.f);
    // The point is left of the dog and below it, and both results are positive: distances carry no
    // sign.
    EXPECT_FLOAT_EQ(world->getXDistanceToPlayer({100.f, 0.f}), 15.f);
    EXPECT_FLOAT_EQ(world->getYDistanceToPlayer({100.f, 0.f}), 100.f);
}

TEST_F(GameWorldTest, ItemsPlacedFromOutsideOnlyWhileRunning) {
    eng::RefPtr<GameModel> item(GameModel::create());
    // No run is going yet, so the item is turned away. The reference held here keeps it alive to
    // be offered again once the run has started.
    world->addItemToMap(item);
    EXPECT_TRUE(world->getModelLayer()->getItems().empty());
    startRun();
    world->addItemToMap(item);
    ASSERT_EQ(world->getModelLayer()->getItems().size(), 1u);
    // The z-order is set as the item is added; the test never gives it one.
    EXPECT_EQ(item->getLocalZOrder(), ModelLayer::kItemZOrder);
}

TEST_F(GameWorldTest, ItemEffectUIIsTaggedAndCleanedUp) {
    eng::Node* node = eng::Node::create();
    // The node arrives without a tag or position. The world gives it both, and
    // cleanupItemEffectUI() leaves nothing to be found under that tag.
    world->addItemEffectUI(node);
    EXPECT_EQ(world->getChildByTag(GameWorld::kItemEffectUITag), node);
    EXPECT_EQ(node->getPosition(), world->getItemEffectUIPos());
    world->cleanupItemEffectUI();
    EXPECT_EQ(world->getChildByTag(GameWorld::kItemEffectUITag), nullptr);
}

TEST_F(GameWorldTest, PauseWithoutAScreenKeepsTouchAsItWas) {
    startRun();
    world->changeState(GameWorld::State::Pause);
    EXPECT_EQ(world->getState(), GameWorld::State::Pause);
    // Entering Pause leaves the touch layer's switch on here, unlike the Tutorial state, which
    // turns it off.
    EXPECT_TRUE(world->getGameTouchLayer()->getEnable());
}

TEST_F(GameWorldTest, TutorialStateShowsItsOverlayAndLeavingItMarksTheTutorialPlayed) {
    world->resetState();
    world->changeState(GameWorld::State::Tutorial);
    EXPECT_TRUE(world->isShowTutorial());
    EXPECT_FALSE(world->getGameTouchLayer()->getEnable());
    // The cast is not checked at run time: it relies on StateLogicTutorial being the class
    // registered for this state.
    auto* state = static_cast<StateLogicTutorial*>(world->getStateLogic(GameWorld::State::Tutorial));
    // A counted reference keeps the overlay alive after the state lets go of it, so its missing
    // parent can still be checked at the end.
    eng::RefPtr<TutorialLayer> overlay(state->getTutorialLayer());
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->getParent(), world);
    // The first message waits for a tap: the world stands still.
    const float y = world->getPlayer()->getPositionY();
    // Three frames pass without a tap: the state, the waiting overlay and the dog's height all
    // stay the same.
    game.step(3);
    EXPECT_EQ(world->getState(), GameWorld::State::Tutorial);
    EXPECT_TRUE(overlay->isWaitForPlayer());
    EXPECT_FLOAT_EQ(world->getPlayer()->getPositionY(), y);
    // Showing the tutorial is not enough. The mark is still unset here and appears only once the
    // state has been left.
    EXPECT_FALSE(GameManager::instance()->getUserData()->isTutorialPlayed());
    // Leaving the state (a new run under it) takes the overlay away and counts the tutorial as played.
    world->changeState(GameWorld::State::NewGame);
    EXPECT_EQ(overlay->getParent(), nullptr);
    EXPECT_EQ(state->getTutorialLayer(), nullptr);
    EXPECT_FALSE(world->isShowTutorial());
    EXPECT_TRUE(world->getGameTouchLayer()->getEnable());
    EXPECT_TRUE(GameManager::instance()->getUserData()->isTutorialPlayed());
}

TEST_F(GameWorldTest, ModelLayerResetBringsANewDogToItsStart) {
    ModelLayer* layer = world->getModelLayer();
    // Holding the old dog keeps its memory in use, so the new one cannot get the same address and
    // the pointer comparison below means something.
    eng::RefPtr<Player> old(layer->getPlayer());
    // Moved off the start and joined by an item, so the checks after the reset cannot pass on
    // values that were there before.
    old->setPosition(205.f, 900.f);
    layer->addItem(GameModel::create());
    layer->reset();
    Player* dog = layer->getPlayer();
    ASSERT_NE(dog, nullptr);
    EXPECT_NE(dog, old.get());
    EXPECT_EQ(dog->getPosition(), eng::Vec2(115.f, 100.f));
    EXPECT_EQ(dog->getLocalZOrder(), ModelLayer::kPlayerZOrder);
    // Only the new dog is left in the list of models; the old one and the item are gone.
    ASSERT_EQ(layer->getModels().size(), 1u);
    EXPECT_EQ(layer->getModels()[0], dog);
    EXPECT_TRUE(layer->getItems().empty());
}

TEST_F(GameWorldTest, ModelLayerQueriesWithoutEnemies) {
    ModelLayer* layer = world->getModelLayer();
    // With no enemies the result is an empty list, whether 0 or 5 is passed, and the collision
    // query below answers with null.
    EXPECT_TRUE(layer->getNearestEnemy(1000.f, 0, {}).empty());
    EXPECT_TRUE(layer->getNearestEnemy(1000.f, 5, {}).empty());
    EXPECT_TRUE(layer->getVisualEnemyList().empty());
    EXPECT_EQ(layer->getPlayerCollision(), nullptr);
    EXPECT_NE(layer->infoItems().find("Current Items:\nCount: 0\n"), std::string::npos);
}

TEST_F(GameWorldTest, PausedModelsStandStill) {
    startRun();
    world->getModelLayer()->pauseAllModel();
    // The dog is paused and resumed through the layer's call for all its models, not by a call of
    // its own.
    EXPECT_TRUE(world->getPlayer()->isPaused());
    world->getModelLayer()->resumeAllModel();
    EXPECT_FALSE(world->getPlayer()->isPaused());
}

}  // namespace
