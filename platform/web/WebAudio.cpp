/*
 * Implements the engine's audio backend by forwarding each call to C-linkage zw_audio functions.
 * The class itself keeps only what those calls do not return: whether music was started, whether
 * it is paused, and the last effect id handed out. Creation goes through zw_audio_init first, and
 * no backend exists if that reports failure.
 */
#include "platform/web/WebAudio.h"

#include <emscripten.h>

#include <string>

#include "engine/core/Log.h"

extern "C" {
int zw_audio_init();
void zw_audio_preload(const char* path);
void zw_audio_play_effect(unsigned id, const char* path, int loop, float pitch, float pan, float gain);
void zw_audio_stop_effect(unsigned id);
void zw_audio_stop_all_effects();
void zw_audio_pause_all_effects();
void zw_audio_resume_all_effects();
void zw_audio_set_effects_volume(float volume);
int zw_audio_play_music(const char* path, int loop);
void zw_audio_stop_music();
void zw_audio_pause_music();
void zw_audio_resume_music();
int zw_audio_music_ended();
void zw_audio_set_music_volume(float volume);
}

namespace eng {

namespace {

class WebAudio : public AudioBackend {
public:
    void playMusic(const std::string& name, const std::string& path, bool loop) override {
        // A missing track still silences the previous one, so the old music does not run on under
        // the new request.
        if (path.empty()) {
            ENG_LOGW("AudioEngine: music %s not found", name.c_str());
            stopMusic();
            return;
        }
        // A failed start leaves mMusic false, which turns later pause and resume calls into
        // no-ops.
        mMusic = zw_audio_play_music(path.c_str(), loop ? 1 : 0) != 0;
        mMusicPaused = false;
        if (!mMusic) ENG_LOGW("AudioEngine: cannot play music %s", path.c_str());
    }
    void stopMusic() override {
        zw_audio_stop_music();
        mMusic = false;
        mMusicPaused = false;
    }
    void pauseMusic() override {
        if (!mMusic) return;
        zw_audio_pause_music();
        mMusicPaused = true;
    }
    void resumeMusic() override {
        if (!mMusic) return;
        zw_audio_resume_music();
        mMusicPaused = false;
    }
    // mMusic stays true when a track runs out by itself, so the end has to be asked for here.
    bool isMusicPlaying() const override { return mMusic && !mMusicPaused && !zw_audio_music_ended(); }
    void setMusicVolume(float volume) override { zw_audio_set_music_volume(volume); }

    unsigned playEffect(const std::string& name, const std::string& path, bool loop, float pitch, float pan,
                        float gain) override {
        if (path.empty()) return 0;
        unsigned id = ++mLastEffect;
        // Ids are chosen on this side and returned without word of whether the sound started. When
        // the counter wraps from its largest value to 0, the second increment gives 1.
        if (id == 0) id = ++mLastEffect;  // 0 is "nothing started"
        zw_audio_play_effect(id, path.c_str(), loop ? 1 : 0, pitch, pan, gain);
        return id;
    }
    void stopEffect(unsigned id) override { zw_audio_stop_effect(id); }
    void pauseAllEffects() override { zw_audio_pause_all_effects(); }
    void resumeAllEffects() override { zw_audio_resume_all_effects(); }
    void stopAllEffects() override { zw_audio_stop_all_effects(); }
    void setEffectsVolume(float volume) override { zw_audio_set_effects_volume(volume); }
    void preloadEffect(const std::string& name, const std::string& path) override {
        if (!path.empty()) zw_audio_preload(path.c_str());
    }

private:
    bool mMusic = false;
    bool mMusicPaused = false;
    unsigned mLastEffect = 0;
};

}  // namespace

std::unique_ptr<AudioBackend> createWebAudio() {
    // Callers must be ready for a null result.
    if (!zw_audio_init()) return nullptr;
    return std::make_unique<WebAudio>();
}

}  // namespace eng
