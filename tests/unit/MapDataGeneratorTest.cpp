// The map data generator on a booted headless game: lines from a parsed map at the stretch's
// height, thinning of optional lines, enemies placed and put on their standing lines, a missing
// map or game map. Maps are written to the test's data directory, which is searched first.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "actors/Enemy.h"
#include "actors/EnemyFactory.h"
#include "engine/core/Director.h"
#include "engine/core/Random.h"
#include "engine/io/FileUtils.h"
#include "engine/nodes/Node.h"
#include "mapgen/MapDataGenerator.h"
#include "mapgen/MapLevelDataCache.h"
#include "tests/support/HeadlessGame.h"
#include "tests/support/WorldScene.h"
#include "world/GameMap.h"
#include "world/GameWorld.h"
#include "world/MapLine.h"
#include "world/Player.h"

namespace {

// The ids 1 and 2 are what "type=" in the [Enemy] records below refers to; types 77 and 404 are
// left out on purpose so that tests can place a monster the catalogue does not know.
constexpr const char* kCatalogue = R"({
    "still": {"id": 1, "res": 1, "behaviour": "normal", "active": "always", "speedY": [0]},
    "faller": {"id": 2, "res": 2, "behaviour": "freeMove", "active": "always", "speedY": [-50]}
})";

// Each test boots its own game, but the enemy catalogue and the map cache are process-wide, so
// SetUp loads the one and empties the other; otherwise maps and enemies of an earlier test would
// still be there.
class MapDataGeneratorTest : public ::testing::Test {
protected:
    // The world is fetched only after the scene runs. A failed ASSERT here keeps the test body
    // from running, so the tests use the world without checking it.
    void SetUp() override {
        ASSERT_TRUE(game.booted());
        scene = zwtest::runWorldScene({game.dataDir()});
        world = GameWorld::instance();
        game.step(1);
        ASSERT_TRUE(EnemyFactory::instance()->loadDataFromString(kCatalogue));
        MapLevelDataCache::instance()->clear();
    }
    // Writes "map<id>.dat" and loads it into the cache.
    void addMap(int id, const std::string& text) {
        // The stream is a temporary: it is destroyed at the end of this statement, which flushes
        // and closes the file before loadMap reads it. A named stream would still be open, perhaps
        // with the text in its buffer.
        std::ofstream(game.dataDir() + MapLevelDataCache::mapFileName(id)) << text;
        // An ASSERT in a helper returns from the helper only, so after a failed load the test
        // itself runs on without the map.
        ASSERT_TRUE(MapLevelDataCache::instance()->loadMap(id));
    }
    GameMap* map() const { return world->getMap(); }
    float lineX(int index) const { return static_cast<float>(map()->getVertLineX(index)); }

    // Declared first and so destroyed last; the two raw pointers below own nothing and are of use
    // only while the game lives.
    zwtest::HeadlessGame game;
    eng::Scene* scene = nullptr;
    GameWorld* world = nullptr;
};

