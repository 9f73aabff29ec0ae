// Enemies on a booted headless game: the catalogue reader, the factory, activation conditions,
// alerts, speeds under slow and time stop, acceleration, the deactivation bounds, dropping and
// knock-back. The world stays idle, so each test drives its enemies' updates itself; actions
// (caution signs, alert animations) run with the frames stepped.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "actors/Enemy.h"
#include "actors/EnemyBehaviour.h"
#include "actors/EnemyData.h"
#include "actors/EnemyFactory.h"
#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/nodes/Node.h"
#include "tests/support/HeadlessGame.h"
#include "tests/support/WorldScene.h"
#include "world/EffectLayer.h"
#include "world/GameWorld.h"
#include "world/MapLine.h"
#include "world/ModelLayer.h"
#include "world/Player.h"

namespace {

const std::string kCourseFixtures = std::string(ZW_TEST_FIXTURES) + "/course/";
// Sixty of these make one second, so tick(enemy, 30) is half a second of enemy time.
constexpr float kFrame = 1.f / 60.f;

// The fixture boots the game and then puts back the state that outlives a case: the model layer,
// the catalogue, the enemy numbering and the direction toggle. Test bodies rely on the camera
// being at 1000 and the dog at (115, 1100).
class EnemyTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so no case runs on a game that
        // failed to boot or with a null world.
        ASSERT_TRUE(game.booted());
        // The course fixtures come first, then the shipped assets (pictures, caution sign).
        scene = zwtest::runWorldScene({kCourseFixtures});
        world = GameWorld::instance();
        game.step(1);
        // The world outlives a case: enemies an earlier case left in its model layer point at
        // catalogue entries that the reload below replaces.
        world->getModelLayer()->clearData();
        EnemyFactory::instance()->loadData();
        // The cases pick enemies by id and count on their settings, for example 4 for a falling
        // enemy with a screen alert. A catalogue of another size stops the case here.
        ASSERT_EQ(EnemyFactory::instance()->getEnemyDataCount(), 12u);
        // Numbering restarts at 1, which the cases that check object IDs depend on.
        EnemyFactory::instance()->reset();
        // The toggle is shared by all enemies and flips with each use, so without this a case
        // would start with whichever direction the previous one left.
        Enemy::resetDefaultXDirToggle();
        world->setCameraY(1000.f);
        dog()->setPosition(115.f, 1100.f);
    }

    Player* dog() const { return world->getPlayer(); }
    // Read from the world on each call, so the value follows the camera. A test that needs one
    // fixed bound copies it into a local first.
    float top() const { return world->getTopMapY(); }
    float screenHeight() const { return eng::Director::instance().getDesignResolutionSize().height; }
    // A factory enemy placed at (x, y), kept alive by the model layer as in a run.
    Enemy* make(int monsterID, float x, float y) {
        Enemy* enemy = EnemyFactory::instance()->createEnemy(monsterID);
        // The position has to be set before the first update, because the activation conditions
        // and the on-screen check for alerts read it.
        enemy->setPosition(x, y);
        // The layer's reference is what keeps the returned raw pointer valid. Once the enemy is
        // inactive, the next ModelLayer::update may drop it.
        world->getModelLayer()->addEnemy(enemy);
        return enemy;
    }
    // Calls update directly and leaves the director alone, so actions do not advance here. A test
    // waiting for an alert or a spin needs game.step as well.
    void tick(Enemy* enemy, int frames = 1) {
        for (int i = 0; i < frames; ++i) enemy->update(kFrame);
    }

    zwtest::HeadlessGame game;
    eng::Scene* scene = nullptr;
    GameWorld* world = nullptr;
};

// --- catalogue -------------------------------------------------------------------------------

