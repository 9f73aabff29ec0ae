// The sound rules through the recording audio backend: switches, effect IDs, the star combo, random
// in-game music and the enemy appear table.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "app/GameSound.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudio.h"
#include "engine/core/Random.h"
#include "progression/GameManager.h"
#include "progression/UserGameData.h"
#include "tests/support/ProgressionTestEnv.h"

using Kind = eng::RecordingAudio::Kind;
using Music = GameSound::Music;
using Sound = GameSound::Sound;

namespace {

// Plays sounds and music through GameSound and reads back what reached the recording backend.
// Setup installs a new backend before fetching it, then prepares GameSound, switches sound and
// music on in the user data and finally clears the events, so tests start from an empty list. The
// star combo reads its time from a member of the fixture, which tests move by hand. That clock has
// to be taken away again in TearDown, because it refers to the fixture.
class GameSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::AudioEngine::instance().setBackend(nullptr);  // a fresh recording backend
        audio = eng::RecordingAudio::current();
        ASSERT_NE(audio, nullptr);
        GameSound::setup();
        GameSound::resetStarCombo();
        GameSound::setStarClock([this] { return now; });
        user = GameManager::instance()->getUserData();
        ASSERT_NE(user, nullptr);
        user->setSEState(true);
        user->setBGMState(true);
        // Comes last, so that whatever the steps above recorded does not count in a test.
        audio->clearEvents();
    }
    // The clock lambda captures this fixture. Left in place, it would read a destroyed object when
    // a star sound is played later.
    void TearDown() override { GameSound::setStarClock(nullptr); }

    size_t count(Kind kind) const {
        size_t n = 0;
        for (const auto& e : audio->events()) n += e.kind == kind;
        return n;
    }

    zwtest::DataDir dir;
    eng::RecordingAudio* audio = nullptr;
    UserGameData* user = nullptr;
    double now = 100.0;
};

TEST_F(GameSoundTest, SetupSetsMusicVolumeAndForgetsIDs) {
    GameSound::playSound(Sound::Hit);
    ASSERT_EQ(GameSound::getSoundIDMap().size(), 1u);
    // Remembered IDs belong to effects started earlier, so setup drops them; the music volume is
    // set to half as well.
    GameSound::setup();
    EXPECT_TRUE(GameSound::getSoundIDMap().empty());
    EXPECT_FLOAT_EQ(eng::AudioEngine::instance().getBackgroundMusicVolume(), 0.5f);
}

TEST_F(GameSoundTest, PlaySoundStartsAnEffectOnceAndRemembersItsID) {
    GameSound::playSound(Sound::LineRefused);
    ASSERT_EQ(audio->events().size(), 1u);
    const auto& e = audio->events()[0];
    EXPECT_EQ(e.kind, Kind::PlayEffect);
    EXPECT_EQ(e.file, "general_btn_05.mp3");
    EXPECT_FALSE(e.loop);
    EXPECT_FLOAT_EQ(e.value, 1.0f);
    EXPECT_EQ(GameSound::getSoundIDMap().at("general_btn_05.mp3"), e.id);

    // The same file again replaces the remembered ID; stopping stops the latest one.
    GameSound::playSound(Sound::LineRefused);
    // Copied before stopSound, which adds an event of its own and so changes what back() returns.
    const unsigned latest = audio->events().back().id;
    GameSound::stopSound(Sound::LineRefused);
    EXPECT_EQ(audio->events().back().kind, Kind::StopEffect);
    EXPECT_EQ(audio->events().back().id, latest);
    EXPECT_EQ(GameSound::getSoundIDMap().count("general_btn_05.mp3"), 0u);

    // Nothing remembered: nothing to stop.
    GameSound::stopSound(Sound::LineRefused);
    EXPECT_EQ(count(Kind::StopEffect), 1u);
}

TEST_F(GameSoundTest, SoundSwitchOffSilencesAndStopDoesNothing) {
    GameSound::playSound(Sound::Hit);
    ASSERT_EQ(GameSound::getSoundIDMap().count("hit.mp3"), 1u);
    user->setSEState(false);
    // Removes the event of the first Hit, so the empty list below covers just the calls made with
    // the switch off.
    audio->clearEvents();
    GameSound::playSound(Sound::Hit);
    GameSound::playStarSound();
    GameSound::playEnemyAppearSound(1);
    GameSound::stopSound(Sound::Hit);
    EXPECT_TRUE(audio->events().empty());
    EXPECT_EQ(GameSound::getSoundIDMap().count("hit.mp3"), 1u) << "the ID stays for when sound is on again";
}

TEST_F(GameSoundTest, UnknownSoundsPlayNothing) {
    // Values without a file are dropped before they reach the audio engine, so a bad number costs
    // silence and not an error.
    GameSound::playSound(static_cast<Sound>(0));
    GameSound::playSound(static_cast<Sound>(34));
    EXPECT_TRUE(audio->events().empty());
    EXPECT_EQ(GameSound::getSoundName(static_cast<Sound>(34)), "");
}

TEST_F(GameSoundTest, StarComboRisesWithinThreeQuartersOfASecondAndResets) {
    // The gaps are 0.5, 1.0, 0.74 and 0.75 seconds, giving steps 1, 2, 1, 2, 1. The last gap is a
    // true boundary case: 0.75 has an exact binary form, so adding it to the clock does not round
    // the difference below the limit.
    GameSound::playStarSound();
    now += 0.5;
    GameSound::playStarSound();
    now += 1.0;
    GameSound::playStarSound();
    now += 0.74;
    GameSound::playStarSound();
    now += 0.75;  // not below 0.75: back to the first step
    GameSound::playStarSound();
    EXPECT_EQ(audio->playedEffects(), (std::vector<std::string>{"coin_1.mp3", "coin_2.mp3", "coin_1.mp3",
                                                                "coin_2.mp3", "coin_1.mp3"}));
}