TEST_F(MapDataGeneratorTest, LinesAreBuiltAtTheStretchHeightWithOptionalOnesThinned) {
    addMap(5,
           "[Line]\n"
           "id=1 type=1 xLine=0 y=40 prob=100\n"
           "id=2 type=1 xLine=2 y=590 prob=100\n"
           "id=3 type=2 xLine=1 y=150 prob=50\n"
           "id=4 type=2 xLine=0 y=200 prob=50\n"
           "id=5 type=3 xLine=2 y=300 prob=50\n"
           "id=6 type=7 xLine=1 y=400 prob=0\n"
           "id=7 type=1 xLine=3 y=450 prob=100\n"
           "\n");
    MapDataGenerator generator;
    generator.init(map(), world->getPlayer(), 3000);
    EXPECT_EQ(generator.getRangeStart(), 3000);
    EXPECT_EQ(generator.getRangeEnd(), 3600);
    generator.generateByMapID(5);
    EXPECT_EQ(generator.getMapID(), 5);

    // Type 1 always (except the one that joins no two lines), one of the two type 2, the type 3,
    // never type 7.
    const auto& lines = generator.getHoriLine();
    // Of the seven records, thinning leaves ids 1, 2 and 7, one of 3 and 4, and 5. Id 7 then
    // yields no line, so four are built.
    ASSERT_EQ(lines.size(), 4u);
    int type1 = 0, type2 = 0, type3 = 0;
    for (MapLine* line : lines) {
        // getType is the kind of the line object, while getLineType, used in the switch below, is
        // the "type=" number of its record.
        EXPECT_EQ(line->getType(), MapLine::Type::Generated);
        const eng::Vec2& a = line->getStartPoint();
        const eng::Vec2& b = line->getEndPoint();
        EXPECT_EQ(a.y, b.y);
        EXPECT_GE(a.y, 3000.f);
        EXPECT_LT(a.y, 3600.f);
        // A line runs from vertical line xLine to xLine + 1, so its width is one spacing whichever
        // line it starts from.
        EXPECT_FLOAT_EQ(b.x - a.x, static_cast<float>(GameMap::kVertLineSpacing));
        switch (line->getLineType()) {
            case 1:
                ++type1;
                // Thinning shuffles the records, so the order of the lines is not fixed and each
                // one is compared with both possible places.
                EXPECT_TRUE((a == eng::Vec2(lineX(0), 3040.f)) || (a == eng::Vec2(lineX(2), 3590.f)));
                break;
            case 2:
                ++type2;
                EXPECT_TRUE((a == eng::Vec2(lineX(1), 3150.f)) || (a == eng::Vec2(lineX(0), 3200.f)));
                break;
            case 3:
                ++type3;
                EXPECT_EQ(a, eng::Vec2(lineX(2), 3300.f));
                break;
            default:
                ADD_FAILURE() << "line type " << line->getLineType();
        }
    }
    EXPECT_EQ(type1, 2);
    EXPECT_EQ(type2, 1);
    EXPECT_EQ(type3, 1);
    EXPECT_TRUE(generator.getEnemy().empty());
    EXPECT_TRUE(generator.getItemList().empty());
}

// An enemy gets a line when its x lies strictly between the ends and its height equals the line's.
// The ends are at 25 and 115, so x=1 (26) and x=89 (114) stand, while x=0 (25) and x=90 (115) do
// not.
TEST_F(MapDataGeneratorTest, EnemiesStandOnALineOnlyStrictlyBetweenItsEndsAndAtItsExactHeight) {
    // The line joins vertical lines 0 and 1 (x 25 to 115) at y 100; enemy x is relative to line 0.
    struct Case {
        const char* record;
        bool standing;
    };
    // The heights 99 and 101 miss by one and find no line. The last two cases show that the rule
    // does not depend on the kind of enemy: a freeMove one and an unknown one stand as well.
    const std::vector<Case> cases = {
        {"type=1 x=40 y=100", true},  {"type=1 x=1 y=100", true},   {"type=1 x=89 y=100", true},
        {"type=1 x=0 y=100", false},  {"type=1 x=90 y=100", false}, {"type=1 x=120 y=100", false},
        {"type=1 x=40 y=101", false}, {"type=1 x=40 y=99", false},  {"type=2 x=40 y=100", true},
        {"type=77 x=40 y=100", true},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        // Each case has a map id of its own, 100 to 109, so no case can read the file or the cache
        // entry of another.
        const int id = 100 + static_cast<int>(i);
        addMap(id, std::string("[Line]\nid=1 type=1 xLine=0 y=100 prob=100\n\n[Enemy]\n") + cases[i].record +
                       " speed=0 res=0\n\n");
        MapDataGenerator generator;
        generator.init(map(), world->getPlayer(), 1200);
        generator.generateByMapID(id);
        ASSERT_EQ(generator.getEnemy().size(), 1u) << cases[i].record;
        auto* enemy = dynamic_cast<Enemy*>(generator.getEnemy()[0]);
        ASSERT_NE(enemy, nullptr);
        int x = 0, y = 0;
        // The expected position is read back from the record, with %*d skipping the type. For x=40
        // y=100 it is (25 + 40, 1200 + 100) = (65, 1300).
        std::sscanf(cases[i].record, "type=%*d x=%d y=%d", &x, &y);
        EXPECT_EQ(enemy->getPosition(),
                  eng::Vec2(lineX(0) + static_cast<float>(x), 1200.f + static_cast<float>(y)));
        // Being put on a line has two effects, the pointer to that line and the direction Right;
        // an enemy without a line must show neither.
        if (cases[i].standing) {
            EXPECT_EQ(enemy->getHoriLine(), generator.getHoriLine()[0]) << cases[i].record;
            EXPECT_EQ(enemy->getDir(), Dir::Right) << cases[i].record;
        } else {
            EXPECT_EQ(enemy->getHoriLine(), nullptr) << cases[i].record;
            EXPECT_NE(enemy->getDir(), Dir::Right) << cases[i].record;
        }
    }
}

