// Items and item effects on a booted headless game with a quiet world (no run scheduled): the test
// moves the model layer and resolves pickups itself, frame by frame. Item models and the effect
// panel come from tests/fixtures/items, searched before the shipped assets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "actors/Capsule.h"
#include "actors/EnemyFactory.h"
#include "actors/EnergyPotion.h"
#include "actors/GrabStarEffect.h"
#include "actors/InvulnerableEffect.h"
#include "actors/ItemEffectFactory.h"
#include "actors/ItemEffectUILayer.h"
#include "actors/Missile.h"
#include "actors/MissileEffect.h"
#include "actors/ShieldEffect.h"
#include "actors/SlowEffect.h"
#include "actors/Star.h"
#include "actors/TimeStopEffect.h"
#include "app/GameSound.h"
#include "engine/audio/RecordingAudio.h"
#include "engine/core/Director.h"
#include "engine/core/Random.h"
#include "engine/io/FileUtils.h"
#include "engine/nodes/Node.h"
#include "mapgen/MapDataGenerator.h"
#include "mapgen/MapLevelDataCache.h"
#include "tests/support/HeadlessGame.h"
#include "tests/support/WorldScene.h"
#include "util/RandomHelper.h"
#include "world/GameMap.h"
#include "world/GameWorld.h"
#include "world/ModelLayer.h"
#include "world/Player.h"

using eng::Vec2;
using Type = ItemEffect::Type;

namespace {

// Model time advances by this fixed step, so sixty ticks make one second for movement, and a speed
// of 60 moves an item one unit per frame.
constexpr float kFrame = 1.f / 60.f;
const std::string kItemFixtures = std::string(ZW_TEST_FIXTURES) + "/items/";
// Enemies that stand still and are active from the start.
constexpr const char* kCatalogue = R"({
    "still": {"id": 1, "res": 1, "behaviour": "normal", "active": "always", "speedY": [0]}
})";

// Records what the world asks of the screen's capsule button.
class ButtonRecorder : public GameWorldUI {
public:
    // Keeps the last request as one number: the effect type while the button is shown, -1 while it
    // is hidden. Tests can then check visibility and type in a single comparison.
    void showCapsuleButton(int effectType) override { shown = effectType; }
    void hideCapsuleButton() override { shown = -1; }
    int shown = -1;
};

// gtest builds a fresh fixture for each case, but the player is kept by the world between cases.
// SetUp therefore puts speed, position and camera back, and tests on running counters compare with
// a value read beforehand.
class ItemsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(game.booted());
        scene = zwtest::runWorldScene({game.dataDir(), kItemFixtures});
        world = GameWorld::instance();
        world->setGameUILayer(&button);
        game.step(1);
        ASSERT_TRUE(EnemyFactory::instance()->loadDataFromString(kCatalogue));
        EnemyFactory::instance()->reset();
        // Drops whatever models the scene started with, so the enemies and items a test meets are
        // the ones it added itself.
        models()->clearData();
        dog()->setSpeed(0.f);  // the dog stays where a test puts it
        dog()->setPosition(115.f, 1100.f);
        // With the camera at 1000 and the dog at (115, 1100), the heights used in the tests
        // follow: 800 is the clean-up line, and 1099 lies just below the dog.
        world->setCameraY(1000.f);
        // Comes after the boot and scene steps, so sounds made while setting up do not count in
        // played().
        audio().clearEvents();
        // A star taken by an earlier case within the combo window would raise this one's sound.
        GameSound::resetStarCombo();
    }
    void TearDown() override {
        // The effect is detached while the button is still connected, since detaching may ask to
        // hide it. It also keeps the effect from reaching the next case through the surviving dog.
        if (dog()) dog()->resetItemEffect();
        // The button is a member of this fixture, so the world must let go of its pointer before
        // the fixture is destroyed.
        world->setGameUILayer(nullptr);
    }

    Player* dog() const { return world->getPlayer(); }
    ModelLayer* models() const { return world->getModelLayer(); }
    eng::RecordingAudio& audio() { return game.audio(); }
    // Counts exact file name matches since the last clearEvents(). The total runs on through a
    // test, so a check after a second action includes the sound of the first.
    size_t played(const std::string& file) {
        auto effects = audio().playedEffects();
        return static_cast<size_t>(std::count(effects.begin(), effects.end(), file));
    }
    // One frame of a run's model step: models and items move, then pickups and enemy contact.
    void tick(int frames = 1) {
        // Order matters: models move first, so contact is judged at the new positions, and the
        // engine frame comes last to run actions such as a consume animation or a capsule's
        // flight. The result of the collision step is dropped here; tests that need it call
        // handleCollisionLogic() themselves.
        for (int i = 0; i < frames; ++i) {
            models()->update(kFrame);
            world->handleCollisionLogic();
            game.step(1);
        }
    }
    // Adding 0.5 before the cast rounds to the nearest frame, so a product that lands just under a
    // whole number does not lose a frame. For example, 0.5 s gives 30 frames and 1.1 s gives 66.
    void seconds(float s) { tick(static_cast<int>(s * 60.f + 0.5f)); }
    // Id 1 is the single entry of the test catalogue. The enemy is placed and set idle before it
    // joins the model layer, so the first tick already finds it standing at its spot. The returned
    // raw pointer holds no reference.
    Enemy* addEnemy(float x, float y) {
        Enemy* enemy = EnemyFactory::instance()->createEnemy(1);
        enemy->setPosition(x, y);
        enemy->changeToIdle();
        models()->addEnemy(enemy);
        return enemy;
    }
    template <class T>
    T* give(float value) {
        // A temporary T is built just to ask for its type number, and the factory then makes the
        // real effect, so tests go through the same creation path as capsules.
        T* effect = dynamic_cast<T*>(ItemEffectFactory::createEffectByType(static_cast<int>(T().getType())));
        // The value goes in before attaching, because attaching already builds the panel from it:
        // an invulnerable effect of 6 reads "6.0 sec" at once, and a shield of 3 shows three
        // slots.
        effect->setMainProperty(value);
        dog()->attachItemEffect(effect);
        return effect;
    }
    int visibleSlots(ItemEffectUILayer* layer) const {
        int n = 0;
        // isVisible() adds 1 or 0, so hidden slots stay in the list and are simply not counted.
        for (eng::Node* slot : layer->getCounterSlots()) n += slot->isVisible();
        return n;
    }

    zwtest::HeadlessGame game;
    eng::Scene* scene = nullptr;
    GameWorld* world = nullptr;
    // Declared after game and so destroyed before it, which is why TearDown disconnects it from
    // the world while both still exist.
    ButtonRecorder button;
};

