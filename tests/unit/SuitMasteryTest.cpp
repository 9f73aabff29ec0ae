// Suits and masteries: level lookups past the end of the lists and for negative levels, the value
// texts with their placeholders, the run's capsule and passive effect, and the mastery values that a
// player gets at every reset.
#include <gtest/gtest.h>

#include "progression/DogManager.h"
#include "progression/GameManager.h"
#include "progression/MasteryManager.h"
#include "progression/SuitManager.h"
#include "tests/support/ProgressionTestEnv.h"

namespace {

// Suits and masteries follow the same lookup rule, so both are checked side by side. A level is an
// index into the list: below 0 the answer is 0, and past the end the last entry counts.
TEST(LevelLookupTest, PastTheEndNegativeAndEmpty) {
    eng::RefPtr<SuitData> suit = SuitData::create();
    eng::RefPtr<MasteryData> mastery = MasteryData::create();
    // Empty lists answer 0 and never read outside.
    EXPECT_EQ(suit->getLevelValue(0), 0.0f);
    EXPECT_EQ(suit->getLevelValue(5), 0.0f);
    EXPECT_EQ(suit->getUpgradePrice(3), 0);
    EXPECT_EQ(mastery->getLevelValue(2), 0.0f);
    EXPECT_EQ(mastery->getUpgradePrice(2), 0);
    for (float v : {0.0f, 10.0f, 20.0f}) {
        suit->addLevelValue(v);
        mastery->addLevelValue(v);
    }
    // The 999 is there to be ignored: the price at level 0 must read 0 whatever the list holds in
    // that place.
    for (int p : {999, 100, 200}) {
        suit->addLevelPrice(p);
        mastery->addLevelPrice(p);
    }
    struct Case {
        int level;
        float value;
        int price;
    };
    // With three entries the last index is 2, so levels 7 and 1 << 30 both answer 20 and 200.
    const Case cases[] = {{-1, 0.0f, 0},   {-100, 0.0f, 0}, {0, 0.0f, 0},         {1, 10.0f, 100},
                          {2, 20.0f, 200}, {7, 20.0f, 200}, {1 << 30, 20.0f, 200}};
    for (const Case& c : cases) {
        EXPECT_EQ(suit->getLevelValue(c.level), c.value) << c.level;
        EXPECT_EQ(suit->getUpgradePrice(c.level), c.price) << c.level;
        EXPECT_EQ(mastery->getLevelValue(c.level), c.value) << c.level;
        EXPECT_EQ(mastery->getUpgradePrice(c.level), c.price) << c.level;
    }
    // Setting a value only overwrites an existing level. Index 3 is one past the end and must not
    // grow the list; otherwise level 9 below would answer 99 instead of 20.
    suit->setLevelValue(1, 15.0f);
    suit->setLevelValue(3, 99.0f);  // out of range: ignored
    suit->setLevelValue(-1, 99.0f);
    EXPECT_EQ(suit->getLevelValue(1), 15.0f);
    EXPECT_EQ(suit->getLevelValue(9), 20.0f);
    suit->reset();
    EXPECT_EQ(suit->getLevelValue(1), 0.0f);
}

// The base is the value at level 1, here 4. Level 2 has 5, so the difference is 1 and the
// percentage 1 / 4 = 25.
TEST(DisplayInfoTest, SuitTextsMeasureAgainstLevelOne) {
    eng::RefPtr<SuitData> suit = SuitData::create();
    for (float v : {0.0f, 4.0f, 5.0f, 1.0f}) suit->addLevelValue(v);
    struct Case {
        const char* format;
        int level;
        const char* expected;
    };
    // Each placeholder is filled once, which is why the second mark in "# and #" stays. Level 3
    // has value 1, so the difference to 4 is -3 but is shown without its sign: 3, and 75 percent.
    // Longer placeholders must go first, or the bare "#" would eat the mark of "#diffp" and leave
    // "diffp" in the text.
    const Case cases[] = {
        {"# sec", 2, "5 sec"},
        {"# second#s", 2, "5 seconds"},
        {"# second#s", 3, "1 second"},  // not above 1: no plural
        {"+#diffp% (#diff more)", 2, "+25% (1 more)"},
        {"#diff/#diffp/#s/#", 3, "3/75//1"},  // "#diffp" before "#diff", and "#s" before "#"
        {"# and #", 1, "4 and #"},
        {"no placeholder", 2, "no placeholder"},
        {"#", -1, "0"},
    };
    for (const Case& c : cases) {
        suit->setDisplayFormat(c.format);
        EXPECT_EQ(suit->getDisplayInfo(c.level), c.expected) << c.format << " @" << c.level;
    }
    // Level-1 value 0: no percentage can be worked out.
    eng::RefPtr<SuitData> zero = SuitData::create();
    // The levels hold 0, 0 and 2.5. Dividing by the level-1 value would not give a finite number,
    // so the text falls back to "0".
    zero->addLevelValue(0.0f);
    zero->addLevelValue(0.0f);
    zero->addLevelValue(2.5f);
    zero->setDisplayFormat("#diffp");
    EXPECT_EQ(zero->getDisplayInfo(2), "0");
}

// The base is level 0 here, not level 1: 150 against 100 gives +50 and 50 percent. In "#s" only
// the mark is replaced and the s stays as a letter.
TEST(DisplayInfoTest, MasteryTextsMeasureAgainstLevelZeroAndHaveNoPlural) {
    eng::RefPtr<MasteryData> mastery = MasteryData::create();
    for (float v : {100.0f, 120.0f, 150.0f}) mastery->addLevelValue(v);
    mastery->setInfo("Capacity # (+#diff, +#diffp%)");
    EXPECT_EQ(mastery->getDisplayInfo(2), "Capacity 150 (+50, +50%)");
    EXPECT_EQ(mastery->getDisplayInfo(1), "Capacity 120 (+20, +20%)");
    mastery->setInfo("#s");
    EXPECT_EQ(mastery->getDisplayInfo(2), "150s");
    eng::RefPtr<MasteryData> rate = MasteryData::create();
    for (float v : {3.0f, 4.0f}) rate->addLevelValue(v);
    rate->setInfo("#diffp");
    // 1 / 3 is 33.33 percent, and the text keeps one decimal.
    EXPECT_EQ(rate->getDisplayInfo(1), "33.3");
}

// GoogleTest builds a new fixture for each test, so mGame is constructed before the body runs and
// destroyed after it. The suit manager is fetched from the GameManager at each call, never kept.
class SuitManagerTest : public ::testing::Test {
protected:
    SuitManager* suits() { return GameManager::instance()->getSuitManager(); }
    zwtest::StartedGame mGame;
};

TEST_F(SuitManagerTest, CatalogueAndTheRunsCapsule) {
    ASSERT_EQ(suits()->getSuitArray().size(), 3u);
    EXPECT_EQ(suits()->getSuitName(2), "Shell");
    EXPECT_EQ(suits()->getSuitName(9), "");
    SuitData* cape = suits()->getSuitData(1);
    ASSERT_NE(cape, nullptr);
    EXPECT_EQ(cape->getItemEffect(), SuitManager::EffectInvulnerable);
    EXPECT_EQ(cape->getPassiveSkill(), SuitManager::EffectNone);
    EXPECT_EQ(cape->getCharIcon(), "suit_cape.png");
    EXPECT_EQ(cape->getItemIcon(), "icon_invulnerable.png");
    EXPECT_EQ(cape->getUpgradePrice(0), 0);
    // Level 3 has 5.5 against 3 at level 1: 2.5 / 3 = 83.3 percent.
    EXPECT_EQ(cape->getDisplayInfo(3), "Lasts 5.5 seconds (+83.3%)");
    // The dump covers levels below maxLv, so level 3 and its 5.5 are not listed although the
    // lookup above finds them.
    EXPECT_EQ(cape->toString(),
              "name=Cape desc=Invulnerable for a while passive=0 item=1 maxLv=3\n"
              "level=  0 value= 0.00 price=    0\nlevel=  1 value= 3.00 price=  100\n"
              "level=  2 value= 4.00 price=  200\n");

    // Both outputs start at values the calls never give, so a result that was not written would
    // show.
    int type = -1;
    float value = -1.0f;
    // Level 7 lies past the end of the cape's values, so the run gets the last one, 5.5.
    suits()->setDogSuitAndLevel(1, 7);
    suits()->getCapsuleItemEffectAndValue(type, value);
    EXPECT_EQ(type, SuitManager::EffectInvulnerable);
    EXPECT_EQ(value, 5.5f);

    zwtest::LogCapture log;
    suits()->setDogSuitAndLevel(2, 2);  // a shield has no capsule
    suits()->getCapsuleItemEffectAndValue(type, value);
    // Both outputs are overwritten even when there is no capsule; otherwise the caller would go on
    // with the cape's effect and 5.5 seconds.
    EXPECT_EQ(type, SuitManager::EffectNone);
    EXPECT_EQ(value, 0.0f);
    EXPECT_TRUE(log.contains("debug: not capsule item. 2 type=2"));
    // A suit number that is not in the catalogue is accepted here; the lookup notices it, logs it
    // and answers with no effect.
    suits()->setDogSuitAndLevel(9, 1);
    suits()->getCapsuleItemEffectAndValue(type, value);
    EXPECT_EQ(type, SuitManager::EffectNone);
    EXPECT_TRUE(log.contains("debug: suit is null. 9"));
}

TEST_F(SuitManagerTest, PassiveEffects) {
    int type = -1;
    float value = -1.0f;
    suits()->setDogSuitAndLevel(2, 3);
    EXPECT_TRUE(suits()->getPassiveSkillAndValue(type, value));
    EXPECT_EQ(type, SuitManager::EffectShield);
    EXPECT_EQ(value, 3.0f);
    suits()->setDogSuitAndLevel(3, 1);  // "Missile" names no effect type: no passive
    // The return value says whether there is a passive effect, and on false the type is still
    // written as none.
    EXPECT_FALSE(suits()->getPassiveSkillAndValue(type, value));
    EXPECT_EQ(type, SuitManager::EffectNone);
    // The cape's effect belongs to its capsule, so it must not also count as a passive one.
    suits()->setDogSuitAndLevel(1, 1);
    EXPECT_FALSE(suits()->getPassiveSkillAndValue(type, value));
    // Effect names are matched by exact case; a name spelled differently quietly becomes no
    // effect.
    EXPECT_EQ(SuitManager::getEffectTypeByName("timeStop"), SuitManager::EffectTimeStop);
    EXPECT_EQ(SuitManager::getEffectTypeByName("TimeStop"), SuitManager::EffectNone);
    EXPECT_EQ(SuitManager::getEffectTypeByName("grabStar"), SuitManager::EffectGrabStar);
    for (int t = 0; t <= 7; ++t)
        EXPECT_EQ(SuitManager::isCapsuleItemEffect(t), t == 1 || t == 3 || t == 4 || t == 6) << t;
}

// The catalogue is replaced only once the text has parsed as an array, so cut-off text and a lone
// object leave the three suits in place.
TEST_F(SuitManagerTest, ATextThatDoesNotParseKeepsTheCatalogue) {
    EXPECT_FALSE(suits()->loadSuitDataFromText("[{\"suitID\": 4,"));
    EXPECT_FALSE(suits()->loadSuitDataFromText("{}"));
    EXPECT_EQ(suits()->getSuitArray().size(), 3u);
    // Missing members are logged and read as zero values; entries that are not objects are skipped.
    zwtest::LogCapture log;
    // A successful load replaces the whole catalogue and does not add to it: of three suits only
    // the new one remains. Its value list is empty, so each level reads 0.
    EXPECT_TRUE(suits()->loadSuitDataFromText("[{\"suitID\": 4}, 7]"));
    EXPECT_TRUE(log.contains("suit member \"value\" is missing"));
    ASSERT_EQ(suits()->getSuitArray().size(), 1u);
    EXPECT_EQ(suits()->getSuitData(4)->getLevelValue(3), 0.0f);
}

// The manager is built on its own, without a started game, so these are its own starting values.
// Both must be 1, as suit numbers and playable levels start there.
TEST(SuitManagerStartTest, BeforeAnyDogIsSelectedTheSuitIsOneAtLevelOne) {
    SuitManager suits;
    EXPECT_EQ(suits.getSelectedSuit(), 1);
    EXPECT_EQ(suits.getSelectedSuitLevel(), 1);
}

// Records the attribute calls a player gets, in order.
struct FakePlayer {
    // A list of pairs and not a map, so that the order of the calls and a repeated call show in
    // the comparison. setPlayerMasteryAttribute is a template and needs no more from a player than
    // these four setters.
    std::vector<std::pair<std::string, float>> calls;
    void setTotalEnergy(float v) { calls.emplace_back("energy", v); }
    void setConsumeRate(float v) { calls.emplace_back("consume", v); }
    void setRegenerateRate(float v) { calls.emplace_back("regenerate", v); }
    void setDoubleStarRate(float v) { calls.emplace_back("doubleStar", v); }
};

class MasteryManagerTest : public ::testing::Test {
protected:
    MasteryManager* masteries() { return GameManager::instance()->getMasteryManager(); }
    zwtest::StartedGame mGame;
};

TEST_F(MasteryManagerTest, ValuesFollowTheSelectedDogsLevels) {
    // Dog 1: mastery 1 at level 2, mastery 3 stored as 0 (level 1), others absent (level 1).
    EXPECT_EQ(masteries()->getDogMasteryLevel(1), 2);
    // A stored 0 is raised to 1, so a dog never plays with the level-0 value that serves as the
    // base in the texts.
    EXPECT_EQ(masteries()->getDogMasteryLevel(3), 1);
    EXPECT_EQ(masteries()->getCurrentMasteryValue(1), 150.0f);
    EXPECT_EQ(masteries()->getCurrentMasteryValue(3), 5.0f);
    FakePlayer player;
    masteries()->setPlayerMasteryAttribute(&player);
    // The calls don't follow the mastery numbers: energy is mastery 1, consume 4, regenerate 2 and
    // doubleStar 3.
    const std::vector<std::pair<std::string, float>> expected = {
        {"energy", 150.0f}, {"consume", 8.0f}, {"regenerate", 2.5f}, {"doubleStar", 5.0f}};
    EXPECT_EQ(player.calls, expected);

    // Dog 2 has mastery 1 at level 5: past the end of [100, 120, 150].
    DogManager::instance()->selectDog(2, false);
    EXPECT_EQ(masteries()->getCurrentMasteryValue(1), 150.0f);
    EXPECT_EQ(masteries()->getCurrentMasteryValue(4), 8.0f);

    zwtest::LogCapture log;
    // The cast gives the null pointer a player type, which the template can't deduce from a bare
    // nullptr. The call must log and return before any setter is reached.
    masteries()->setPlayerMasteryAttribute(static_cast<FakePlayer*>(nullptr));
    EXPECT_TRUE(log.contains("error:setPlayerMasteryAttribute: player is null"));
}

TEST_F(MasteryManagerTest, CatalogueMembersAndUnknownMasteries) {
    MasteryData* lucky = masteries()->getMasteryData(3);
    ASSERT_NE(lucky, nullptr);
    EXPECT_TRUE(lucky->getPercentFlag());
    EXPECT_FALSE(lucky->getFloatFlag());
    EXPECT_TRUE(masteries()->getMasteryData(2)->getFloatFlag());
    EXPECT_FALSE(masteries()->getMasteryData(4)->getPercentFlag());  // "yes" is not the literal true
    // An unknown mastery gets a made-up name with its number, where an unknown suit gets an empty
    // one; its value is 0.
    EXPECT_EQ(masteries()->getMasteryName(7), "mastery_7");
    EXPECT_EQ(masteries()->getCurrentMasteryValue(7), 0.0f);
    EXPECT_EQ(masteries()->getMasteryName(1), "Energy");
    EXPECT_EQ(masteries()->getMasteryArray().size(), 4u);
    // As with suits, the dump stops below maxLv, here after level 1.
    EXPECT_EQ(masteries()->getMasteryData(2)->toString(),
              "name=Regenerate desc=# per second maxLv=2\nlevel=  0 value= 1.50 price=    0 hasPercent=0\n"
              "level=  1 value= 2.50 price=   80 hasPercent=0\n");
    EXPECT_FALSE(masteries()->loadMasteryDataFromText("not json"));
    EXPECT_EQ(masteries()->getMasteryArray().size(), 4u);
}

// Without a catalogue the level still answers 1 and the values 0. All four setters are called
// nevertheless, so the player's attributes are set to 0 and not left as they were.
TEST(MasteryWithoutDogTest, NoCatalogueMeansZeroValues) {
    zwtest::DataDir dir;
    dir.store().close();
    MasteryManager masteries;
    EXPECT_EQ(masteries.getDogMasteryLevel(1), 1);
    EXPECT_EQ(masteries.getCurrentMasteryValue(1), 0.0f);
    FakePlayer player;
    masteries.setPlayerMasteryAttribute(&player);
    ASSERT_EQ(player.calls.size(), 4u);
    for (const auto& call : player.calls) EXPECT_EQ(call.second, 0.0f) << call.first;
    // No fixture cleans up after this test, so it destroys the shared GameManager itself and later
    // tests don't inherit one from here.
    GameManager::destroyInstance();
}

}  // namespace
