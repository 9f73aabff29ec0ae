// Resource name tables: particles, capsule pictures, dog scene files.
#include <gtest/gtest.h>

#include "app/GameRes.h"

namespace {

// Checks the GameRes lookups that turn a number into a file name, a scale or a loop flag. Numbers
// without an entry give an empty name and neutral scale instead of an error, so callers have to
// test the name before loading. The loop flag does not tell whether an entry exists.
TEST(GameRes, ParticleTable) {
    struct Case {
        int value;
        const char* name;
        float scale;
        bool loops;
    };
    const Case cases[] = {
        {0, "particle_explode.plist", 1.0f, false},
        {1, "particle_shieldbreak1.plist", 1.2f, false},
        {2, "particle_shield.plist", 1.4f, true},
        {3, "particle_invulnerable1.plist", 0.3f, true},
        {4, "particle_magnet.plist", 1.0f, true},
        {-1, "", 1.0f, false},
        {5, "", 1.0f, true},  // outside the table: no file, but "loops" is simply value > 1
    };
    for (const Case& c : cases) {
        auto p = static_cast<GameRes::Particle>(c.value);
        EXPECT_EQ(GameRes::getParticleName(p), c.name) << c.value;
        EXPECT_FLOAT_EQ(GameRes::getParticleScale(p), c.scale) << c.value;
        EXPECT_EQ(GameRes::isLoopParticle(p), c.loops) << c.value;
    }
}

// Numbers 2 and 5 lie inside the range but have no picture, while 0 and 7 lie outside it. Both
// cases give an empty name, so the result does not tell them apart.
TEST(GameRes, CapsulePicturesHideShieldAndGrabStar) {
    EXPECT_EQ(GameRes::getCapsuleButtonImageName(1), "guiImage/suit_skill_05.png");
    EXPECT_EQ(GameRes::getCapsuleButtonImageName(2), "");
    EXPECT_EQ(GameRes::getCapsuleButtonImageName(3), "guiImage/suit_skill_07.png");
    EXPECT_EQ(GameRes::getCapsuleButtonImageName(4), "guiImage/suit_skill_06.png");
    EXPECT_EQ(GameRes::getCapsuleButtonImageName(5), "");
    EXPECT_EQ(GameRes::getCapsuleButtonImageName(6), "guiImage/suit_skill_03.png");
    EXPECT_EQ(GameRes::getCapsuleButtonImageName(0), "");
    EXPECT_EQ(GameRes::getCapsuleButtonImageName(7), "");
}

TEST(GameRes, CharacterSceneFile) {
    EXPECT_EQ(GameRes::getCharacterCsbName(3), "character3.csb");
    EXPECT_EQ(GameRes::getCharacterCsbName(120), "character120.csb");
}

}  // namespace
