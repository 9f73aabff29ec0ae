// The shipped catalogues load through the game's own readers without a single warning (a warning is
// a fallback taken), and their content holds together: every dog's suit, masteries and planet exist,
// the progression starts free and gets dearer, and every picture they name is among the assets.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <set>
#include <string>

#include "actors/EnemyData.h"
#include "actors/EnemyFactory.h"
#include "app/AppDelegate.h"
#include "engine/io/FileUtils.h"
#include "mapgen/MapLevelDataCache.h"
#include "mapgen/MapLevelManager.h"
#include "progression/DogManager.h"
#include "progression/GameManager.h"
#include "progression/MasteryManager.h"
#include "progression/PlanetManager.h"
#include "progression/SuitManager.h"
#include "tests/support/ProgressionTestEnv.h"

namespace {

// Fixture that loads the real catalogues afresh for each test. SetUp points file access at the
// source assets, collects warnings while GameManager sets itself up, then removes the sink;
// TearDown destroys the manager again. The tests then walk from one manager to another by id, or
// parse the raw JSON, so a broken cross-reference shows up as a failed lookup.
class ShippedCatalogueTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::FileUtils::instance().setAssetsRoot(ZW_SOURCE_ASSETS);
        setupSearchPath();
        // The sink is installed before setup() so that warnings logged while it loads are kept.
        // The lambda holds this, so it is taken out before SetUp returns and cannot outlive the
        // fixture.
        eng::setLogSink([this](eng::LogLevel level, const std::string& line) {
            if (level >= eng::LogLevel::Warning) mWarnings += line + "\n";
        });
        GameManager::instance()->setup();
        eng::setLogSink(nullptr);
    }
    void TearDown() override { GameManager::destroyInstance(); }

    // A parse error is recorded but does not stop the caller; the document then stays null, so
    // callers assert IsArray() before indexing. Parse copies the strings it keeps, so the
    // temporary file text may go at the end of the statement.
    rapidjson::Document parse(const std::string& name) {
        rapidjson::Document doc;
        doc.Parse(eng::FileUtils::instance().getStringFromFile(name).c_str());
        EXPECT_FALSE(doc.HasParseError()) << name;
        return doc;
    }

    zwtest::DataDir mDir;
    std::string mWarnings;
};

TEST_F(ShippedCatalogueTest, LoadWithoutFallbacks) {
    // Comparing the text instead of testing for empty prints the collected warnings when this
    // fails.
    EXPECT_EQ(mWarnings, "");
    DogManager* dogs = DogManager::instance();
    PlanetManager* planets = PlanetManager::instance();
    EXPECT_EQ(dogs->getTotalDogCount(), 20);
    ASSERT_EQ(planets->getPlanetList().size(), 4u);
    const char* names[] = {"Barkury", "Pupiter", "Saturpaw", "Nepfetch"};
    // Planet ids count from 1 and the array from 0, so id 1 is checked against names[0],
    // "Barkury".
    for (int id = 1; id <= 4; ++id) EXPECT_EQ(planets->getPlanetName(id), names[id - 1]);
}