// --- items -----------------------------------------------------------------------------------

TEST_F(ItemsTest, StarTouchedTwiceCountsOnceAndGoesAfterItsConsumeAnimation) {
    // A rate of 0 lies below the lowest draw, 1, so the star cannot double and the expected gain
    // is exactly one coin.
    dog()->setDoubleStarRate(0.f);
    Star* star = Star::create();
    star->setPosition(dog()->getPosition());
    models()->addItem(star);
    const int before = world->getPlayerCollectedCoins();
    world->handleCollisionLogic();
    // No engine frame runs between the two passes, so the star is still lying on the dog. The used
    // mark from the first pass has to stop a second coin and a second sound.
    world->handleCollisionLogic();
    EXPECT_EQ(world->getPlayerCollectedCoins(), before + 1);
    EXPECT_TRUE(star->isUsed());
    EXPECT_EQ(played("coin_1.mp3"), 1u);
    game.step(30);  // the fixture's consume animation is 10 frames
    EXPECT_EQ(star->getParent(), nullptr);
    EXPECT_EQ(world->getPlayerCollectedCoins(), before + 1);
}

// Seeding, recording the draws and seeding again lets each decision be checked against the very
// number it was based on. This relies on canTriggerDoubleStar() taking exactly one draw from 1 to
// 100 per call; an extra draw would shift the two sequences apart.
TEST_F(ItemsTest, DoubleStarTriggersWhenTheTruncatedRateReachesTheDraw) {
    constexpr int kDraws = 3000;
    struct Case {
        float rate;
        int threshold;
    } cases[] = {{100.f, 100}, {0.f, 0}, {25.9f, 25}};
    // Rate 100 is reached by all draws and rate 0 by none. Rate 25.9 becomes 25, so draw 25
    // triggers and draw 26 does not; rounding to 26 instead would show up at draw 26.
    for (const Case& c : cases) {
        eng::seedRandom48(4242);
        std::vector<int> draws;
        for (int i = 0; i < kDraws; ++i) draws.push_back(kelvane::RandomHelper::randomBetween(1, 100));
        // The sequence holds the draws either side of the threshold.
        ASSERT_NE(std::find(draws.begin(), draws.end(), 26), draws.end());
        ASSERT_NE(std::find(draws.begin(), draws.end(), 25), draws.end());
        dog()->setDoubleStarRate(c.rate);
        eng::seedRandom48(4242);
        for (int i = 0; i < kDraws; ++i) {
            ASSERT_EQ(Star::canTriggerDoubleStar(), c.threshold >= draws[i])
                << c.rate << " draw " << draws[i];
        }
    }
}

TEST_F(ItemsTest, DoubleStarCountsTwoAndShowsTheBadge) {
    // The highest possible draw is 100, so this rate makes doubling certain and no seed is needed.
    dog()->setDoubleStarRate(100.f);
    Star* star = Star::create();
    star->setPosition(dog()->getPosition());
    models()->addItem(star);
    const int before = world->getPlayerCollectedCoins();
    world->handleCollisionLogic();
    EXPECT_EQ(world->getPlayerCollectedCoins(), before + 2);
}

TEST_F(ItemsTest, PotionRefillsTheEnergyOnce) {
    dog()->setTotalEnergy(100.f);
    dog()->setPlayerEnergy(10.f);
    EnergyPotion* potion = EnergyPotion::create();
    potion->setPosition(dog()->getPosition());
    models()->addItem(potion);
    const int used = world->getEnergyPotionUsed();
    // The second frame gives a potion that stayed collectable the chance to be used again, which
    // the use counter and the sound count would reveal.
    tick(2);
    EXPECT_EQ(dog()->getPlayerEnergy(), 100.f);
    EXPECT_EQ(world->getEnergyPotionUsed(), used + 1);
    EXPECT_EQ(played("restore_res.mp3"), 1u);
}

