// The null audio backend of headless runs keeps a bounded recording: an autoplay or soak run plays
// effects for hours without the process growing, and the latest requests stay visible.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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

// Dropped entries and event names are reused for later plays: what stays recorded must still be
// each play's own name, whatever the lengths of the names reused before it.
TEST(RecordingAudioTrim, ReusedEntriesKeepEachPlaysOwnName) {
    eng::RecordingAudio audio;
    auto nameOf = [](size_t i) {
        static const char* const kTails[] = {".mp3", "_a_rather_long_effect_name.mp3", "_mid_name.mp3"};
        return "fx" + std::to_string(i) + kTails[i % 3];
    };
    std::vector<unsigned> ids;
    const size_t plays = eng::RecordingAudio::kMaxEvents * 2 + 11;
    for (size_t i = 0; i < plays; ++i) ids.push_back(audio.playEffect(nameOf(i), "", false, 1.f, 0.f, 1.f));

    for (const auto& e : audio.events()) {
        const size_t index = size_t(std::find(ids.begin(), ids.end(), e.id) - ids.begin());
        ASSERT_LT(index, plays);
        EXPECT_EQ(e.file, nameOf(index));
    }
    EXPECT_EQ(audio.activeEffects().size(), eng::RecordingAudio::kMaxOneShots);
    for (const auto& [id, file] : audio.activeEffects()) {
        const size_t index = size_t(std::find(ids.begin(), ids.end(), id) - ids.begin());
        ASSERT_LT(index, plays);
        EXPECT_GE(index, plays - eng::RecordingAudio::kMaxOneShots);
        EXPECT_EQ(file, nameOf(index));
    }
}