TEST_F(ShippedCatalogueTest, TeamsSuitsAndMasteriesHoldTogether) {
    DogManager* dogs = DogManager::instance();
    PlanetManager* planets = PlanetManager::instance();
    SuitManager* suits = GameManager::instance()->getSuitManager();
    MasteryManager* masteries = GameManager::instance()->getMasteryManager();
    eng::FileUtils& files = eng::FileUtils::instance();

    // Filled by the planet loop and read again by the dog loop at the end, so only dogs that
    // belong to a team are checked there.
    std::set<int> teamDogs;
    for (int planetID : planets->getPlanetList()) {
        PlanetData* planet = planets->getPlanetData(planetID);
        ASSERT_NE(planet, nullptr);
        EXPECT_EQ(planet->getDogList().size(), 5u) << planetID;
        for (int dog : planet->getDogList())
            EXPECT_TRUE(teamDogs.insert(dog).second) << "dog in two teams: " << dog;
        for (const std::string& bg : {planet->getFirstBg(), planet->getSecondBg()})
            EXPECT_TRUE(files.isFileExist("lowres/" + bg)) << bg;
    }
    // Four planets of five dogs give 20 only if no dog is repeated.
    EXPECT_EQ(teamDogs.size(), 20u);

    for (int id = 1; id <= 4; ++id) {
        ASSERT_NE(masteries->getMasteryData(id), nullptr) << id;
        EXPECT_TRUE(files.isFileExist("guiImage/" + masteries->getMasteryData(id)->getItemIcon())) << id;
    }
    // Between the capsule items and the passives the suits cover all six effects.
    std::set<int> effects;
    // Each suit adds two values, its item effect and its passive, and a single suit need not cover
    // more. Only the union over the suits has to contain 1 to 6.
    for (SuitData* suit : suits->getSuitArray()) {
        effects.insert(static_cast<int>(suit->getItemEffect()));
        effects.insert(static_cast<int>(suit->getPassiveSkill()));
        EXPECT_TRUE(files.isFileExist("guiImage/" + suit->getItemIcon())) << suit->getName();
        EXPECT_TRUE(files.isFileExist("guiImage/" + suit->getCharIcon())) << suit->getName();
        EXPECT_GT(suit->getLevelValue(1), 0.0f) << suit->getName();
    }
    for (int type = 1; type <= 6; ++type) EXPECT_TRUE(effects.count(type)) << "effect " << type;

    // Starts below zero so that the first dog's price of 0 passes the strict comparison. Equal
    // neighbouring prices fail.
    int lastPrice = -1;
    // The set iterates in ascending id, so prices are compared in id order, whatever order the
    // planets list their dogs in.
    for (int id : teamDogs) {
        DogData* dog = dogs->getDogData(id);
        ASSERT_NE(dog, nullptr) << id;
        EXPECT_NE(suits->getSuitData(dog->getSuitID()), nullptr) << id;
        EXPECT_GE(dog->getSuitLevel(), 1) << id;
        for (int m = 1; m <= 4; ++m) EXPECT_GE(dog->getMasteryMap()[m], 1) << id << " mastery " << m;
        // Art is looked up by anime id, not by dog id, so changing either in the catalogue does
        // not imply the other.
        EXPECT_TRUE(files.isFileExist("character" + std::to_string(dog->getAnimeID()) + ".plist")) << id;
        EXPECT_TRUE(files.isFileExist("dog/dselect_dog" + std::to_string(dog->getAnimeID()) + "_unlock.png"))
            << id;
        // Prices rise along the teams; dog 1 is free and unlocked from the start.
        EXPECT_GT(dog->getPrice(), lastPrice) << id;
        lastPrice = dog->getPrice();
        if (id == 1) {
            EXPECT_EQ(dog->getPrice(), 0);
            EXPECT_FALSE(dogs->isLocked(1));
        } else {
            EXPECT_TRUE(dogs->isLocked(id));
            EXPECT_FALSE(dog->getUnlockCondList().empty()) << id;
            EXPECT_EQ(dogs->getUnlockMessage(dog).find('#'), std::string::npos)
                << dogs->getUnlockMessage(dog);
        }
    }
}

TEST_F(ShippedCatalogueTest, EveryMonsterOfTheMapsIsDistinctAndComplete) {
    ASSERT_TRUE(MapLevelManager::instance()->loadConfig());
    MapLevelDataCache::instance()->loadAllMap();
    // A set, so a type that appears on many maps is checked once.
    std::set<int> used = {7};  // what droppers drop
    for (int mapID : MapLevelDataCache::instance()->getAvailableMaps())
        for (LevelEnemyData* enemy : MapLevelDataCache::instance()->getMap(mapID)->getEnemyData())
            used.insert(enemy->getType());
    // The seeded 7 counts too: nine other types on the maps are just enough.
    EXPECT_GE(used.size(), 10u);

    EnemyFactory* factory = EnemyFactory::instance();
    std::set<std::string> looks;
    for (int id : used) {
        SCOPED_TRACE(id);
        EnemyData* data = factory->getEnemyDataByType(id);
        ASSERT_NE(data, nullptr);
        EXPECT_GE(data->getRes(), 1);
        EXPECT_LE(data->getRes(), 13);
        const auto behaviour = static_cast<EnemyBehaviour::BehaviourType>(data->getBehaviour());
        if (behaviour == EnemyBehaviour::BehaviourType::DropStuff) {
            const auto& drop = data->getMapProperty("dropSetting");
            // A missing key is only recorded here; the at() calls below would then throw, which
            // also fails the test. The values are text and must parse as numbers.
            for (const char* k : {"start", "item", "count", "interval"}) EXPECT_TRUE(drop.count(k)) << k;
            EXPECT_GT(std::stof(drop.at("interval")), 0.2f);
            EXPECT_GT(std::stoi(drop.at("count")), 0);
        }
        // Fliers must fly: a free mover without speed would hang in the air.
        if (behaviour == EnemyBehaviour::BehaviourType::FreeMove) {
            // One non-zero speed on either axis is enough; two empty arrays leave this false and
            // fail.
            bool moves = false;
            for (float v : data->getSpeedXArray()) moves = moves || v != 0.f;
            for (float v : data->getSpeedYArray()) moves = moves || v != 0.f;
            EXPECT_TRUE(moves);
        }
        // No two monsters behave alike: behaviour, waking, alert and speeds differ somewhere.
        std::string look = std::to_string(data->getBehaviour()) + "/" +
                           std::to_string(data->getActiveCond()) + "/" +
                           std::to_string(data->getActiveCondArg1()) + "/" +
                           std::to_string(static_cast<int>(data->getAlertType())) + "/" +
                           std::to_string(data->getAccelerY());
        // Different separators keep the axes apart: X {1, 2} with Y {3} must not read like X {1}
        // with Y {2, 3}. to_string keeps six decimals, so smaller differences count as equal. The
        // picture number is left out, so a new picture alone does not make a monster distinct.
        for (float v : data->getSpeedXArray()) look += "," + std::to_string(v);
        for (float v : data->getSpeedYArray()) look += ";" + std::to_string(v);
        EXPECT_TRUE(looks.insert(look).second) << look;
    }
    EXPECT_EQ(mWarnings, "");
}