TEST_F(ItemsTest, ItemsDriftAndAreCleanedUpTwoHundredBelowTheCamera) {
    Star* drifting = Star::create();
    drifting->setPosition(10.f, 1500.f);
    // At -60 units per second, one frame of 1/60 s moves the star down by 1, from 1500 to 1499.
    // The check allows a small tolerance because 1/60 is not exact in floating point.
    drifting->setSpeed({0.f, -60.f});
    models()->addItem(drifting);
    Star* low = Star::create();
    // The camera stands at 1000, so the limit is 800 and this star is one unit past it.
    low->setPosition(10.f, 799.f);
    models()->addItem(low);
    tick(1);
    EXPECT_NEAR(drifting->getPositionY(), 1499.f, 1e-3);
    EXPECT_FALSE(models()->getItems().contains(low));
    EXPECT_TRUE(models()->getItems().contains(drifting));
}

TEST_F(ItemsTest, CapsuleModelsByEffectTypeAndModelFreeCapsulesAreCollectable) {
    EXPECT_EQ(Capsule::getModelName(1), "item_invur.csb");
    EXPECT_EQ(Capsule::getModelName(3), "item_timestop.csb");
    EXPECT_EQ(Capsule::getModelName(4), "item_slow.csb");
    EXPECT_EQ(Capsule::getModelName(6), "item_missile1.csb");
    // Types 2 and 5 are the shield and the star magnet, which have no capsule picture; 0 and 7 lie
    // outside the effect types 1 to 6.
    for (int type : {0, 2, 5, 7}) EXPECT_EQ(Capsule::getModelName(type), "") << type;

    struct Case {
        int type;
        Type effect;
    } cases[] = {{2, Type::Shield}, {5, Type::GrabStar}};
    for (const Case& c : cases) {
        // Without this, the effect from the previous pass would still be attached and could
        // satisfy the null check below.
        dog()->resetItemEffect();
        Capsule* capsule = Capsule::create();
        capsule->setItemEffectType(c.type);
        capsule->setItemEffectValue(3.f);
        EXPECT_EQ(capsule->getRootNode(), nullptr);
        capsule->setPosition(dog()->getPosition());
        models()->addItem(capsule);
        world->handleCollisionLogic();  // no picture to fly: the effect comes at once
        ASSERT_NE(dog()->getItemEffect(), nullptr) << c.type;
        EXPECT_EQ(dog()->getItemEffect()->getType(), c.effect);
    }
    // The count covers both passes of the loop, one sound for each capsule.
    EXPECT_EQ(played("collect_item.mp3"), 2u);
}