TEST(EnemyCatalogueTest, EntriesAreReadWithTheirDefaults) {
    // The factory is a singleton, and what this test loads stays in it. EnemyTest::SetUp loads its
    // own catalogue again, so the order of the tests does not matter.
    EnemyFactory* factory = EnemyFactory::instance();
    ASSERT_TRUE(factory->loadDataFromString(R"({
        "a": {"id": 3, "res": 4, "behaviour": "freeMove", "active": "player:250", "alertType": "model",
              "speedX": [30, -30], "speedY": [0], "accelX": 1.5, "accelY": -2, "hideAtStart": true},
        "b": {"id": 5, "res": 1, "behaviour": "walk", "active": "topY"},
        "c": {"id": 6, "res": 1, "behaviour": "dropStuff", "active": "sideways:40", "alertType": "Screen",
              "hideAtStart": 1, "speedX": 12, "dropSetting": {"start": "100", "count": "2"}},
        "d": {"id": 3, "res": 9, "behaviour": "autoHide", "active": "bottomY:-20.5", "alertType": "screen"},
        "broken": {"res": 1, "behaviour": "normal", "active": "always"},
        "notAnObject": 7
    })"));
    // Six entries shrink to three: "broken" has no id, "notAnObject" is a number, and "a" and "d"
    // share id 3. Bad entries are skipped without failing the load.
    EXPECT_EQ(factory->getEnemyDataCount(), 3u);

    EnemyData* later = factory->getEnemyDataByType(3);  // the later entry with id 3 wins
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->getRes(), 9);
    EXPECT_EQ(later->getBehaviour(), static_cast<int>(EnemyBehaviour::BehaviourType::AutoHide));
    EXPECT_EQ(later->getActiveCond(), static_cast<int>(EnemyBehaviour::ActiveCondition::BottomY));
    // The argument is what follows the colon, and it may be negative and fractional.
    EXPECT_FLOAT_EQ(later->getActiveCondArg1(), -20.5f);
    EXPECT_EQ(later->getAlertType(), AlertType::ScreenAlert);

    EnemyData* b = factory->getEnemyDataByType(5);
    ASSERT_NE(b, nullptr);
    // "walk" is not a known behaviour name, and an unknown name falls back to Normal.
    EXPECT_EQ(b->getBehaviour(), static_cast<int>(EnemyBehaviour::BehaviourType::Normal));
    EXPECT_EQ(b->getActiveCond(), static_cast<int>(EnemyBehaviour::ActiveCondition::TopY));
    // A condition without a colon is accepted, and its argument is then 0.
    EXPECT_FLOAT_EQ(b->getActiveCondArg1(), 0.f);
    EXPECT_EQ(b->getAlertType(), AlertType::NoAlert);
    EXPECT_FALSE(b->isHideAtStart());
    EXPECT_TRUE(b->getSpeedXArray().empty());
    EXPECT_EQ(b->getSpeedVec(), eng::Vec2(0.f, 0.f));

    EnemyData* c = factory->getEnemyDataByType(6);
    ASSERT_NE(c, nullptr);
    // An unknown condition name such as "sideways" becomes Always, so a misspelt entry yields an
    // enemy that starts at once instead of one that never starts.
    EXPECT_EQ(c->getActiveCond(), static_cast<int>(EnemyBehaviour::ActiveCondition::Always));
    EXPECT_EQ(c->getAlertType(), AlertType::NoAlert);  // "Screen" with a capital S
    EXPECT_FALSE(c->isHideAtStart());                  // only the literal true
    EXPECT_TRUE(c->getSpeedXArray().empty());          // not an array
    EXPECT_EQ(c->getMapProperty("dropSetting").at("start"), "100");
    // Asking for a property the entry lacks gives an empty map, so a caller can look up optional
    // settings without testing for them first.
    EXPECT_TRUE(c->getMapProperty("other").empty());
    // The map prints with its keys sorted: count comes before start although the document names
    // start first.
    EXPECT_NE(c->toString().find("dropSetting=[count=2,start=100]"), std::string::npos) << c->toString();
}

TEST(EnemyCatalogueTest, DocumentThatDoesNotParseLeavesAnEmptyCatalogue) {
    EnemyFactory* factory = EnemyFactory::instance();
    // A good document goes in first, so that a count of 0 after a failed load shows that the old
    // entries were cleared and not merely left unread.
    ASSERT_TRUE(
        factory->loadDataFromString(R"({"a": {"id": 1, "res": 1, "behaviour": "x", "active": "always"}})"));
    // "[1, 2]" and the quoted text are valid JSON, but their root is not an object, and they are
    // refused like the malformed ones.
    for (const char* text : {"", "{", "[1, 2]", "{\"a\": }", "\"text\""}) {
        EXPECT_FALSE(factory->loadDataFromString(text)) << text;
        EXPECT_EQ(factory->getEnemyDataCount(), 0u) << text;
    }
}