TEST_F(ShippedCatalogueTest, FirstDogsComeWithinAFewRuns) {
    // Dog 2 needs only runs; the next ones a short distance or a few runs' stars.
    DogManager* dogs = DogManager::instance();
    // at() also requires the named condition to exist, so swapping it for another kind fails here
    // even if the new one is easy.
    EXPECT_LE(dogs->getDogData(2)->getUnlockCondList().at("playCount"), 5);
    EXPECT_LE(dogs->getDogData(3)->getUnlockCondList().at("bestDistance"), 150);
    EXPECT_LE(dogs->getDogData(4)->getUnlockCondList().at("starTotal"), 400);
}

TEST_F(ShippedCatalogueTest, OtherCataloguesHaveTheirMembers) {
    // Readers for these do not exist in this build yet; check the members their formats require.
    rapidjson::Document products = parse("json/product.json");
    ASSERT_TRUE(products.IsArray());
    ASSERT_EQ(products.Size(), 5u);
    for (rapidjson::SizeType i = 0; i < products.Size(); ++i) {
        const auto& p = products[i];
        // Keys follow array order, counted from 1: entry 0 must be "starpack1".
        EXPECT_EQ(std::string(p["key"].GetString()), "starpack" + std::to_string(i + 1));
        const std::string name = p["displayName"].GetString();
        const std::string action = p["action"].GetString();
        // 5 + 4 + 1 characters and at least one for the title make 11; the substr below relies on
        // it.
        ASSERT_GE(name.size(), 11u);
        // Five characters, a four-character amount, a separator, the title; the amount matches the action.
        EXPECT_NE(name.find("star"), std::string::npos);
        // stoi drops padding, so an amount field of "0500" or " 500" becomes "500" and matches
        // "addStar:500". The amount in the action must itself be unpadded.
        EXPECT_EQ(std::to_string(std::stoi(name.substr(5, 4))), action.substr(action.find(':') + 1)) << name;
        EXPECT_EQ(action.substr(0, 8), "addStar:");
        EXPECT_TRUE(p["displayTag"].IsString());
        // The dot is part of one flat key, not a path into a nested object.
        EXPECT_TRUE(p["income.android"].IsNumber());
    }

    rapidjson::Document tutorial = parse("json/tutorial.json");
    ASSERT_TRUE(tutorial.IsArray());
    for (rapidjson::SizeType i = 0; i < tutorial.Size(); ++i) {
        const auto& s = tutorial[i];
        // Steps count from 0 in array order, so inserting or moving one means renumbering those
        // after it, and the index 2 used below must follow.
        EXPECT_EQ(s["step"].GetInt(), static_cast<int>(i));
        for (const char* key : {"startCond", "endCond", "positionType", "displayCsb"})
            EXPECT_TRUE(s[key].IsString());
        EXPECT_TRUE(s["startCondArg"].IsInt());
        EXPECT_EQ(s["hitArea"].Size(), 4u);
        EXPECT_EQ(s["slopeEndHitArea"].Size(), 4u);
        EXPECT_EQ(s["displayPos"].Size(), 2u);
    }
    // The slope step (index 2) asks for a line between neighbouring vertical lines.
    EXPECT_EQ(std::string(tutorial[2]["endCond"].GetString()), "dropLine");
}

}  // namespace