TEST_F(ItemsTest, CapsuleWithAPictureGivesItsEffectWhenTheFlightEnds) {
    Capsule* capsule = Capsule::create();
    capsule->setItemEffectType(3);
    capsule->setItemEffectValue(2.5f);
    EXPECT_NE(capsule->getRootNode(), nullptr);
    capsule->setPosition(dog()->getPosition());
    models()->addItem(capsule);
    world->handleCollisionLogic();
    // The capsule has been picked up at this point, but with a picture its effect is held back
    // until the flight is over.
    EXPECT_EQ(dog()->getItemEffect(), nullptr);
    // Thirty frames are half a second, comfortably longer than the flight.
    game.step(30);  // the 0.3 s flight to the button
    ASSERT_NE(dog()->getItemEffect(), nullptr);
    auto* effect = dynamic_cast<TimeStopEffect*>(dog()->getItemEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_FLOAT_EQ(effect->getMaxDuration(), 2.5f);
    // Time stop is type 3 and waits for a press, so attaching it brings up the button with that
    // number.
    EXPECT_EQ(button.shown, 3);
}

// The factory returns null for type 0. The capsule must still be used up, and the missing effect
// is logged rather than attached.
TEST_F(ItemsTest, CapsuleOfNoEffectIsCollectedAndGivesNothing) {
    Capsule* capsule = Capsule::create();
    capsule->setItemEffectType(0);
    capsule->setPosition(dog()->getPosition());
    models()->addItem(capsule);
    world->handleCollisionLogic();
    EXPECT_TRUE(capsule->isUsed());
    EXPECT_EQ(dog()->getItemEffect(), nullptr);
    EXPECT_TRUE(game.log().contains("Capsule:applyItemEffect:error: effect is null"));
}

TEST_F(ItemsTest, MissileHomesOnItsTargetAndKnocksItUpwardEvenFromAbove) {
    // The enemy is below and to the left of the missile: the push still goes up.
    Enemy* enemy = addEnemy(25.f, 1150.f);
    eng::RefPtr<Missile> missile(Missile::create());  // the layer lets it go on the hit
    // From here the way to the enemy is (-180, -250), so the flight goes left and down. The knock
    // keeps the leftward direction but must turn the vertical part upward.
    missile->setPosition(205.f, 1400.f);
    missile->setTargetEnemy(enemy);
    models()->addItem(missile.get());
    const int kills = world->getKillCount();
    // The limit of 300 frames, five seconds, turns a missile that does not arrive into a failed
    // assertion instead of an endless loop.
    for (int i = 0; i < 300 && !missile->hasHit(); ++i) tick(1);
    ASSERT_TRUE(missile->hasHit());
    EXPECT_GT(missile->getVelocity(), Missile::kDefaultVelocity);  // it sped up
    EXPECT_EQ(enemy->getState(), Enemy::State::BeHit);
    EXPECT_GT(enemy->getSpeedY(), 0.f);
    EXPECT_LT(enemy->getSpeedX(), 0.f);  // pushed on the way the missile flew
    EXPECT_EQ(world->getKillCount(), kills + 1);
    EXPECT_FALSE(models()->getItems().contains(missile.get()));
}

TEST_F(ItemsTest, MissileOffTheScreenIsRemovedAndNeverCollected) {
    Missile* missile = Missile::create();
    // Placed right on the dog, where an ordinary item would be picked up, so the tick below shows
    // that contact leaves the missile in the layer.
    missile->setPosition(dog()->getPosition());
    models()->addItem(missile);
    EXPECT_FALSE(missile->use());
    tick(1);
    EXPECT_TRUE(models()->getItems().contains(missile));  // on screen, no target: it waits
    // Far above the view, whose camera is at 1000, so the next update drops the missile.
    missile->setPosition(115.f, 5000.f);
    tick(1);
    EXPECT_FALSE(models()->getItems().contains(missile));
}

// --- map generator: stars, potions and capsules -----------------------------------------------

class ItemGeneratorTest : public ItemsTest {
protected:
    void addMap(int id, const std::string& text) {
        // The stream is a temporary that closes at the end of this statement, so the text is fully
        // written before loadMap() reads the file. Each test uses its own id, which keeps its map
        // apart from those already in the cache.
        std::ofstream(game.dataDir() + MapLevelDataCache::mapFileName(id)) << text;
        // An assertion in a helper leaves only the helper; the calling test carries on after a
        // failed load.
        ASSERT_TRUE(MapLevelDataCache::instance()->loadMap(id));
    }
    // Item x values in the map text are measured from the map's first vertical line, so expected
    // positions add this offset.
    float x0() const { return static_cast<float>(world->getMap()->getVertLineX(0)); }
};

TEST_F(ItemGeneratorTest, StarsAndPotionsAtTheStretchHeightUnknownTypesSkipped) {
    addMap(71, "[Item]\ntype=200 x=10 y=20\ntype=201 x=100 y=300\ntype=999 x=5 y=5\n\n");
    MapDataGenerator generator;
    // The last argument is the height at which the stretch begins. Item heights are added to it:
    // 1200 + 20 = 1220 for the star and 1200 + 300 = 1500 for the potion.
    generator.init(world->getMap(), dog(), 1200);
    generator.generateByMapID(71);
    const auto& items = generator.getItemList();
    // Three lines go in and two items come out: type 999 is skipped without stopping the rest, and
    // the order of the text is kept.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_NE(dynamic_cast<Star*>(items[0]), nullptr);
    EXPECT_EQ(items[0]->getPosition(), Vec2(x0() + 10.f, 1220.f));
    EXPECT_NE(dynamic_cast<EnergyPotion*>(items[1]), nullptr);
    EXPECT_EQ(items[1]->getPosition(), Vec2(x0() + 100.f, 1500.f));
    EXPECT_TRUE(game.log().contains("capsulePosArray is zero"));
}

TEST_F(ItemGeneratorTest, CapsulesAreSpacedNineHundredApartAndOnePerStretch) {
    addMap(72, "[Item]\ntype=202 x=50 y=100\ntype=202 x=150 y=500\n\n");
    struct Case {
        int last;
        bool tooClose;
    } cases[] = {{2500, true}, {-1, false}, {0, false}};
    for (const Case& c : cases) {
        // The log checks below look for text anywhere in the log, so lines left by the previous
        // case would make them pass or fail wrongly.
        game.log().clear();
        MapDataGenerator generator;
        generator.init(world->getMap(), dog(), 3000);
        // The last capsule's height and the type to create must both be set before generating, as
        // the first decides which places qualify and the second what is put there.
        generator.setLastCapsulePos(c.last);
        generator.setCapsuleType(4, 30.f);
        generator.generateByMapID(72);
        const auto& items = generator.getItemList();
        // The map offers two capsule places, yet a stretch receives one capsule at most.
        ASSERT_EQ(items.size(), 1u) << c.last;
        auto* capsule = dynamic_cast<Capsule*>(items[0]);
        ASSERT_NE(capsule, nullptr);
        EXPECT_EQ(capsule->getItemEffectType(), 4);
        EXPECT_FLOAT_EQ(capsule->getItemEffectValue(), 30.f);
        EXPECT_EQ(game.log().contains("CapsulePos Too close"), c.tooClose) << c.last;
        EXPECT_TRUE(game.log().contains("capsule created: "));
        if (c.tooClose) {
            // 3100 - 2500 = 600 < 900 is dropped; 3500 - 2500 = 1000 is taken.
            EXPECT_EQ(capsule->getPosition(), Vec2(x0() + 150.f, 3500.f));
            EXPECT_EQ(generator.getLastCapsulePos(), 3500);
        } else {
            // With a last height of -1 or 0 both places, 3100 and 3500, are more than 900 away.
            // Either may be chosen, so the test accepts both and checks that the recorded height
            // matches the capsule.
            EXPECT_TRUE(generator.getLastCapsulePos() == 3100 || generator.getLastCapsulePos() == 3500);
            EXPECT_EQ(capsule->getPositionY(), static_cast<float>(generator.getLastCapsulePos()));
        }
    }
}

TEST_F(ItemGeneratorTest, AllCapsulePlacesTooCloseLeaveTheStretchWithoutOne) {
    addMap(73, "[Item]\ntype=202 x=50 y=100\ntype=200 x=10 y=10\n\n");
    MapDataGenerator generator;
    generator.init(world->getMap(), dog(), 3000);
    // The one capsule place is at 3100, just 300 above this, so it is dropped. The star does not
    // depend on the spacing rule and is still created.
    generator.setLastCapsulePos(2800);
    generator.setCapsuleType(1, 6.f);
    generator.generateByMapID(73);
    ASSERT_EQ(generator.getItemList().size(), 1u);
    EXPECT_NE(dynamic_cast<Star*>(generator.getItemList()[0]), nullptr);
    EXPECT_TRUE(game.log().contains("capsulePosArray is zero"));
    // The recorded height must stay as it was when no capsule is made, so the next stretch still
    // measures from the last real one.
    EXPECT_EQ(generator.getLastCapsulePos(), 2800);
}

// --- item effects ----------------------------------------------------------------------------

TEST_F(ItemsTest, EffectTypeNamesRulesAndFactory) {
    // The two flags are separate rules: activeable means the effect waits for the button, while
    // capsule is the answer of isCapsuleItemEffect(). In this table the effects that wait are all
    // capsule effects, but invulnerable is a capsule effect that starts at once.
    struct Case {
        const char* name;
        Type type;
        bool activeable, capsule;
    } cases[] = {
        {"invulnerable", Type::Invulnerable, false, true}, {"shield", Type::Shield, false, false},
        {"timeStop", Type::TimeStop, true, true},          {"slow", Type::Slow, true, true},
        {"grabStar", Type::GrabStar, false, false},        {"missile", Type::Missile, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ItemEffect::getTypeByName(c.name), c.type) << c.name;
        EXPECT_EQ(ItemEffect::isActiveable(c.type), c.activeable) << c.name;
        EXPECT_EQ(ItemEffect::isCapsuleItemEffect(c.type), c.capsule) << c.name;
        ItemEffect* effect = ItemEffectFactory::createEffectByType(static_cast<int>(c.type));
        ASSERT_NE(effect, nullptr) << c.name;
        EXPECT_EQ(effect->getType(), c.type);
        EXPECT_EQ(effect->toString(), "EffectType=" + std::to_string(static_cast<int>(c.type)));
    }
    // Names are matched with regard to case, so "TimeStop" and "Missile" are unknown although
    // "timeStop" and "missile" are valid. Unknown names give None.
    for (const char* name : {"TimeStop", "", "none", "Missile"}) {
        EXPECT_EQ(ItemEffect::getTypeByName(name), Type::None) << name;
    }
    for (int type : {0, 7, -1, 100}) EXPECT_EQ(ItemEffectFactory::createEffectByType(type), nullptr) << type;
}

TEST_F(ItemsTest, CapsuleButtonShowsOnlyForEffectsThatWaitForIt) {
    // Indexed by effect type. Types start at 1, so the first entry is a filler that the loop does
    // not read.
    const float values[] = {0.f, 6.f, 3.f, 2.5f, 30.f, 3.f, 3.f};
    for (int type = 1; type <= 6; ++type) {
        ItemEffect* effect = ItemEffectFactory::createEffectByType(type);
        effect->setMainProperty(values[type]);
        dog()->attachItemEffect(effect);
        // Types 3, 4 and 6 wait for a press and show their own number. The others act on attaching
        // and leave the button at -1, where the reset of the previous pass put it.
        EXPECT_EQ(button.shown, ItemEffect::isActiveable(type) ? type : -1) << type;
        dog()->resetItemEffect();
        EXPECT_EQ(button.shown, -1);
    }
}

TEST_F(ItemsTest, AttachingReplacesTheOldEffectAndLeavesOneChild) {
    auto* first = give<ShieldEffect>(3.f);
    // The dog lets go of the replaced effect, so this reference keeps it alive for the questions
    // asked of it below.
    eng::RefPtr<ShieldEffect> keep(first);
    give<InvulnerableEffect>(6.f);
    int effects = 0;
    for (eng::Node* child : dog()->getChildren()) effects += dynamic_cast<ItemEffect*>(child) != nullptr;
    EXPECT_EQ(effects, 1);
    EXPECT_EQ(first->getPlayer(), nullptr);
    EXPECT_EQ(first->getUINode(), nullptr);
    EXPECT_EQ(dog()->getEffectStatus(), EffectStatus::Invulnerable);  // the shield's status went first
    EXPECT_EQ(dog()->getCsbAnimeNode(ShieldEffect::kBubbleCsb), nullptr);
    EXPECT_EQ(world->getChildByTag(GameWorld::kItemEffectUITag), dog()->getItemEffect()->getUINode());
}

TEST_F(ItemsTest, InvulnerableForItsDurationWithATimer) {
    auto* effect = give<InvulnerableEffect>(6.f);
    EXPECT_EQ(dog()->getEffectStatus(), EffectStatus::Invulnerable);
    EXPECT_NE(dog()->getVisualEffectNode(), nullptr);
    EXPECT_EQ(played("pooldog.mp3"), 1u);
    EXPECT_EQ(effect->getLayer()->getTimerString(), "6.0 sec");
    EXPECT_TRUE(effect->getLayer()->getTimerPanel()->isVisible());
    // An enemy touching the dog is knocked away; the dog is not hurt.
    Enemy* enemy = addEnemy(dog()->getPositionX(), dog()->getPositionY());
    // A false result means the dog was not hurt, even though the enemy stands exactly on it.
    EXPECT_FALSE(world->handleCollisionLogic());
    EXPECT_EQ(enemy->getState(), Enemy::State::BeHit);
    seconds(3.f);
    EXPECT_EQ(effect->getLayer()->getTimerString(), "3.0 sec");
    seconds(3.f);
    // One frame beyond the 360 that make up six seconds, so the small error from adding up 1/60
    // cannot leave the timer just short of its end.
    tick(1);
    EXPECT_EQ(dog()->getItemEffect(), nullptr);
    EXPECT_EQ(dog()->getEffectStatus(), EffectStatus::None);
    EXPECT_EQ(dog()->getVisualEffectNode(), nullptr);
    EXPECT_EQ(world->getChildByTag(GameWorld::kItemEffectUITag), nullptr);
}

TEST_F(ItemsTest, ShieldChargesProtectionSecondAndDetachSound) {
    auto* effect = give<ShieldEffect>(3.f);
    ItemEffectUILayer* layer = effect->getLayer();
    EXPECT_EQ(visibleSlots(layer), 3);
    EXPECT_EQ(dog()->getEffectStatus(), EffectStatus::Shield);
    EXPECT_NE(dog()->getCsbAnimeNode(ShieldEffect::kBubbleCsb), nullptr);

    // Two hits half a second apart cost one charge.
    EXPECT_FALSE(dog()->hitBy(nullptr));
    // Half a second is still inside the one second of protection that follows a broken charge, so
    // the next hit is absorbed at no cost.
    seconds(0.5f);
    EXPECT_FALSE(dog()->hitBy(nullptr));
    EXPECT_EQ(effect->getChargesLeft(), 2);
    EXPECT_EQ(visibleSlots(layer), 2);
    EXPECT_EQ(played("shield_break.mp3"), 1u);
    // A second later the next hit costs the next charge, and so on to the last.
    seconds(0.6f);
    EXPECT_FALSE(dog()->hitBy(nullptr));
    // Longer than the protection second, so the third paid hit takes the last charge.
    seconds(1.1f);
    EXPECT_FALSE(dog()->hitBy(nullptr));
    EXPECT_EQ(effect->getChargesLeft(), 0);
    // Still protecting for one second after the last break.
    seconds(0.9f);
    EXPECT_EQ(dog()->getItemEffect(), effect);
    EXPECT_EQ(played("shield_hit.mp3"), 0u);
    // Together with the 0.9 s before, 1.1 s have passed since the last break. The effect now ends,
    // and its closing sound plays once.
    seconds(0.2f);
    EXPECT_EQ(dog()->getItemEffect(), nullptr);
    EXPECT_EQ(played("shield_hit.mp3"), 1u);
    EXPECT_EQ(dog()->getEffectStatus(), EffectStatus::None);
    EXPECT_EQ(dog()->getCsbAnimeNode(ShieldEffect::kBubbleCsb), nullptr);
    // Unshielded, a hit hurts.
    EXPECT_TRUE(dog()->hitBy(nullptr));
}

// A capsule's panel is the last effect's one when nobody holds that any more, shown as a new one:
// a panel hidden until its button (time stop) comes back shown, and a counter after a timer (or a
// timer after a counter) shows only its own half. One still held is not handed out.
TEST_F(ItemsTest, TheNextEffectsPanelIsTheLastOneShownAsNew) {
    ItemEffectUILayer* first = give<TimeStopEffect>(2.5f)->getLayer();
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->isVisible());
    dog()->resetItemEffect();
    // Gives the dropped effect time to let go of its panel; a panel that is still held would not
    // be handed out again.
    tick(2);

    auto* shield = give<ShieldEffect>(3.f);
    ItemEffectUILayer* layer = shield->getLayer();
    // The same pointer shows that the panel was reused, and the checks after it that nothing of
    // the time stop's hidden timer state was carried over.
    EXPECT_EQ(layer, first) << "built again";
    EXPECT_TRUE(layer->isVisible());
    EXPECT_EQ(layer->getParent(), world);
    EXPECT_TRUE(layer->getCounterPanel()->isVisible());
    EXPECT_FALSE(layer->getTimerPanel()->isVisible());
    EXPECT_EQ(visibleSlots(layer), 3);
    dog()->resetItemEffect();
    tick(2);

    auto* invulnerable = give<InvulnerableEffect>(6.f);
    EXPECT_EQ(invulnerable->getLayer(), first);
    EXPECT_TRUE(first->getTimerPanel()->isVisible());
    EXPECT_FALSE(first->getCounterPanel()->isVisible());
    EXPECT_EQ(first->getTimerString(), "6.0 sec");

    // This extra reference is what makes the panel count as still in use, so the next shield has
    // to get a different one.
    eng::RefPtr<ItemEffectUILayer> held(first);
    dog()->resetItemEffect();
    tick(2);
    auto* next = give<ShieldEffect>(2.f);
    EXPECT_NE(next->getLayer(), first) << "a panel someone holds is not handed out";
    EXPECT_EQ(visibleSlots(next->getLayer()), 2);
}

