// The null audio backend: plays nothing, records every request (with the asset names asked for)
// and keeps the state a real backend would have, so tests can assert on what was played,
// stopped, paused and resumed.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"

namespace eng {

class RecordingAudio : public AudioBackend {
public:
    enum class Kind {
        PlayMusic,
        StopMusic,
        PauseMusic,
        ResumeMusic,
        MusicVolume,
        PlayEffect,
        StopEffect,
        PauseAllEffects,
        ResumeAllEffects,
        StopAllEffects,
        EffectsVolume,
        PreloadEffect,
        PreloadMusic,
    };
    struct Event {
        Kind kind;
        std::string file;  // asset name for plays and preloads
        bool loop = false;
        float value = 0.f;  // pitch for effects, volume for volume changes
        unsigned id = 0;    // effect id for PlayEffect / StopEffect
    };

    // The recording keeps at most this many events (the oldest half goes when it is full) and this
    // many unfinished one-shot effects, so that long headless runs do not grow.
    static constexpr size_t kMaxEvents = 2048;
    static constexpr size_t kMaxOneShots = 256;

    // The recording backend currently installed in AudioEngine, or nullptr.
    static RecordingAudio* current();

    const std::vector<Event>& events() const { return mEvents; }
    void clearEvents() { mEvents.clear(); }
    // Asset names of effects played, in order.
    std::vector<std::string> playedEffects() const;
    const std::string& currentMusic() const { return mMusic; }
    bool isMusicLooping() const { return mMusicLoop; }
    bool isMusicPaused() const { return mMusicPaused; }
    // Effects started and not stopped (looping ones stay; one-shots too, as nothing finishes them,
    // up to the latest kMaxOneShots).
    const std::map<unsigned, std::string>& activeEffects() const { return mActive; }

    void playMusic(const std::string& name, const std::string& path, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    bool isMusicPlaying() const override { return !mMusic.empty() && !mMusicPaused; }
    void setMusicVolume(float volume) override;
    unsigned playEffect(const std::string& name, const std::string& path, bool loop, float pitch, float pan,
                        float gain) override;
    void stopEffect(unsigned id) override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void stopAllEffects() override;
    void setEffectsVolume(float volume) override;
    void preloadEffect(const std::string& name, const std::string& path) override;
    void preloadMusic(const std::string& name, const std::string& path) override;

private:
    void trimRecording();

    std::vector<Event> mEvents;
    std::deque<unsigned> mOneShots;  // ids of one-shot effects still in mActive, oldest first
    std::string mMusic;
    bool mMusicLoop = false;
    bool mMusicPaused = false;
    std::map<unsigned, std::string> mActive;
    std::map<unsigned, std::string>::node_type mSpareActive;  // a dropped entry of mActive, for reuse
    std::vector<std::string> mSpareNames;  // names of dropped events, their buffers for reuse
    unsigned mNextId = 1;
};

}  // namespace eng