TEST_F(GameSoundTest, SixQuickStarsStopRisingAtTheFifthStep) {
    for (int i = 0; i < 6; ++i) {
        GameSound::playStarSound();
        now += 0.1;
    }
    EXPECT_EQ(audio->playedEffects(), (std::vector<std::string>{"coin_1.mp3", "coin_2.mp3", "coin_3.mp3",
                                                                "coin_4.mp3", "coin_5.mp3", "coin_5.mp3"}));
    // The step counts from 0, so 4 stands for coin_5.mp3, where the sixth star stays.
    EXPECT_EQ(GameSound::getStarComboStep(), 4);
}

TEST_F(GameSoundTest, InGameMusicIsDrawnFromTheEngineRandomAndLoops) {
    eng::seedRandomEngine(1234);
    // A second generator with the same seed predicts the draws. It stays in step as long as
    // playMusic takes the same numbers, so an additional draw there would shift the rest of the
    // expected names.
    std::mt19937 mirror(1234);
    std::set<std::string> seen;
    for (int i = 0; i < 30; ++i) {
        uint32_t v;
        do {
            v = static_cast<uint32_t>(mirror());
        } while (v == 4294967295u);
        const std::string expected = "bgm0" + std::to_string(1 + v / 1431655765u) + ".mp3";
        GameSound::playMusic(Music::InGame);
        EXPECT_EQ(audio->currentMusic(), expected) << i;
        EXPECT_TRUE(audio->isMusicLooping()) << i;
        seen.insert(audio->currentMusic());
    }
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(GameSoundTest, MusicLoopsOnlyForInGameAndTitle) {
    struct Case {
        Music music;
        const char* file;
        bool loops;
    };
    // The in-game files do not loop when they are asked for directly; they do when InGame picks
    // one of them.
    const Case cases[] = {{Music::EndGame, "end_game.mp3", false},
                          {Music::Title, "title.mp3", true},
                          {Music::Bgm01, "bgm01.mp3", false},
                          {Music::Bgm02, "bgm02.mp3", false},
                          {Music::Bgm03, "bgm03.mp3", false}};
    for (const Case& c : cases) {
        GameSound::playMusic(c.music);
        EXPECT_EQ(audio->currentMusic(), c.file);
        EXPECT_EQ(audio->isMusicLooping(), c.loops) << c.file;
    }
}

TEST_F(GameSoundTest, MusicSwitchOffPlaysNoMusic) {
    user->setBGMState(false);
    GameSound::playMusic(Music::Title);
    GameSound::playMusic(Music::InGame);
    EXPECT_EQ(count(Kind::PlayMusic), 0u);
    // Sound effects follow their own switch.
    GameSound::playSound(Sound::Select);
    EXPECT_EQ(count(Kind::PlayEffect), 1u);
}

TEST_F(GameSoundTest, EnemyAppearTable) {
    struct Case {
        int type;
        const char* file;  // nullptr: silent
    };
    const Case cases[] = {{1, "monster_drop.mp3"},
                          {2, "ghost_appear.mp3"},
                          {3, "robot_drop.mp3"},
                          {4, nullptr},
                          {5, "ghost_appear.mp3"},
                          {6, nullptr},
                          {7, nullptr},
                          {8, "monster_drop.mp3"},
                          {9, nullptr},
                          {12, nullptr},
                          {13, "monster_drop.mp3"},
                          {20, "monster_drop.mp3"},
                          {21, nullptr},
                          {0, nullptr},
                          {-1, nullptr}};
    for (const Case& c : cases) {
        // Cleared per case, so the full list can be compared and a second, unwanted effect would
        // fail too.
        audio->clearEvents();
        GameSound::playEnemyAppearSound(c.type);
        if (c.file) {
            EXPECT_EQ(audio->playedEffects(), std::vector<std::string>{c.file}) << c.type;
        } else {
            EXPECT_TRUE(audio->events().empty()) << c.type;
        }
    }
    audio->clearEvents();
    // Two calls but one expected effect: just one of these two types has a sound for becoming
    // active.
    GameSound::playEnemyActiveSound(7);
    GameSound::playEnemyActiveSound(8);
    EXPECT_EQ(audio->playedEffects(), std::vector<std::string>{"flyupmonster.mp3"});
}

TEST_F(GameSoundTest, StopPauseResumeReachMusicAndEffects) {
    GameSound::playMusic(Music::Title);
    GameSound::playSound(Sound::Hit);
    // One call has to reach both the music and the effects, which the engine handles separately;
    // the same holds for resume and stop.
    GameSound::pause();
    EXPECT_TRUE(audio->isMusicPaused());
    EXPECT_EQ(count(Kind::PauseAllEffects), 1u);
    GameSound::resume();
    EXPECT_FALSE(audio->isMusicPaused());
    EXPECT_EQ(count(Kind::ResumeAllEffects), 1u);
    GameSound::stop();
    EXPECT_EQ(count(Kind::StopMusic), 1u);
    EXPECT_EQ(count(Kind::StopAllEffects), 1u);
}

}  // namespace