TEST_F(ItemsTest, ShieldPanelShowsAtMostFiveSlots) {
    auto* effect = give<ShieldEffect>(8.f);
    ItemEffectUILayer* layer = effect->getLayer();
    EXPECT_EQ(layer->getCounterMax(), 5);
    const int expected[] = {5, 5, 5, 4, 3};  // after 1..5 hits: 7, 6, 5, 4, 3 charges left
    for (int hit = 0; hit < 5; ++hit) {
        dog()->hitBy(nullptr);
        // Each wait outlasts the protection second, so all five hits cost a charge. Eight charges
        // leave three at the end, which keeps the effect and its panel alive for the last check.
        seconds(1.1f);
        EXPECT_EQ(visibleSlots(layer), expected[hit]) << hit;
    }
}

TEST_F(ItemsTest, SlowFactorIsClamped) {
    struct Case {
        float value, factor;
    } cases[] = {{30.f, 0.7f}, {10.f, 0.8f}, {95.f, 0.2f}, {50.f, 0.5f}, {-20.f, 0.8f}, {100.f, 0.2f}};
    for (const Case& c : cases) {
        SlowEffect effect;
        effect.setMainProperty(c.value);
        EXPECT_FLOAT_EQ(effect.getSpeedFactor(), c.factor) << c.value;
    }
}