TEST(EnemyCatalogueTest, SpeedPairsAreDrawnPerEnemy) {
    EnemyData* pairs = EnemyData::create();
    pairs->setSpeedXArray({30.f, -30.f});
    pairs->setSpeedYArray({0.f});
    EnemyData* vertical = EnemyData::create();
    // The x array stays empty here. Both y entries must still turn up, so the number of pairs to
    // draw from cannot come from the x array alone.
    vertical->setSpeedYArray({-80.f, -120.f});
    int right = 0, left = 0, slow = 0, fast = 0;
    for (int i = 0; i < 400; ++i) {
        const eng::Vec2 p = pairs->getSpeedVec();
        EXPECT_EQ(p.y, 0.f);  // a missing y entry reads 0
        (p.x > 0 ? right : left) += 1;
        const eng::Vec2 v = vertical->getSpeedVec();
        EXPECT_EQ(v.x, 0.f);
        (v.y == -80.f ? slow : fast) += 1;
        EXPECT_TRUE(v.y == -80.f || v.y == -120.f);
    }
    // With even odds, 400 draws give about 200 on each side with a standard deviation of 10. The
    // limit of 120 lies eight deviations below that, so chance alone will practically never fail
    // the test.
    EXPECT_GT(right, 120);
    EXPECT_GT(left, 120);
    EXPECT_GT(slow, 120);
    EXPECT_GT(fast, 120);
}

// --- factory ---------------------------------------------------------------------------------

TEST_F(EnemyTest, FactoryNumbersEnemiesAndAnUnknownIDStandsStillAndCollides) {
    Enemy* first = make(1, 100.f, 1200.f);
    // An id missing from the catalogue still yields a usable enemy and uses up an object number.
    // It merely lacks a behaviour and keeps resource 1 and data type 0.
    Enemy* unknown = make(404, 100.f, 1200.f);
    EXPECT_EQ(first->getObjectID(), 1);
    EXPECT_EQ(unknown->getObjectID(), 2);
    EXPECT_TRUE(game.log().contains("createBehaviourByMonsterID: missing data. id=404"));
    EXPECT_EQ(unknown->getBehaviour(), nullptr);
    EXPECT_EQ(unknown->getResID(), 1);
    EXPECT_EQ(unknown->getDataType(), 0);
    // With no behaviour there is no condition to wait for, so the enemy turns Active and
    // collidable, and without a speed it stays where it was put.
    tick(unknown, 30);
    EXPECT_EQ(unknown->getState(), Enemy::State::Active);
    EXPECT_TRUE(unknown->isCollidable());
    EXPECT_EQ(unknown->getPosition(), eng::Vec2(100.f, 1200.f));
    EXPECT_NE(unknown->toString().find("behaviour=null"), std::string::npos);

    // Numbering restarts although enemy 1 is still in the model layer, so object IDs are unique
    // only between two resets.
    EnemyFactory::instance()->reset();
    EXPECT_EQ(make(1, 0.f, 0.f)->getObjectID(), 1);
}

TEST_F(EnemyTest, ResourceIsClampedToThirteen) {
    Enemy* rocket = make(11, 100.f, 1200.f);  // res 20 in the catalogue
    EXPECT_EQ(rocket->getResID(), 13);
    Enemy* plain = Enemy::create();
    // 7 lies under the limit of 13 and passes unchanged, whereas the rocket's 20 is cut down to
    // 13.
    plain->setResource(7);
    EXPECT_EQ(plain->getResID(), 7);
}

TEST_F(EnemyTest, TimeStopDefaultStatusStopsNewEnemies) {
    // The status is handed to enemies as the factory creates them, so that those appearing during
    // a time stop are stopped too.
    EnemyFactory::instance()->setDefaultEffectStatus(EffectStatus::TimeStop);
    Enemy* stopped = make(1, 100.f, 1200.f);
    EXPECT_EQ(stopped->getEffectStatus(), EffectStatus::TimeStop);
    // The default lives in the singleton factory, so leaving it set would affect enemies made
    // later. The next one created gets None again.
    EnemyFactory::instance()->resetDefaultEffectStatus();
    EXPECT_EQ(make(1, 100.f, 1200.f)->getEffectStatus(), EffectStatus::None);
}

