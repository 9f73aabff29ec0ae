// Sounds and music: name tables, the switches, effect IDs and the three sound rules.
#include "app/GameSound.h"

#include <chrono>
#include <cstdint>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/services/Services.h"
#include "progression/GameManager.h"
#include "progression/UserGameData.h"

namespace {

// Stars closer together than this (seconds) raise the combo step.
constexpr double kStarComboWindow = 0.75;
// Added to Coin1 (22), step 4 gives Coin5 (26); a higher step would run into ButtonClick (27).
constexpr int kStarComboMaxStep = 4;

// Keyed by file name, so sounds that share a file share one entry. A finished effect's entry stays
// until it is overwritten, stopped or cleared.
std::map<std::string, unsigned> gSoundIDMap;
std::function<double()> gStarClock;
double gLastStarTime = 0.0;
int gStarComboStep = 0;

// A steady clock cannot go backwards when the system time is changed. Its starting point is
// arbitrary, so only differences between readings mean anything.
double monotonicSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Asked again at every play, so a flipped switch counts from the next call. Without user data both
// switches read as off.
const UserGameData* userData() {
    return GameManager::instance()->getUserData();
}
bool isMusicOn() {
    const UserGameData* data = userData();
    return data && data->isBGMOn();
}
bool isSoundOn() {
    const UserGameData* data = userData();
    return data && data->isSEOn();
}

}  // namespace

void GameSound::setup() {
    eng::AudioEngine::instance().setBackgroundMusicVolume(0.5f);
    gSoundIDMap.clear();
}

bool GameSound::isLoopMusic(Music music) {
    return music == Music::InGame || music == Music::Title;
}

void GameSound::playMusic(Music music) {
    if (!isMusicOn()) return;
    std::string file = getMusicName(music);  // InGame draws its track here
    if (file.empty()) return;
    // Takes the requested value, not the drawn track: InGame loops whichever file was drawn, while
    // Bgm02 asked for by name plays once.
    eng::AudioEngine::instance().playBackgroundMusic(file, isLoopMusic(music));
}

void GameSound::playSound(Sound sound) {
    if (!isSoundOn()) return;
    const std::string& file = getSoundName(sound);
    if (file.empty()) return;
    unsigned id = eng::AudioEngine::instance().playEffect(file, false, 1.0f, 0.0f, 1.0f);
    // A newer play replaces the older ID, so of two overlapping plays of one file only the later
    // can be stopped by stopSound.
    gSoundIDMap[file] = id;
}

int GameSound::vibrationMilliseconds(Vibration vibration) {
    switch (vibration) {
        case Vibration::Hit:
            return 80;
        case Vibration::Capsule:
            return 40;
    }
    return 0;
}

void GameSound::vibrate(Vibration vibration) {
    if (!isSoundOn()) return;
    if (eng::DeviceService* device = eng::Services::instance().device())
        device->vibrate(vibrationMilliseconds(vibration));
}

void GameSound::stopSound(Sound sound) {
    if (!isSoundOn()) return;
    // The search is by file: after DrawLine and then ButtonStart, both "general_btn_02.mp3",
    // stopping either one stops the ButtonStart effect.
    auto it = gSoundIDMap.find(getSoundName(sound));
    if (it == gSoundIDMap.end()) return;
    eng::AudioEngine::instance().stopEffect(it->second);
    // Forgotten once stopped, so a second call does not hand the engine an old ID.
    gSoundIDMap.erase(it);
}

// Acts whatever the switches say, and leaves the remembered IDs in gSoundIDMap.
void GameSound::stop() {
    eng::AudioEngine& audio = eng::AudioEngine::instance();
    audio.stopBackgroundMusic();
    audio.stopAllEffects();
}

void GameSound::pause() {
    eng::AudioEngine& audio = eng::AudioEngine::instance();
    audio.pauseBackgroundMusic();
    audio.pauseAllEffects();
}

void GameSound::resume() {
    eng::AudioEngine& audio = eng::AudioEngine::instance();
    audio.resumeBackgroundMusic();
    audio.resumeAllEffects();
}

void GameSound::playEnemyAppearSound(int enemyType) {
    // Types 9 to 12 lie below this range and have no case in the switch, so they stay silent.
    if (enemyType >= 13 && enemyType <= 20) {
        playSound(Sound::MonsterDrop);
        return;
    }
    switch (enemyType) {
        case 1:
        case 8:
            playSound(Sound::MonsterDrop);
            break;
        case 2:
        case 5:
            playSound(Sound::GhostAppear);
            break;
        case 3:
            playSound(Sound::RobotDrop);
            break;
        default:
            break;  // 4, 6, 7 and unknown types are silent
    }
}

void GameSound::playEnemyActiveSound(int enemyType) {
    if (enemyType == 7) playSound(Sound::FlyUpMonster);
}