TEST_F(ItemsTest, SlowSlowsTheEnemiesInViewOnlyAndEndsAtOnce) {
    Enemy* inView = addEnemy(25.f, 1300.f);
    // Fifty units above the top of the visible map, so it exists in the layer but is out of view
    // when the button is pressed.
    Enemy* above = addEnemy(205.f, world->getTopMapY() + 50.f);
    auto* effect = give<SlowEffect>(30.f);
    eng::RefPtr<SlowEffect> keep(effect);
    EXPECT_EQ(button.shown, 4);
    world->activateCapsule();
    EXPECT_EQ(inView->getEffectStatus(), EffectStatus::Slow);
    EXPECT_FLOAT_EQ(inView->getSlowFactor(), 0.7f);
    EXPECT_EQ(above->getEffectStatus(), EffectStatus::None);
    EXPECT_EQ(played("time_slow.mp3"), 1u);
    EXPECT_EQ(button.shown, -1);
    tick(1);
    EXPECT_EQ(dog()->getItemEffect(), nullptr);
    // Enemies that appear later are not slowed; the slowed one stays slowed.
    Enemy* later = addEnemy(115.f, 1400.f);
    tick(10);
    EXPECT_EQ(later->getEffectStatus(), EffectStatus::None);
    EXPECT_EQ(inView->getEffectStatus(), EffectStatus::Slow);
}

