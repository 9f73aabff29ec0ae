// The SDL2_mixer backend on SDL's dummy audio driver (set by CTest): the game's MP3s load and
// play, effect ids are distinct and stop by id, music pauses and resumes.
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/AudioEngine.h"
#include "engine/io/FileUtils.h"
#include "platform/desktop/MixerAudio.h"

using namespace eng;

TEST(MixerAudio, PlaysTheGameSoundsOnTheDummyDevice) {
    auto mixer = createMixerAudio();
    if (!mixer) GTEST_SKIP() << "no audio device, not even SDL's dummy driver";
    AudioEngine& audio = AudioEngine::instance();
    audio.setBackend(std::move(mixer));
    FileUtils::instance().setSearchPaths({std::string(ZW_SOURCE_ASSETS) + "/sound/"});
    if (!FileUtils::instance().isFileExist("title.mp3")) GTEST_SKIP() << "the game's sounds are not built";

    audio.playBackgroundMusic("title.mp3", true);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.pauseBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.resumeBackgroundMusic();
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());

    unsigned a = audio.playEffect("coin_1.mp3");
    unsigned b = audio.playEffect("coin_2.mp3", true);
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    EXPECT_NE(a, b);
    audio.stopEffect(b);
    audio.pauseAllEffects();
    audio.resumeAllEffects();
    audio.stopAllEffects();
    EXPECT_EQ(audio.playEffect("no_such_sound.mp3"), 0u);
    audio.stopBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.setBackend(nullptr);  // closes the device
}
