// The shipped dog and planet catalogues agree with the rule that opens a planet (its own team
// complete): walking the planets in order, every dog of a closed planet's team can be won by play
// (each of its record conditions counts only planets already open, or dogs of their teams) and
// bought with stars, so every planet opens both ways; and each closed planet's text names the
// team that opens it.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/AppDelegate.h"
#include "engine/io/FileUtils.h"
#include "progression/DogData.h"
#include "progression/DogManager.h"
#include "progression/GameManager.h"
#include "progression/PlanetData.h"
#include "progression/PlanetManager.h"
#include "tests/support/ProgressionTestEnv.h"

namespace {

class PlanetReachabilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::FileUtils::instance().setAssetsRoot(ZW_SOURCE_ASSETS);
        setupSearchPath();
        GameManager::instance()->setup();
    }
    void TearDown() override { GameManager::destroyInstance(); }

    zwtest::DataDir mDir;
};

TEST_F(PlanetReachabilityTest, EveryPlanetOpensByPlayAndByStarsInOrder) {
    DogManager* dogs = DogManager::instance();
    PlanetManager* planets = PlanetManager::instance();
    const std::vector<int> order = planets->getPlanetList();
    ASSERT_GE(order.size(), 2u);
    ASSERT_EQ(order.front(), 1);
    std::set<int> openPlanets{1};
    std::set<int> reachableDogs;
    std::set<int> teamed;
    for (int planetID : order) {
        PlanetData* planet = planets->getPlanetData(planetID);
        ASSERT_NE(planet, nullptr);
        ASSERT_FALSE(planet->getDogList().empty()) << planet->getName() << " has no team";
        // The team is played for while the planet is still closed (planet 1 is open from the start).
        for (int dogID : planet->getDogList()) {
            EXPECT_TRUE(teamed.insert(dogID).second) << "dog " << dogID << " is in two teams";
            DogData* dog = dogs->getDogData(dogID);
            ASSERT_NE(dog, nullptr) << "dog " << dogID;
            if (dog->getPrice() == 0) {
                EXPECT_TRUE(dog->getUnlockCondList().empty()) << dog->getName() << " is free from the start";
                continue;
            }
            EXPECT_FALSE(dog->getUnlockCondList().empty()) << dog->getName() << " cannot be won by play";
            for (const auto& [key, value] : dog->getUnlockCondList()) {
                int onPlanet = 0;
                int withDog = 0;
                DogManager::parseUnlockCond(key, onPlanet, withDog);
                if (onPlanet > 0) {
                    EXPECT_TRUE(openPlanets.count(onPlanet))
                        << dog->getName() << " (team of " << planet->getName() << ") needs " << key
                        << ", a record of a planet that is still closed";
                }
                if (withDog > 0) {
                    EXPECT_TRUE(reachableDogs.count(withDog)) << dog->getName() << " needs " << key;
                }
                EXPECT_GT(value, 0) << dog->getName() << " " << key;
            }
        }
        for (int dogID : planet->getDogList()) reachableDogs.insert(dogID);
        openPlanets.insert(planetID);
    }
    EXPECT_EQ(teamed.size(), static_cast<size_t>(dogs->getTotalDogCount())) << "every dog is in a team";
}

TEST_F(PlanetReachabilityTest, AClosedPlanetsTextNamesItsOwnTeam) {
    PlanetManager* planets = PlanetManager::instance();
    for (int planetID : planets->getPlanetList()) {
        if (planetID == 1) continue;
        PlanetData* planet = planets->getPlanetData(planetID);
        const std::string text = planet->getmUnlockStatement();
        EXPECT_NE(text.find(planet->getName()), std::string::npos) << text;
        for (int other : planets->getPlanetList()) {
            if (other == planetID) continue;
            EXPECT_EQ(text.find(planets->getPlanetName(other)), std::string::npos)
                << planet->getName() << ": " << text;
        }
    }
}

TEST_F(PlanetReachabilityTest, CompletingATeamOpensItsPlanetOnly) {
    DogManager* dogs = DogManager::instance();
    PlanetManager* planets = PlanetManager::instance();
    for (int dogID : planets->getPlanetData(2)->getDogList()) dogs->unlock(dogID);
    EXPECT_EQ(planets->getNewUnlockedPlanets(), std::vector<int>{2});
    EXPECT_FALSE(planets->isPlanetUnLocked(3));
}

}  // namespace