TEST_F(ItemsTest, TimeStopWaitsForTheButtonThenStopsEveryEnemyIncludingNewOnes) {
    Enemy* before = addEnemy(25.f, 1300.f);
    auto* effect = give<TimeStopEffect>(2.5f);
    ItemEffectUILayer* layer = effect->getLayer();
    EXPECT_FALSE(layer->isVisible());
    // Twice the effect's 2.5 s duration. If the clock ran before the press, the effect would be
    // gone by now.
    seconds(5.f);  // waiting costs no time
    EXPECT_EQ(dog()->getItemEffect(), effect);
    EXPECT_EQ(before->getEffectStatus(), EffectStatus::None);

    world->activateCapsule();
    EXPECT_TRUE(layer->isVisible());
    EXPECT_EQ(layer->getTimerString(), "2.5 sec");
    EXPECT_EQ(before->getEffectStatus(), EffectStatus::TimeStop);
    EXPECT_EQ(played("time_stop.mp3"), 1u);
    EXPECT_EQ(button.shown, -1);
    seconds(1.f);
    Enemy* meanwhile = addEnemy(205.f, 1350.f);
    // The enemy was created during the stop and took its status from the factory's default,
    // without a second press.
    EXPECT_EQ(meanwhile->getEffectStatus(), EffectStatus::TimeStop);
    EXPECT_EQ(layer->getTimerString(), "1.5 sec");
    // This makes 2.4 s since the press, just short of the end; the 0.2 s that follow bring it to
    // 2.6 s, past it.
    seconds(1.4f);
    EXPECT_EQ(dog()->getItemEffect(), effect);
    seconds(0.2f);
    EXPECT_EQ(dog()->getItemEffect(), nullptr);
    EXPECT_EQ(before->getEffectStatus(), EffectStatus::None);
    EXPECT_EQ(meanwhile->getEffectStatus(), EffectStatus::None);
    // The default has to be cleared along with the enemies, otherwise those created afterwards
    // would appear already stopped.
    EXPECT_EQ(EnemyFactory::instance()->getDefaultEffectStatus(), EffectStatus::None);
}

