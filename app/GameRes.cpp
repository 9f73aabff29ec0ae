// Resource name tables.
#include "app/GameRes.h"

#include <cstdio>

#include "progression/DogManager.h"

// Turns particle kinds, dog animation IDs and item effect types into asset names through fixed
// tables, keeping no state of its own. The particle lookups switch on the enum's integer value, so
// a value cast from outside 0 to 4 falls to the defaults. The selected dog's ID is asked of
// DogManager at each call, so the name follows the current selection.
std::string GameRes::getParticleName(Particle particle) {
    switch (static_cast<int>(particle)) {
        case 0:
            return "particle_explode.plist";
        case 1:
            return "particle_shieldbreak1.plist";
        case 2:
            return "particle_shield.plist";
        case 3:
            return "particle_invulnerable1.plist";
        case 4:
            return "particle_magnet.plist";
        default:
            return "";
    }
}

float GameRes::getParticleScale(Particle particle) {
    switch (static_cast<int>(particle)) {
        case 1:
            return 1.2f;
        case 2:
            return 1.4f;
        case 3:
            return 0.3f;
        default:
            return 1.0f;
    }
}

bool GameRes::isLoopParticle(Particle particle) {
    // Depends on the enum's order: the one-shot kinds 0 and 1 come first, so a new one-shot kind
    // cannot simply be appended.
    return static_cast<int>(particle) > 1;
}

std::string GameRes::getCharacterCsbName(int animeID) {
    char name[32];
    // The longest int has 11 characters: 9 + 11 + 4, plus the terminator, is 25, within the 32.
    std::snprintf(name, sizeof name, "character%d.csb", animeID);
    return name;
}

std::string GameRes::getSelectedCharacterCsb() {
    return getCharacterCsbName(DogManager::instance()->getSelectedDogAnimeID());
}

std::string GameRes::getCapsuleButtonImageName(int effectType) {
    // Picture numbers do not follow the type numbers (3 uses 07, 4 uses 06), so they cannot be
    // computed.
    switch (effectType) {
        case 1:
            return "guiImage/suit_skill_05.png";
        case 3:
            return "guiImage/suit_skill_07.png";
        case 4:
            return "guiImage/suit_skill_06.png";
        case 6:
            return "guiImage/suit_skill_03.png";
        default:
            return "";  // shield (2), grab star (5) and unknown types have no button
    }
}
