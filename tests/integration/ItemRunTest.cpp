// Item effects in real runs on the shipped content, headless: the autoplay gives the dog each effect
// and presses the capsule button while it shows (as `zigwalk --autoplay --effect TYPE`) on the game
// screen; and capsules of the selected suit come with the generated course.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "actors/Capsule.h"
#include "actors/Enemy.h"
#include "actors/ItemEffect.h"
#include "actors/Star.h"
#include "autoplay/Autoplay.h"
#include "engine/audio/RecordingAudio.h"
#include "engine/core/Director.h"
#include "engine/nodes/Label.h"
#include "engine/ui/Button.h"
#include "mapgen/MapLevelDataCache.h"
#include "mapgen/MapLevelManager.h"
#include "progression/PlanetManager.h"
#include "scenes/GameSceneLayer.h"
#include "tests/support/GameScreenSupport.h"
#include "tests/support/HeadlessGame.h"
#include "world/GameMap.h"
#include "world/GameWorld.h"
#include "world/ModelLayer.h"
#include "world/Player.h"

namespace {

size_t countPlayed(const std::string& file) {
    eng::RecordingAudio* audio = eng::RecordingAudio::current();
    if (!audio) return 0;
    auto played = audio->playedEffects();
    return static_cast<size_t>(std::count(played.begin(), played.end(), file));
}

// The shipped course, as the development screen's application loads it.
void loadCourse() {
    MapLevelManager* levels = MapLevelManager::instance();
    ASSERT_TRUE(levels->loadConfig());
    levels->setMapCycleForPlanet(PlanetManager::instance()->getSelectedPlanet());
    MapLevelDataCache::instance()->loadAllMap();
}

bool anyStarPulled(GameWorld* world) {
    for (GameModel* item : world->getModelLayer()->getItems()) {
        if (auto* star = dynamic_cast<Star*>(item); star && star->getMoveToPlayer()) return true;
    }
    return false;
}

struct EffectCase {
    int type;
    const char* sound;  // what the effect plays once it acts (none: the magnet pulls a star)
    bool panel;         // it shows a panel while attached
};
void PrintTo(const EffectCase& c, std::ostream* out) {
    *out << "effect type " << c.type;
}

class ItemEffectRunTest : public ::testing::TestWithParam<EffectCase> {};

TEST_P(ItemEffectRunTest, EffectPlaysInARunOfTheDevelopmentScreen) {
    const EffectCase c = GetParam();
    zwtest::HeadlessGame game;
    ASSERT_TRUE(game.booted());
    loadCourse();
    GameSceneLayer* host = zwtest::openGameScreen(game);
    ASSERT_NE(host, nullptr);
    AutoplayOptions options = AutoplayOptions::endlessPlay();
    options.startEffect = c.type;
    eng::RefPtr<Autoplay> player = Autoplay::create(options);
    ASSERT_NE(player, nullptr);
    GameWorld* world = GameWorld::instance();
    game.step(2);
    Player* dog = world->getPlayer();
    ASSERT_NE(dog, nullptr);
    ASSERT_NE(dog->getItemEffect(), nullptr);
    EXPECT_EQ(static_cast<int>(dog->getItemEffect()->getType()), c.type);
    EXPECT_EQ(world->getChildByTag(GameWorld::kItemEffectUITag) != nullptr, c.panel);
    EXPECT_EQ(host->getCapsuleButton()->isVisible(), ItemEffect::isActiveable(c.type));

    if (c.type == static_cast<int>(ItemEffect::Type::Shield)) {
        // The shield acts when the dog is hit, and the autoplay dodges what it sees coming: a
        // monster just above the dog on its line, too near for any line.
        zwtest::putMonsterOnTheDog(world);
    }
    // Missiles wait for monsters within reach: give the run time to bring some.
    auto acted = [&] { return c.sound ? countPlayed(c.sound) > 0 : anyStarPulled(world); };
    ASSERT_TRUE(game.platform().stepUntil(acted, 2400)) << (c.sound ? c.sound : "a star pulled");
    if (c.type == static_cast<int>(ItemEffect::Type::Missile)) {
        ASSERT_TRUE(game.platform().stepUntil([&] { return world->getKillCount() > 0; }, 600));
    }
}

INSTANTIATE_TEST_SUITE_P(AllSix, ItemEffectRunTest,
                         ::testing::Values(EffectCase{1, "pooldog.mp3", true},
                                           EffectCase{2, "shield_break.mp3", true},
                                           EffectCase{3, "time_stop.mp3", true},
                                           EffectCase{4, "time_slow.mp3", false},
                                           EffectCase{5, nullptr, false}, EffectCase{6, "missile.mp3", true}),
                         [](const ::testing::TestParamInfo<EffectCase>& info) {
                             return "Type" + std::to_string(info.param.type);
                         });

TEST(ItemCourseRun, CapsulesOfTheSuitComeWithTheCourseAtMostOnePerStretch) {
    zwtest::HeadlessGame game;
    ASSERT_TRUE(game.booted());
    loadCourse();
    ASSERT_NE(zwtest::openGameScreen(game), nullptr);
    eng::RefPtr<Autoplay> player = Autoplay::create(AutoplayOptions::endlessPlay());
    ASSERT_NE(player, nullptr);
    GameWorld* world = GameWorld::instance();
    game.step(1);
    // A minute and a half of autoplay (with revives offered and refused, a new run starts).
    int capsules = 0;
    std::vector<float> heights;
    for (int i = 0; i < 90 * 60; ++i) {
        game.step(1);
        for (GameModel* item : world->getModelLayer()->getItems()) {
            auto* capsule = dynamic_cast<Capsule*>(item);
            if (!capsule) continue;
            const float y = capsule->getPositionY();
            if (std::find(heights.begin(), heights.end(), y) == heights.end()) {
                heights.push_back(y);
                ++capsules;
            }
        }
    }
    ASSERT_GT(capsules, 0);
    std::sort(heights.begin(), heights.end());
    for (size_t i = 1; i < heights.size(); ++i) {
        EXPECT_GE(heights[i] - heights[i - 1], 900.f)
            << "capsules at " << heights[i - 1] << " and " << heights[i];
    }
}

}  // namespace