TEST_F(EnemyTest, StartingDirections) {
    Enemy* faller = make(1, 100.f, 1200.f);  // speed (0, -60)
    EXPECT_EQ(faller->getDefaultDir(), Dir::Down);
    EXPECT_EQ(faller->getDir(), Dir::Down);
    Enemy* climber = make(12, 100.f, 1200.f);  // speed (0, 120)
    EXPECT_EQ(climber->getDefaultDir(), Dir::Up);
    // Without horizontal speed the x direction alternates, starting with Right.
    EXPECT_EQ(faller->getDefaultXDir(), Dir::Right);
    // Each call flips one toggle shared by all enemies, so this getter changes state. The faller
    // takes Right and then Left, and the climber's first call gets Right again.
    EXPECT_EQ(faller->getDefaultXDir(), Dir::Left);
    EXPECT_EQ(climber->getDefaultXDir(), Dir::Right);
    // A still enemy faces the screen's centre.
    const float centre = eng::Director::instance().getVisibleSize().width * 0.5f;
    // Exactly on the centre counts as not being to its right, so the scale stays positive. One
    // unit further right the scale turns negative and the picture is mirrored.
    faller->setPositionX(centre);
    faller->updateSetDefaultDir();
    EXPECT_GT(faller->getScaleX(), 0.f);
    faller->setPositionX(centre + 1.f);
    faller->updateSetDefaultDir();
    EXPECT_LT(faller->getScaleX(), 0.f);
}

// --- activation ------------------------------------------------------------------------------

TEST_F(EnemyTest, ActivationConditionsCompareStrictly) {
    // Camera 1000, top 1000 + screen height, dog at (115, 1100).
    struct Case {
        const char* active;
        eng::Vec2 position;
        bool expected;
    };
    const float t = top();
    // Each pair sits on a limit and just inside it. bottomY:100 means y below 1000 + 100, so 1100
    // fails and 1099 passes. player:250 measures the straight distance: (265, 1300) is 150 and 200
    // away from the dog, exactly 250, while y 1299 gives about 249.2. playerX and playerY compare
    // one axis in either direction: 25.5 is 89.5 from the dog's 115, and the y of 5000 is ignored.
    const std::vector<Case> cases = {
        {"topY:50", {100.f, t + 50.f}, false},
        {"topY:50", {100.f, t + 49.5f}, true},
        {"topY", {100.f, t}, false},
        {"topY:-10", {100.f, t - 10.5f}, true},
        {"bottomY:100", {100.f, 1100.f}, false},
        {"bottomY:100", {100.f, 1099.f}, true},
        {"player:250", {265.f, 1300.f}, false},
        {"player:250", {265.f, 1299.f}, true},  // 150-200-250
        {"playerY:300", {300.f, 1400.f}, false},
        {"playerY:300", {300.f, 800.5f}, true},
        {"playerX:90", {205.f, 5000.f}, false},
        {"playerX:90", {25.5f, 5000.f}, true},
        {"always", {0.f, 99999.f}, true},
        {"sideways:1", {0.f, 99999.f}, true},
    };
    for (const Case& c : cases) {
        EnemyData* data = EnemyData::create();
        EnemyBehaviour::parseActiveCondition(data, c.active);
        EnemyBehaviour* behaviour = NormalBehaviour::create();
        behaviour->setData(data);
        Enemy* enemy = Enemy::create();
        // The link is needed both ways: the behaviour reads its enemy's position to judge the
        // condition, and the enemy holds the behaviour that drives it. The data has to be set
        // before shouldActive is asked.
        behaviour->setEnemy(enemy);
        enemy->setBehaviour(behaviour);
        enemy->setPosition(c.position);
        EXPECT_EQ(behaviour->shouldActive(), c.expected)
            << c.active << " at " << c.position.x << "," << c.position.y;
    }
}

