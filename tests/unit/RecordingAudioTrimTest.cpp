// The null audio backend of headless runs keeps a bounded recording: an autoplay or soak run plays
// effects for hours without the process growing, and the latest requests stay visible.
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/RecordingAudio.h"

TEST(RecordingAudioTrim, KeepsTheRecentHistoryAndBoundsUnfinishedOneShots) {
    eng::RecordingAudio audio;
    unsigned loopId = audio.playEffect("loop.mp3", "loop.mp3", true, 1.f, 0.f, 1.f);
    unsigned last = 0;
    const size_t plays = eng::RecordingAudio::kMaxEvents * 3 + 7;
    for (size_t i = 0; i < plays; ++i)
        last = audio.playEffect("star" + std::to_string(i) + ".mp3", "", false, 1.f, 0.f, 1.f);

    EXPECT_LT(audio.events().size(), eng::RecordingAudio::kMaxEvents);
    ASSERT_FALSE(audio.events().empty());
    EXPECT_EQ(audio.events().back().id, last);
    EXPECT_EQ(audio.events().back().file, "star" + std::to_string(plays - 1) + ".mp3");
    // The looping effect is never taken as finished; one-shots are, beyond the latest few hundred.
    EXPECT_LE(audio.activeEffects().size(), eng::RecordingAudio::kMaxOneShots + 1);
    EXPECT_EQ(audio.activeEffects().count(loopId), 1u);
    EXPECT_EQ(audio.activeEffects().count(last), 1u);

    audio.stopAllEffects();
    EXPECT_TRUE(audio.activeEffects().empty());
    unsigned after = audio.playEffect("again.mp3", "", false, 1.f, 0.f, 1.f);
    EXPECT_EQ(audio.activeEffects().count(after), 1u);
}
