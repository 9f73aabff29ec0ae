// Sound for the game: one background music track and any number of sound effects, played by
// asset name. Playback goes to a backend chosen at start-up: SDL2_mixer on the desktop
// (platform/desktop/MixerAudio), or the recording null backend (the default, used headless),
// which plays nothing and remembers what was asked so tests can assert on it.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

namespace eng {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // name: the asset name as asked; path: its full path ("" when the file was not found).
    virtual void playMusic(const std::string& name, const std::string& path, bool loop) = 0;
    virtual void stopMusic() = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual bool isMusicPlaying() const = 0;
    virtual void setMusicVolume(float volume) = 0;
    // Returns an effect id (> 0), or 0 when nothing could be started.
    virtual unsigned playEffect(const std::string& name, const std::string& path, bool loop, float pitch,
                                float pan, float gain) = 0;
    virtual void stopEffect(unsigned id) = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void stopAllEffects() = 0;
    virtual void setEffectsVolume(float volume) = 0;
    virtual void preloadEffect(const std::string& name, const std::string& path) {}
    virtual void preloadMusic(const std::string& name, const std::string& path) {}
};

class AudioEngine {
public:
    static AudioEngine& instance();

    // Installs a backend (owned); nullptr installs a fresh recording backend. Music and effects
    // of the previous backend stop with it.
    void setBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend& getBackend() { return *mBackend; }

    // --- background music
    void playBackgroundMusic(const std::string& file, bool loop = false);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    bool isBackgroundMusicPlaying() const;
    // 0 to 1; kept across tracks.
    void setBackgroundMusicVolume(float volume);
    float getBackgroundMusicVolume() const { return mMusicVolume; }
    void preloadBackgroundMusic(const std::string& file);

    // --- effects
    // pitch 1 is the recorded pitch (backends that cannot shift pitch ignore it); pan -1..1;
    // gain 0..1. Returns the effect's id, or 0 when it could not be played.
    unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.f, float pan = 0.f,
                        float gain = 1.f);
    void stopEffect(unsigned id);
    void pauseAllEffects();
    void resumeAllEffects();
    void stopAllEffects();
    void setEffectsVolume(float volume);
    float getEffectsVolume() const { return mEffectsVolume; }
    void preloadEffect(const std::string& file);

private:
    AudioEngine();
    const std::string& resolve(const std::string& file);
    std::unique_ptr<AudioBackend> mBackend;
    // Sound names as resolved, until the search paths change: effects play many times a minute,
    // and each lookup on the file system costs more than the play itself.
    std::unordered_map<std::string, std::string> mResolved;
    unsigned mResolvedGeneration = 0;
    float mMusicVolume = 1.f;
    float mEffectsVolume = 1.f;
};

}  // namespace eng