TEST_F(EnemyTest, HiddenEnemyIsUnseenAndHarmlessUntilTheDogComesNear) {
    Enemy* lurker = make(3, 115.f, 1450.f);  // player:300, hideAtStart; the dog is 350 below
    tick(lurker, 5);
    EXPECT_EQ(lurker->getState(), Enemy::State::None);
    EXPECT_FALSE(lurker->isVisible());
    EXPECT_FALSE(lurker->isCollidable());
    EXPECT_EQ(world->getModelLayer()->getPlayerCollision(), nullptr);
    EXPECT_EQ(lurker->getPosition(), eng::Vec2(115.f, 1450.f));  // no move before activation

    dog()->setPositionY(1151.f);  // 299 away
    // One update is enough to notice the condition, show the enemy and make it Active, as this one
    // has no alert to play first.
    tick(lurker);
    EXPECT_EQ(lurker->getState(), Enemy::State::Active);
    EXPECT_TRUE(lurker->isVisible());
    EXPECT_TRUE(lurker->isCollidable());
}

TEST_F(EnemyTest, ScreenAlertShowsTheCautionAtTheEdgeItComesFromAndDelaysTheStart) {
    struct Case {
        int monster;  // 4 falls (-120), 5 rises (90)
        float y;
        bool atTop;
    };
    // The riser at 850 is 150 below the camera. That is off screen, yet still within the 200 units
    // after which an enemy is let go.
    for (const Case& c : {Case{4, top() + 400.f, true}, Case{5, 850.f, false}}) {
        // A sign left from the previous round would spoil the size check below, which expects this
        // enemy's sign alone.
        world->getEffectLayer()->eraseAllCaution();
        Enemy* enemy = make(c.monster, 160.f, c.y);  // off screen
        ASSERT_EQ(enemy->getAlertType(), AlertType::ScreenAlert);
        tick(enemy);
        EXPECT_EQ(enemy->getState(), Enemy::State::Idle) << c.monster;
        EXPECT_TRUE(enemy->isAlertShown());
        // This refers to the layer's live map and is not a copy, so the later checks through the
        // same name see the sign disappear.
        const auto& cautions = world->getEffectLayer()->getCautionMap();
        ASSERT_EQ(cautions.count(enemy->getObjectID()), 1u) << c.monster;
        const eng::Node* sign = cautions.at(enemy->getObjectID()).get();
        EXPECT_FLOAT_EQ(sign->getPositionX(), 160.f);
        // The sign is placed in screen coordinates while the enemy's y is in world coordinates, so
        // its height is compared with half the screen and not with the camera.
        EXPECT_EQ(sign->getPositionY() > screenHeight() * 0.5f, c.atTop) << c.monster;

        // Asking again while the alert runs changes nothing; the enemy keeps waiting.
        enemy->changeToActive();
        tick(enemy, 10);
        EXPECT_EQ(enemy->getState(), Enemy::State::Idle);
        EXPECT_EQ(enemy->getPositionY(), c.y);
        EXPECT_EQ(cautions.size(), 1u);

        // 70 frames leave a margin over the 60 that one second takes. The enemy is not ticked
        // meanwhile, so it is the end of the alert that makes it Active.
        game.step(70);  // the sign blinks for one second
        EXPECT_EQ(enemy->getState(), Enemy::State::Active) << c.monster;
        EXPECT_FALSE(enemy->isAlertShown());
        EXPECT_EQ(cautions.count(enemy->getObjectID()), 0u);
        tick(enemy);
        EXPECT_NE(enemy->getPositionY(), c.y);
    }
}

TEST_F(EnemyTest, ScreenAlertEnemyAlreadyOnScreenStartsAtOnce) {
    // 1200 lies between the camera at 1000 and the top edge. The player can already see the enemy,
    // so the warning is left out and nothing delays the start.
    Enemy* diver = make(4, 160.f, 1200.f);
    tick(diver);
    EXPECT_EQ(diver->getState(), Enemy::State::Active);
    EXPECT_TRUE(world->getEffectLayer()->getCautionMap().empty());
}