TEST_F(MapDataGeneratorTest, EnemyOnAnOptionalLineThatWasNotChosenStandsFree) {
    // Both lines have type 4, so just one is built per stretch. Each enemy is at the middle of its
    // line: 25 + 45 = 70 lies between 25 and 115, and 25 + 225 = 250 between 205 and 295.
    addMap(7,
           "[Line]\n"
           "id=1 type=4 xLine=0 y=200 prob=50\n"
           "id=2 type=4 xLine=2 y=200 prob=50\n"
           "\n[Enemy]\n"
           "type=1 x=45 y=200 speed=0 res=0\n"
           "type=1 x=225 y=200 speed=0 res=0\n"
           "\n");
    bool sawLeft = false, sawRight = false;
    // The draw is not seeded here. If both lines are equally likely, 40 rounds miss one of them
    // about twice in 10^12 runs.
    for (int round = 0; round < 40; ++round) {
        MapDataGenerator generator;
        generator.init(map(), world->getPlayer(), 600);
        generator.generateByMapID(7);
        ASSERT_EQ(generator.getHoriLine().size(), 1u);
        MapLine* line = generator.getHoriLine()[0];
        const bool left = line->getStartPoint().x == lineX(0);
        (left ? sawLeft : sawRight) = true;
        auto* onLeft = dynamic_cast<Enemy*>(generator.getEnemy()[0]);
        auto* onRight = dynamic_cast<Enemy*>(generator.getEnemy()[1]);
        // The pointers are compared, so the enemy must refer to the very line object in the
        // generator's list and not to an equal one.
        EXPECT_EQ(onLeft->getHoriLine(), left ? line : nullptr);
        EXPECT_EQ(onRight->getHoriLine(), left ? nullptr : line);
    }
    EXPECT_TRUE(sawLeft);
    EXPECT_TRUE(sawRight);
}

TEST_F(MapDataGeneratorTest, MapWithoutCapsulePlacesGivesLinesAndEnemiesAndKeepsTheCapsuleHeight) {
    addMap(8,
           "[Line]\nid=1 type=1 xLine=1 y=300 prob=100\n\n"
           "[Enemy]\ntype=2 x=10 y=500 speed=0 res=0\ntype=404 x=200 y=50 speed=0 res=0\n\n");
    MapDataGenerator generator;
    generator.init(map(), world->getPlayer(), 2400);
    // Both capsule values are set before generating. With no [Item] section there is nowhere to
    // put a capsule, so 1900 must come back unchanged although the stretch starts at 2400.
    generator.setLastCapsulePos(1900);
    generator.setCapsuleType(3, 2.5f);
    generator.generateByMapID(8);
    EXPECT_EQ(generator.getHoriLine().size(), 1u);
    ASSERT_EQ(generator.getEnemy().size(), 2u);  // an unknown monster is created all the same
    EXPECT_EQ(generator.getEnemy()[0]->getPosition(), eng::Vec2(lineX(0) + 10.f, 2900.f));
    // Type 404 has no catalogue entry to take a behaviour from, so code that handles generated
    // enemies has to allow for a null behaviour.
    EXPECT_EQ(dynamic_cast<Enemy*>(generator.getEnemy()[1])->getBehaviour(), nullptr);
    EXPECT_EQ(generator.getLastCapsulePos(), 1900);
}

