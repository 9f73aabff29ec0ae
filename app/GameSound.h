// The game's sounds and music: enumerations mapped to audio files, the player's sound and music
// switches (UserGameData), the IDs of playing effects so one can be stopped, and three small rules:
// the random in-game music, the rising pitch of a star combo and the enemy appear sounds.
// Playback goes through the engine's audio (eng::AudioEngine).
#pragma once

#include <functional>
#include <map>
#include <string>

class GameSound {
public:
    enum class Music : int {
        InGame = 0,   // one of Bgm01..Bgm03 drawn at random each time, looping
        EndGame = 1,  // "end_game.mp3"
        Title = 2,    // "title.mp3", looping
        Bgm01 = 3,    // "bgm01.mp3"
        Bgm02 = 4,    // "bgm02.mp3"
        Bgm03 = 5,    // "bgm03.mp3"
    };

    enum class Sound : int {
        RobotDropUnused = 1,  // "robot_drop.mp3" (nothing plays it directly)
        DrawLine = 2,         // "general_btn_02.mp3"
        Coin = 3,             // "coin_1.mp3"
        GhostAppear = 4,      // "ghost_appear.mp3"
        Invisible = 5,        // "invisible.mp3"
        RobotDrop = 6,        // "robot_drop.mp3"
        MonsterDrop = 7,      // "monster_drop.mp3"
        FlyUpMonster = 8,     // "flyupmonster.mp3"
        Hit = 9,              // "hit.mp3"
        GameOverChoice = 10,  // "general_btn_01.mp3"
        RestoreEnergy = 11,   // "restore_res.mp3"
        CollectItem = 12,     // "collect_item.mp3"
        Missile = 13,         // "missile.mp3"
        Explosion = 14,       // "explosion.mp3"
        Burning = 15,         // "burning.mp3"
        ShieldBreak = 16,     // "shield_break.mp3"
        ShieldHit = 17,       // "shield_hit.mp3"
        StarGrab = 18,        // "star_grab.mp3" (nothing plays it directly)
        PoolDog = 19,         // "pooldog.mp3"
        TimeSlow = 20,        // "time_slow.mp3"
        TimeStop = 21,        // "time_stop.mp3"
        Coin1 = 22,           // "coin_1.mp3" .. Coin5 "coin_5.mp3": the star combo steps
        Coin2 = 23,
        Coin3 = 24,
        Coin4 = 25,
        Coin5 = 26,
        ButtonClick = 27,   // "general_btn_01.mp3"
        ButtonStart = 28,   // "general_btn_02.mp3"
        ButtonUnused = 29,  // "general_btn_02.mp3" (nothing plays it directly)
        ScreenButton = 30,  // "general_btn_04.mp3"
        LineRefused = 31,   // "general_btn_05.mp3"
        Select = 32,        // "select.mp3"
        MusicUnlock = 33,   // "music_unlock.mp3"
    };

    // The short vibrations that go with some sounds.
    enum class Vibration : int {
        Hit = 1,      // the dog is hurt
        Capsule = 2,  // a capsule's effect starts
    };
    static int vibrationMilliseconds(Vibration vibration);

    // At launch: music volume 0.5, no effect IDs remembered.
    static void setup();

    // Only with the music switch on; InGame and Title loop, the others play once.
    static void playMusic(Music music);
    // Only with the sound switch on; remembers the effect ID under the file name.
    static void playSound(Sound sound);
    // Only with the sound switch on (the vibrations go with the sound effects), where the device
    // can vibrate.
    static void vibrate(Vibration vibration);
    // Only with the sound switch on: stops the effect last started for the sound's file.
    static void stopSound(Sound sound);
    // Stops the music (keeping it loaded) and every effect.
    static void stop();
    // Around video ads: the music and every effect.
    static void pause();
    static void resume();

    // An enemy of this catalogue type becomes visible.
    static void playEnemyAppearSound(int enemyType);
    // An enemy of this catalogue type starts its active behaviour.
    static void playEnemyActiveSound(int enemyType);
    // One star collected: "coin_1.mp3" rising to "coin_5.mp3" while stars follow each other within
    // 0.75 s.
    static void playStarSound();

    // For InGame, the name of a fresh random draw.
    static std::string getMusicName(Music music);
    // Empty for values outside the table.
    static const std::string& getSoundName(Sound sound);
    // Bgm01, Bgm02 or Bgm03 with equal chances, from eng::randomEngine().
    static Music getRandomInGameMusic();
    // Whether a music value loops when played (InGame and Title).
    static bool isLoopMusic(Music music);

    // File name -> engine effect ID last returned for it (lives for the process).
    static const std::map<std::string, unsigned>& getSoundIDMap();

    // The clock of the star combo, in seconds. By default a monotonic clock; tests set their own.
    // nullptr restores the default.
    static void setStarClock(std::function<double()> clock);
    // Forgets the combo (previous time and step back to 0); for tests.
    static void resetStarCombo();
    static int getStarComboStep();
};