TEST_F(EnemyTest, ModelAlertPlaysOnTheEnemyThenItStarts) {
    // Unlike a screen alert, a model alert plays even though the enemy is already on screen.
    Enemy* waker = make(8, 160.f, 1200.f);
    tick(waker);
    EXPECT_EQ(waker->getState(), Enemy::State::Idle);
    EXPECT_TRUE(waker->isAlertShown());
    waker->changeToActive();  // ignored while the alert runs
    EXPECT_EQ(waker->getState(), Enemy::State::Idle);
    game.step(40);  // the alert's half second
    EXPECT_EQ(waker->getState(), Enemy::State::Active);
    EXPECT_FALSE(waker->isAlertShown());
}

TEST_F(EnemyTest, EnemyKnockedAwayDuringItsAlertDoesNotStartLater) {
    Enemy* diver = make(4, 160.f, 1900.f);
    tick(diver);
    ASSERT_TRUE(diver->isAlertShown());
    // The hit arrives while the sign is still blinking, so the alert's end is still pending when
    // the state becomes BeHit.
    diver->beHit({0.f, 300.f}, false);
    // Stepping past the full second lets the alert run out. Its end must not turn BeHit back into
    // Active, or a beaten enemy would attack again.
    game.step(70);
    EXPECT_EQ(diver->getState(), Enemy::State::BeHit);
}

// --- movement --------------------------------------------------------------------------------

TEST_F(EnemyTest, SpeedUnderSlowAndTimeStop) {
    Enemy* diver = make(4, 160.f, 1200.f);  // free flight at (0, -120)
    tick(diver);
    ASSERT_EQ(diver->getState(), Enemy::State::Active);
    struct Case {
        EffectStatus status;
        float dy;  // per second
    };
    // Slow halves the movement and time stop cancels it. Over the half-second update that makes
    // -60, -30 and 0 units.
    for (const Case& c : {Case{EffectStatus::None, -120.f}, Case{EffectStatus::Slow, -60.f},
                          Case{EffectStatus::TimeStop, 0.f}}) {
        diver->setEffectStatus(c.status);
        const float y = diver->getPositionY();
        diver->update(0.5f);
        EXPECT_NEAR(diver->getPositionY() - y, c.dy * 0.5f, 1e-3f) << static_cast<int>(c.status);
        // The effect scales the distance moved and leaves the stored speed alone, so the enemy
        // regains its full speed once the effect ends.
        EXPECT_FLOAT_EQ(diver->getSpeedY(), -120.f);  // the speed itself is kept
    }
}

TEST_F(EnemyTest, AccelerationGrowsTheSpeedExceptUnderTimeStop) {
    Enemy* rocket = make(11, 160.f, 1200.f);  // (0, 10) accelerating (-4, 20)
    tick(rocket);
    ASSERT_EQ(rocket->getState(), Enemy::State::Active);
    // Read after the activating tick, so whatever that frame added is already included. Half a
    // second then adds -4 * 0.5 = -2 to x and 20 * 0.5 = 10 to y.
    const float vx = rocket->getSpeedX(), vy = rocket->getSpeedY();
    rocket->update(0.5f);
    EXPECT_NEAR(rocket->getSpeedX(), vx - 2.f, 1e-4f);
    EXPECT_NEAR(rocket->getSpeedY(), vy + 10.f, 1e-4f);
    rocket->setEffectStatus(EffectStatus::TimeStop);
    rocket->update(0.5f);
    // Still 10 above the start and not 20: the second half second under time stop added nothing.
    EXPECT_NEAR(rocket->getSpeedY(), vy + 10.f, 1e-4f);
}

TEST_F(EnemyTest, StandingEnemyWalksItsLine) {
    Enemy* walker = make(2, 60.f, 1200.f);
    MapLine* line = MapLine::create(MapLine::Type::Generated, 25.f, 1200.f, 115.f, 1200.f);
    walker->setHoriLine(line);
    walker->setDir(Dir::Right);
    tick(walker);
    ASSERT_EQ(walker->getState(), Enemy::State::Active);
    const float x = walker->getPositionX();
    walker->update(0.25f);
    EXPECT_EQ(walker->getPositionY(), 1200.f);
    // A quarter second at 40 units per second makes 10. From about x 60 that stays inside the line
    // from 25 to 115, so no turn at an end shortens the distance.
    EXPECT_NEAR(std::fabs(walker->getPositionX() - x), 10.f, 1e-3f);
}

