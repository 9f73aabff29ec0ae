#include "platform/desktop/MixerAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <unordered_map>
#include <vector>

#include "engine/core/Log.h"

namespace eng {

namespace {

constexpr int kChannels = 32;

class MixerAudio : public AudioBackend {
public:
    ~MixerAudio() override {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        if (mMusic) Mix_FreeMusic(mMusic);
        for (auto& c : mChunks)
            if (c.second) Mix_FreeChunk(c.second);
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool open() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            ENG_LOGE("MixerAudio: no audio: %s", SDL_GetError());
            return false;
        }
        Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
        if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            ENG_LOGE("MixerAudio: cannot open the audio device: %s", Mix_GetError());
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        Mix_AllocateChannels(kChannels);
        mOwner.assign(kChannels, 0);
        return true;
    }

    void playMusic(const std::string& name, const std::string& path, bool loop) override {
        Mix_HaltMusic();
        if (mMusic) {
            Mix_FreeMusic(mMusic);
            mMusic = nullptr;
        }
        if (path.empty()) return;
        mMusic = Mix_LoadMUS(path.c_str());
        if (!mMusic) {
            ENG_LOGE("MixerAudio: cannot load music %s: %s", name.c_str(), Mix_GetError());
            return;
        }
        if (Mix_PlayMusic(mMusic, loop ? -1 : 1) != 0)
            ENG_LOGE("MixerAudio: cannot play %s: %s", name.c_str(), Mix_GetError());
    }
    void stopMusic() override { Mix_HaltMusic(); }
    void pauseMusic() override { Mix_PauseMusic(); }
    void resumeMusic() override { Mix_ResumeMusic(); }
    bool isMusicPlaying() const override { return Mix_PlayingMusic() && !Mix_PausedMusic(); }
    void setMusicVolume(float v) override { Mix_VolumeMusic(int(std::lround(v * MIX_MAX_VOLUME))); }

    unsigned playEffect(const std::string& name, const std::string& path, bool loop, float pitch, float pan,
                        float gain) override {
        Mix_Chunk* chunk = chunkFor(name, path);
        if (!chunk) return 0;
        int ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
        if (ch < 0 || ch >= kChannels) {
            ENG_LOGW("MixerAudio: no free channel for %s", name.c_str());
            return 0;
        }
        // SDL2_mixer cannot shift pitch; the effect plays at its recorded pitch.
        (void)pitch;
        Mix_Volume(ch, int(std::lround(gain * mEffectsVolume * MIX_MAX_VOLUME)));
        Uint8 left = Uint8(std::lround(255.f * std::min(1.f, 1.f - pan)));
        Uint8 right = Uint8(std::lround(255.f * std::min(1.f, 1.f + pan)));
        Mix_SetPanning(ch, left, right);
        unsigned id = mNextId++;
        mOwner[size_t(ch)] = id;
        return id;
    }
    void stopEffect(unsigned id) override {
        for (int ch = 0; ch < kChannels; ++ch) {
            if (mOwner[size_t(ch)] == id) {
                if (Mix_Playing(ch)) Mix_HaltChannel(ch);
                mOwner[size_t(ch)] = 0;
            }
        }
    }
    void pauseAllEffects() override { Mix_Pause(-1); }
    void resumeAllEffects() override { Mix_Resume(-1); }
    void stopAllEffects() override {
        Mix_HaltChannel(-1);
        mOwner.assign(kChannels, 0);
    }
    void setEffectsVolume(float v) override { mEffectsVolume = v; }
    void preloadEffect(const std::string& name, const std::string& path) override { chunkFor(name, path); }

private:
    Mix_Chunk* chunkFor(const std::string& name, const std::string& path) {
        if (path.empty()) return nullptr;
        auto it = mChunks.find(path);
        if (it != mChunks.end()) return it->second;
        Mix_Chunk* c = Mix_LoadWAV(path.c_str());
        if (!c) ENG_LOGE("MixerAudio: cannot load %s: %s", name.c_str(), Mix_GetError());
        mChunks[path] = c;  // failures are remembered, so a broken file is not decoded again
        return c;
    }

    Mix_Music* mMusic = nullptr;
    std::unordered_map<std::string, Mix_Chunk*> mChunks;
    std::vector<unsigned> mOwner;  // effect id per channel
    unsigned mNextId = 1;
    float mEffectsVolume = 1.f;
};

}  // namespace

std::unique_ptr<AudioBackend> createMixerAudio() {
    auto a = std::make_unique<MixerAudio>();
    if (!a->open()) return nullptr;
    return a;
}

}  // namespace eng