TEST_F(MapDataGeneratorTest, MissingMapOrGameMapGeneratesNothing) {
    addMap(9, "[Line]\nid=1 type=1 xLine=0 y=10 prob=100\n\n[Enemy]\ntype=1 x=40 y=10 speed=0 res=0\n\n");
    // This first generator is the control: it shows that map 9 is in the cache and can be used, so
    // the empty results below come from the missing map or game map.
    MapDataGenerator generator;
    generator.init(map(), world->getPlayer(), 0);
    generator.generateByMapID(9);
    ASSERT_EQ(generator.getMapID(), 9);
    MapDataGenerator missing;
    missing.init(map(), world->getPlayer(), 600);
    // The lookup fails before anything is set: the map id stays 0 and all lists stay empty.
    missing.generateByMapID(4242);
    EXPECT_TRUE(game.log().contains("generateByLevel: fail to find map 4242"));
    EXPECT_EQ(missing.getMapID(), 0);
    EXPECT_TRUE(missing.getHoriLine().empty());
    EXPECT_TRUE(missing.getEnemy().empty());
    EXPECT_TRUE(missing.getItemList().empty());

    MapDataGenerator noMap;
    noMap.init(nullptr, world->getPlayer(), 600);
    // Here the map data is found, so the id becomes 9. The lines and the enemies then each log
    // their own error, which shows that a failure of the first step does not end the generation.
    noMap.generateByMapID(9);
    EXPECT_EQ(noMap.getMapID(), 9);
    EXPECT_TRUE(noMap.getHoriLine().empty());
    EXPECT_TRUE(noMap.getEnemy().empty());
    EXPECT_TRUE(game.log().contains("ERROR:MapDataGenerator:generateMapLinesFromLevel: mMap is null"));
    EXPECT_TRUE(game.log().contains("ERROR:MapDataGenerator:addEnemy: mMap is null"));
}

TEST_F(MapDataGeneratorTest, TheGeneratorKeepsItsMapAndDogOnlyWhileItLives) {
    addMap(10, "[Enemy]\ntype=1 x=40 y=10 speed=0 res=0\n\n");
    Player* dog = world->getPlayer();
    // Only the difference to this count matters, as others may hold the dog too. init adds one
    // reference, generating an enemy adds none that lasts, and the end of the inner block gives
    // the one back.
    const unsigned before = dog->getReferenceCount();
    {
        MapDataGenerator generator;
        generator.init(map(), dog, 0);
        EXPECT_EQ(dog->getReferenceCount(), before + 1);
        generator.generateByMapID(10);
        EXPECT_EQ(generator.getEnemy().size(), 1u);
    }
    EXPECT_EQ(dog->getReferenceCount(), before);
}