TEST_F(EnemyTest, InactiveBelowTheCameraOrFarAboveTheTop) {
    // Camera 1000: gone below 800 or above top + 700.
    struct Case {
        float y;
        bool gone;
    };
    const float t = top();
    // Both limits are exclusive: an enemy exactly 200 below the camera or exactly 700 above the
    // top stays, and half a unit further it goes.
    for (const Case& c : {Case{800.f, false}, Case{799.5f, true}, Case{t + 700.f, false},
                          Case{t + 700.5f, true}, Case{1200.f, false}}) {
        Enemy* still = make(2, 160.f, c.y);
        still->setSpeedX(0.f);
        tick(still);
        EXPECT_EQ(still->isInActive(), c.gone) << c.y;
        EXPECT_EQ(still->isVisible(), !c.gone) << c.y;
    }
    // The model layer lets inactive enemies go.
    const size_t before = world->getModelLayer()->getModels().size();
    // Ticking merely marks an enemy as inactive, and this update is what removes it from the
    // layer. Two of the five cases are beyond a limit, hence two fewer models.
    world->getModelLayer()->update(0.f);
    EXPECT_EQ(world->getModelLayer()->getModels().size(), before - 2);
}

// An enemy still waiting for its condition when the camera passes it would never start: it is let
// go like any other once the camera has left it behind, so that none pile up over a long run.
TEST_F(EnemyTest, WaitingEnemiesTheCameraLeftBehindAreLetGo) {
    Enemy* lurker = make(3, 115.f, 1450.f);  // player:300, hideAtStart; the dog stays 350 below
    Enemy* nearby = make(3, 115.f, 1500.f);  // the same, 50 higher
    tick(lurker, 5);
    tick(nearby, 5);
    ASSERT_EQ(lurker->getState(), Enemy::State::None);
    world->setCameraY(1650.5f);  // 200.5 above the lurker, 150.5 above the other
    // Puts the dog back in case moving the camera shifted it. The enemies are then 350 and 400
    // away, both beyond 300, so neither can start.
    dog()->setPosition(115.f, 1100.f);
    tick(lurker);
    tick(nearby);
    // The bounds are therefore checked in state None too, not just after activation.
    EXPECT_TRUE(lurker->isInActive());
    EXPECT_EQ(nearby->getState(), Enemy::State::None);
    const size_t before = world->getModelLayer()->getModels().size();
    world->getModelLayer()->update(0.f);
    EXPECT_EQ(world->getModelLayer()->getModels().size(), before - 1);
}

TEST_F(EnemyTest, BeHitFliesOffSpinningAndCountsAKill) {
    Enemy* faller = make(1, 160.f, 1200.f);
    tick(faller);
    const int kills = world->getKillCount();
    // beHit adds a random part to the given speed: up to 20 either way in x and up to 20 more in
    // y, hence the ranges below. The second argument asks for the kill to be counted.
    faller->beHit({0.f, 260.f}, true);
    EXPECT_EQ(faller->getState(), Enemy::State::BeHit);
    EXPECT_FALSE(faller->isCollidable());
    EXPECT_EQ(world->getKillCount(), kills + 1);
    EXPECT_GE(faller->getSpeedX(), -20.f);
    EXPECT_LE(faller->getSpeedX(), 20.f);
    EXPECT_GE(faller->getSpeedY(), 260.f);
    EXPECT_LE(faller->getSpeedY(), 280.f);
    EXPECT_EQ(faller->getOpacity(), 100);
    const float y = faller->getPositionY();
    faller->update(0.5f);
    EXPECT_NEAR(faller->getPositionY() - y, faller->getSpeedY() * 0.5f, 1e-3f);
    // The spin is an action, so it needs stepped frames. The update above moved the enemy without
    // turning it.
    game.step(30);
    EXPECT_NE(faller->getRotation(), 0.f);
    // Flown far above the top, it is let go.
    faller->setPositionY(top() + 700.f);
    // Placed exactly on the limit, the enemy is still kept. A tenth of a second at 260 or more per
    // second carries it at least 26 units past.
    faller->update(0.1f);
    EXPECT_TRUE(faller->isInActive());
}