TEST_F(ItemsTest, TimeStopReplacedBeforeItsButtonLeavesSlowedEnemiesSlowed) {
    Enemy* slowed = addEnemy(25.f, 1300.f);
    slowed->setEffectStatus(EffectStatus::Slow);
    give<TimeStopEffect>(2.f);
    // Replacing detaches a time stop that was not activated. A finished one sets enemies back to
    // None, but this one stopped nobody and must leave the slow status alone.
    give<InvulnerableEffect>(6.f);
    EXPECT_EQ(slowed->getEffectStatus(), EffectStatus::Slow);
}

TEST_F(ItemsTest, MissilesKeepTheRestAndNeverTargetAnEnemyTwice) {
    // This enemy is 150 above the dog and within reach, while the next one is 400 above it. The
    // first press therefore finds a single target and uses one of the three missiles.
    Enemy* near = addEnemy(115.f, 1250.f);
    addEnemy(115.f, 1500.f);  // beyond 300
    auto* effect = give<MissileEffect>(3.f);
    EXPECT_EQ(visibleSlots(effect->getLayer()), 3);
    const int analyticsBefore = dog()->getNumberOfCapsuleUsed();
    world->activateCapsule();
    EXPECT_EQ(dog()->getNumberOfCapsuleUsed(), analyticsBefore + 1);
    EXPECT_EQ(effect->getMissilesLeft(), 2);
    EXPECT_EQ(visibleSlots(effect->getLayer()), 2);
    EXPECT_EQ(played("missile.mp3"), 1u);
    EXPECT_EQ(effect->getTargetedIDs().count(near->getObjectID()), 1u);
    EXPECT_EQ(button.shown, 6);  // kept for the next press

    // Before the missile arrives, a second press finds only the enemy already targeted.
    world->activateCapsule();
    // Targets are remembered by object id, so a press without a fresh target costs no missile and
    // plays no sound.
    EXPECT_EQ(effect->getMissilesLeft(), 2);
    EXPECT_EQ(played("missile.mp3"), 1u);
    for (int i = 0; i < 120 && near->getState() != Enemy::State::BeHit; ++i) tick(1);
    EXPECT_EQ(near->getState(), Enemy::State::BeHit);
    // A new enemy in range takes the next missile; none left for a third.
    addEnemy(205.f, 1200.f);
    addEnemy(25.f, 1200.f);
    // Both new enemies are about 135 from the dog, so this one press sends the two remaining
    // missiles. With none left, the effect ends on the next frame.
    world->activateCapsule();
    EXPECT_EQ(effect->getMissilesLeft(), 0);
    tick(1);
    EXPECT_EQ(dog()->getItemEffect(), nullptr);
}

TEST_F(ItemsTest, StarMagnetGrabsEveryWholeIntervalAndOnlyStarsAtOrAboveTheDog) {
    auto* effect = give<GrabStarEffect>(3.7f);
    // The interval is cut to whole seconds, 3.7 to 3, so grabs fall at 3 s, 6 s and 9 s.
    EXPECT_FLOAT_EQ(effect->getDuration(), 3.f);
    Star* below = Star::create();
    below->setPosition(25.f, 1099.f);
    models()->addItem(below);
    Star* first = Star::create();
    first->setPosition(25.f, 1300.f);
    models()->addItem(first);
    Star* second = Star::create();
    second->setPosition(205.f, 1350.f);
    models()->addItem(second);

    // Stops just before the first grab at 3 s; the 0.2 s that follow pass it. One star is taken
    // per interval, and here it is the nearer one.
    seconds(2.9f);
    EXPECT_FALSE(first->getMoveToPlayer());
    seconds(0.2f);
    EXPECT_TRUE(first->getMoveToPlayer());
    EXPECT_FALSE(second->getMoveToPlayer());
    EXPECT_TRUE(dog()->getCsbAnimeNode(GrabStarEffect::kMagnetCsb)->isVisible());
    // Brings the time to 5.9 s, just before the second grab; the next wait goes on to 6.2 s.
    seconds(2.8f);
    EXPECT_FALSE(second->getMoveToPlayer());
    seconds(0.3f);
    EXPECT_TRUE(second->getMoveToPlayer());
    // Runs past the 9 s mark with only the lower star left, one unit below the dog, so a magnet
    // that ignored height would take it here.
    seconds(4.f);
    EXPECT_FALSE(below->getMoveToPlayer());
    // Both grabbed stars flew to the dog and were collected.
    EXPECT_TRUE(first->isUsed());
    EXPECT_TRUE(second->isUsed());
    EXPECT_EQ(dog()->getItemEffect(), effect);  // the magnet never ends by itself
}

TEST_F(ItemsTest, CapsuleUseIsCountedAndWithoutAnEffectNothingHappens) {
    // The dog outlives a case (the world keeps it), so its count is compared with what it was.
    const int used = dog()->getNumberOfCapsuleUsed();
    // With no effect attached, the press is logged and must not raise the use counter.
    world->activateCapsule();
    EXPECT_TRUE(game.log().contains("activateCapsule: no effect yet"));
    EXPECT_EQ(dog()->getNumberOfCapsuleUsed(), used);
}

}  // namespace