void GameSound::playStarSound() {
    // playSound checks the switch as well, but returning here also leaves the combo's time and
    // step untouched while sound is off.
    if (!isSoundOn()) return;
    double now = gStarClock ? gStarClock() : monotonicSeconds();
    // Stars at 10.0, 10.5, 11.0 and 12.0 s give steps 0, 1, 2 and 0. A gap of exactly 0.75 s
    // already starts over.
    if (now - gLastStarTime < kStarComboWindow) {
        if (gStarComboStep < kStarComboMaxStep) ++gStarComboStep;
    } else {
        gStarComboStep = 0;
    }
    // Updated at every star, so the window runs from the previous star and not from the combo's
    // first one.
    gLastStarTime = now;
    // Needs Coin1 to Coin5 to keep consecutive enum values.
    playSound(static_cast<Sound>(static_cast<int>(Sound::Coin1) + gStarComboStep));
}

std::string GameSound::getMusicName(Music music) {
    // Each InGame call advances the shared random engine, so asking for the name alone changes
    // later draws, and two calls may name different tracks.
    if (music == Music::InGame) music = getRandomInGameMusic();
    switch (music) {
        case Music::EndGame:
            return "end_game.mp3";
        case Music::Title:
            return "title.mp3";
        case Music::Bgm01:
            return "bgm01.mp3";
        case Music::Bgm02:
            return "bgm02.mp3";
        case Music::Bgm03:
            return "bgm03.mp3";
        default:
            return "";
    }
}

namespace {

// One more than the last Sound value (33). A sound added without raising this is out of range for
// getSoundName and stays silent.
constexpr int kSoundNameCount = 34;  // Sound's values, 0 (none) included

// The case labels repeat the numbers of the Sound enum, so the two must change together.
const char* soundFileName(int sound) {
    switch (sound) {
        case 1:
            return "robot_drop.mp3";
        case 2:
            return "general_btn_02.mp3";
        case 3:
            return "coin_1.mp3";
        case 4:
            return "ghost_appear.mp3";
        case 5:
            return "invisible.mp3";
        case 6:
            return "robot_drop.mp3";
        case 7:
            return "monster_drop.mp3";
        case 8:
            return "flyupmonster.mp3";
        case 9:
            return "hit.mp3";
        case 10:
            return "general_btn_01.mp3";
        case 11:
            return "restore_res.mp3";
        case 12:
            return "collect_item.mp3";
        case 13:
            return "missile.mp3";
        case 14:
            return "explosion.mp3";
        case 15:
            return "burning.mp3";
        case 16:
            return "shield_break.mp3";
        case 17:
            return "shield_hit.mp3";
        case 18:
            return "star_grab.mp3";
        case 19:
            return "pooldog.mp3";
        case 20:
            return "time_slow.mp3";
        case 21:
            return "time_stop.mp3";
        case 22:
            return "coin_1.mp3";
        case 23:
            return "coin_2.mp3";
        case 24:
            return "coin_3.mp3";
        case 25:
            return "coin_4.mp3";
        case 26:
            return "coin_5.mp3";
        case 27:
            return "general_btn_01.mp3";
        case 28:
            return "general_btn_02.mp3";
        case 29:
            return "general_btn_02.mp3";
        case 30:
            return "general_btn_04.mp3";
        case 31:
            return "general_btn_05.mp3";
        case 32:
            return "select.mp3";
        case 33:
            return "music_unlock.mp3";
        default:
            return "";
    }
}

}  // namespace

// The returned reference stays valid because the table is never changed after it is built.
const std::string& GameSound::getSoundName(Sound sound) {
    // Built once: effects play many times a minute, and each copy of a long name would allocate.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        all.reserve(kSoundNameCount);
        // Entry i holds the name of the Sound with value i; entry 0 is empty.
        for (int i = 0; i < kSoundNameCount; ++i) all.emplace_back(soundFileName(i));
        return all;
    }();
    static const std::string kNone;
    const int index = static_cast<int>(sound);
    return index >= 0 && index < kSoundNameCount ? names[size_t(index)] : kNone;
}

GameSound::Music GameSound::getRandomInGameMusic() {
    // Rejecting the one value that would make a fourth bucket keeps the three tracks equally likely.
    std::mt19937& engine = eng::randomEngine();
    uint32_t value;
    do {
        value = static_cast<uint32_t>(engine());
    } while (value == 4294967295u);
    // 4294967295 is 3 * 1431655765, so the accepted values divide to 0, 1 or 2: 2000000000 gives
    // 1, hence 4, Bgm02. The rejected value would give 6, which is no Music.
    return static_cast<Music>(3 + value / 1431655765u);
}

const std::map<std::string, unsigned>& GameSound::getSoundIDMap() {
    return gSoundIDMap;
}

// The last star's time is kept, so after a change of clock it would be compared with readings of
// the new one; resetStarCombo clears it.
void GameSound::setStarClock(std::function<double()> clock) {
    gStarClock = std::move(clock);
}

void GameSound::resetStarCombo() {
    // Acts like a star at time 0: with a test clock, the next star gets step 0 only from a reading
    // of 0.75 on.
    gLastStarTime = 0.0;
    gStarComboStep = 0;
}

int GameSound::getStarComboStep() {
    return gStarComboStep;
}