TEST_F(EnemyTest, InvulnerableDogKnocksTheEnemyAway) {
    Enemy* faller = make(1, 115.f, 1100.f);
    tick(faller);
    dog()->setEffectStatus(EffectStatus::Invulnerable);
    EXPECT_FALSE(dog()->hitBy(faller));
    EXPECT_EQ(faller->getState(), Enemy::State::BeHit);
    // beHit may add to the vertical speed, so twice the dog's speed is checked as a lower limit
    // and not as an exact value.
    EXPECT_GE(faller->getSpeedY(), 2.f * dog()->getSpeedY());
}

// --- dropping --------------------------------------------------------------------------------

TEST_F(EnemyTest, DropperDropsCountTimesAtItsIntervalNearTheTop) {
    Enemy* bomber = make(6, 160.f, top() - 150.f);  // within "start" 200 of the top
    tick(bomber);
    ASSERT_EQ(bomber->getState(), Enemy::State::Active);
    auto* drop = dynamic_cast<DropStuffBehaviour*>(bomber->getBehaviour());
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ(drop->getStartDropPosY(), 200);
    EXPECT_EQ(drop->getDropItem(), "drop");
    auto dropped = [this] {
        int n = 0;
        for (MovableModel* model : world->getModelLayer()->getModels()) {
            auto* e = dynamic_cast<Enemy*>(model);
            // The cast gives null for models that are not enemies, and the && then adds 0. Type 7
            // is what this dropper leaves behind.
            n += e && e->getDataType() == 7;
        }
        return n;
    };
    EXPECT_EQ(dropped(), 1);  // the first drop comes at once
    tick(bomber, 29);         // just under half a second
    EXPECT_EQ(dropped(), 1);
    // The activating tick and the 29 after it fall short of the interval. These four bring the
    // total to 34 frames, about 0.57 s, so the second drop is due.
    tick(bomber, 4);
    EXPECT_EQ(dropped(), 2);
    // Two more seconds would hold four intervals, yet one drop follows, because the count of three
    // is then used up.
    tick(bomber, 120);
    EXPECT_EQ(dropped(), 3);  // three in all
    EXPECT_TRUE(drop->isFinished());
    for (MovableModel* model : world->getModelLayer()->getModels()) {
        auto* e = dynamic_cast<Enemy*>(model);
        if (e && e->getDataType() == 7) {
            // The dropped enemies are not ticked and the world is idle, so they still lie where
            // they were made. Matching the bomber's present position shows that it has not moved
            // either.
            EXPECT_EQ(e->getPosition(), bomber->getPosition());
        }
    }
}

TEST_F(EnemyTest, DropperDropsNothingBelowTheStartOrAfterLeavingThroughTheTop) {
    auto count = [this] {
        int n = 0;
        for (MovableModel* model : world->getModelLayer()->getModels()) {
            auto* e = dynamic_cast<Enemy*>(model);
            n += e && e->getDataType() == 7;
        }
        return n;
    };
    Enemy* low = make(6, 160.f, top() - 250.f);
    // One second covers two intervals, so the silence comes from the height: 250 below the top is
    // outside the "start" distance of 200.
    tick(low, 60);
    EXPECT_EQ(count(), 0);

    // Endless (no count): keeps dropping until it has left through the top, then never again.
    Enemy* endless = make(10, 160.f, top() - 100.f);
    tick(endless, 140);  // drops at 0, 0.5, 1.0, 1.5 and 2.0 s
    EXPECT_EQ(count(), 5);
    // One unit more than its own height puts the whole enemy beyond the top edge.
    endless->setPositionY(top() + endless->getContentSize().height + 1.f);
    // 140 ticks ended about a third of a second after the last drop. These 31 carry the timer past
    // the next one, which falls due while the enemy is out and finishes the behaviour.
    tick(endless, 31);
    auto* drop = dynamic_cast<DropStuffBehaviour*>(endless->getBehaviour());
    ASSERT_NE(drop, nullptr);
    EXPECT_TRUE(drop->isFinished());
    endless->setPositionY(top() - 100.f);  // back in reach: still nothing
    // Two seconds back within reach would allow four more drops. None comes, so finishing is
    // final.
    tick(endless, 120);
    EXPECT_EQ(count(), 5);
}

}  // namespace
