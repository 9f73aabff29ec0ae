// Resource names of the game: particle files with their scale and looping, the dogs' scene files and
// the capsule button pictures by item effect type. One place to turn a game concept into an asset
// name; every name is a bare asset name resolved through the search paths.
#pragma once

#include <string>

class GameRes {
public:
    // Particle system files (see getParticleName).
    enum class Particle : int {
        Explode = 0,       // "particle_explode.plist"
        ShieldBreak = 1,   // "particle_shieldbreak1.plist"
        Shield = 2,        // "particle_shield.plist", loops
        Invulnerable = 3,  // "particle_invulnerable1.plist", loops
        Magnet = 4,        // "particle_magnet.plist", loops
    };

    // Empty for values outside the table.
    static std::string getParticleName(Particle particle);
    // 1.0 for values outside the table.
    static float getParticleScale(Particle particle);
    // A looping particle stays attached until removed (values above 1).
    static bool isLoopParticle(Particle particle);

    // "character%d.csb" for a dog's animation ID.
    static std::string getCharacterCsbName(int animeID);
    // The scene file of the selected dog (DogManager::getSelectedDogAnimeID).
    static std::string getSelectedCharacterCsb();

    // The capsule button picture for an item effect type (1 invulnerable .. 6 missile); empty when
    // the type has none, which tells the game screen to hide the button.
    static std::string getCapsuleButtonImageName(int effectType);
};