// The game world uses one generator for stretch after stretch: each gives what a new generator
// gives with the same draws, and between stretches it holds nothing.
TEST_F(MapDataGeneratorTest, OneGeneratorForStretchAfterStretchGivesWhatNewOnesGive) {
    addMap(12,
           "[Line]\n"
           "id=1 type=1 xLine=0 y=40 prob=100\n"
           "id=2 type=2 xLine=1 y=150 prob=50\n"
           "id=3 type=2 xLine=2 y=200 prob=50\n"
           "id=4 type=1 xLine=2 y=500 prob=100\n"
           "\n"
           "[Enemy]\n"
           "type=1 x=40 y=40 speed=0 res=0\n"
           "type=2 x=130 y=300 speed=0 res=0\n"
           "\n"
           "[Item]\n"
           "type=200 x=10 y=100\n"
           "type=201 x=100 y=250\n"
           "\n");
    // Holds positions by value. The two generators build separate objects, so pointers would never
    // be equal, and the fresh generator is gone by the time of the comparison.
    struct Stretch {
        std::vector<std::pair<eng::Vec2, eng::Vec2>> lines;
        std::vector<eng::Vec2> enemies, items;
        int mapID = 0;
    };
    auto take = [](const MapDataGenerator& g) {
        Stretch s;
        for (const MapLine* l : g.getHoriLine()) s.lines.emplace_back(l->getStartPoint(), l->getEndPoint());
        for (const MovableModel* e : g.getEnemy()) s.enemies.push_back(e->getPosition());
        for (const GameModel* i : g.getItemList()) s.items.push_back(i->getPosition());
        s.mapID = g.getMapID();
        return s;
    };
    Player* dog = world->getPlayer();
    const unsigned dogRefs = dog->getReferenceCount();
    MapDataGenerator reused;
    const int maps[] = {12, 12, 4242, 12};  // a missing map in between generates nothing
    for (int k = 0; k < 4; ++k) {
        const int start = 600 * k;
        // The same draws from the same line order (a map's shuffle stays in its list).
        MapLevelData* level = MapLevelDataCache::instance()->getMap(12);
        level->restoreLineOrder();
        eng::seedRandom48(100 + k);
        Stretch expected;
        {
            // Lives only inside this block, so its reference to the dog is given back before the
            // reused generator is checked against dogRefs.
            MapDataGenerator fresh;
            fresh.init(map(), dog, start);
            fresh.generateByMapID(maps[k]);
            expected = take(fresh);
        }
        // The fresh run has shuffled the list and used up draws, so both order and seed are set
        // back; the same seed on another order would pick other lines.
        level->restoreLineOrder();
        eng::seedRandom48(100 + k);
        reused.init(map(), dog, start);
        reused.generateByMapID(maps[k]);
        const Stretch got = take(reused);
        EXPECT_EQ(got.lines, expected.lines) << "stretch " << k;
        EXPECT_EQ(got.enemies, expected.enemies) << "stretch " << k;
        EXPECT_EQ(got.items, expected.items) << "stretch " << k;
        EXPECT_EQ(got.mapID, expected.mapID) << "stretch " << k;
        // Guards against two empty results passing as equal: the stretches of map 12 must have
        // lines, and the one of the missing map, k = 2, must have none left over from k = 1.
        EXPECT_EQ(got.lines.empty(), maps[k] != 12);
        // release must empty the lists and let go of the dog at once; the next round calls init on
        // this same object.
        reused.release();
        EXPECT_TRUE(reused.getHoriLine().empty() && reused.getEnemy().empty() &&
                    reused.getItemList().empty());
        EXPECT_EQ(dog->getReferenceCount(), dogRefs);
        game.step(1);
    }
}

}  // namespace

// Every model a stretch can place is built at start-up from the shipped files: the catalogue's two
// enemy models, stars, potions and the four kinds of capsule; none is missing or misnamed.
TEST_F(MapDataGeneratorTest, PreloadBuildsEveryModelAStretchCanPlace) {
    EXPECT_EQ(EnemyFactory::instance()->getResources(), (std::vector<int>{1, 2}));
    EXPECT_EQ(MapDataGenerator::preloadModels(), 2 + 2 + 4);
    // An enemy whose resource is past the last model uses the last one: nothing more to build.
    ASSERT_TRUE(EnemyFactory::instance()->loadDataFromString(
        R"({"big": {"id": 3, "res": 99, "behaviour": "normal", "active": "always", "speedY": [0]}})"));
    // The sum drops from 8 to 7 because loading replaces the catalogue: the enemies of kCatalogue
    // no longer count, while the share of stars, potions and capsules stays the same.
    EXPECT_EQ(MapDataGenerator::preloadModels(), 1 + 2 + 4);
}
