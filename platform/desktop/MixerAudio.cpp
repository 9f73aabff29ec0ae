/*
 * Loads SDL2_mixer at run time into a table of function pointers and implements the game's audio
 * backend on top of it, with one music stream and a fixed set of effect channels.
 * createMixerAudio() hands out the backend only when open() has succeeded, so the playing methods
 * can call through the table without checking it. An effect goes from its path to a cached chunk,
 * then to a free channel, and the id given to the caller is noted against that channel so it can
 * be stopped later. A process-wide flag, read in the destructor, decides whether the device is
 * closed or left open.
 */
#include "platform/desktop/MixerAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <dlfcn.h>

#include <cmath>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/core/Log.h"

namespace eng {

namespace {

// Used both to allocate the mixer's channels and to size mOwner, which has one slot per channel;
// the two must stay equal because channel numbers index mOwner directly.
constexpr int kChannels = 32;

bool gLeaveDeviceToExit = false;

// SDL2_mixer is opened when the audio is, not linked: its codecs (FluidSynth, FLAC, Opus, MPEG,
// modules) bring some twenty libraries that headless runs and the tool modes never need. The
// functions used, looked up once; `error` says why they are missing.
struct MixerApi {
    int (*Init)(int) = nullptr;
    void (*Quit)() = nullptr;
    int (*OpenAudio)(int, Uint16, int, int) = nullptr;
    void (*CloseAudio)() = nullptr;
    int (*AllocateChannels)(int) = nullptr;
    Mix_Music* (*LoadMUS)(const char*) = nullptr;
    void (*FreeMusic)(Mix_Music*) = nullptr;
    int (*PlayMusic)(Mix_Music*, int) = nullptr;
    int (*HaltMusic)() = nullptr;
    void (*PauseMusic)() = nullptr;
    void (*ResumeMusic)() = nullptr;
    int (*PlayingMusic)() = nullptr;
    int (*PausedMusic)() = nullptr;
    int (*VolumeMusic)(int) = nullptr;
    Mix_Chunk* (*LoadWAV_RW)(SDL_RWops*, int) = nullptr;
    void (*FreeChunk)(Mix_Chunk*) = nullptr;
    int (*PlayChannelTimed)(int, Mix_Chunk*, int, int) = nullptr;
    int (*HaltChannel)(int) = nullptr;
    int (*Playing)(int) = nullptr;
    void (*Pause)(int) = nullptr;
    void (*Resume)(int) = nullptr;
    int (*Volume)(int, int) = nullptr;
    int (*SetPanning)(int, Uint8, Uint8) = nullptr;
    // Empty means the library was loaded and all the functions below were found; open() tests it
    // before the first call through the table.
    std::string error;
};

// The lookup runs once, on first use, and a failure is kept too: a later call returns the same
// error without trying again. The library is never unloaded, so the pointers stay good until the
// process ends.
const MixerApi& mixer() {
    static const MixerApi api = [] {
        MixerApi m;
        void* lib = dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            const char* why = dlerror();
            // dlerror() may return null, and building a std::string from null is undefined.
            m.error = std::string("SDL2_mixer cannot be loaded: ") + (why ? why : "unknown reason");
            return m;
        }
        // The cast takes its type from the field, so nothing checks a field against the real
        // function: its declaration must match SDL_mixer.h. Only the first missing name is kept as
        // the error.
        auto find = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
            if (!fn && m.error.empty()) m.error = std::string("SDL2_mixer lacks ") + name;
        };
        find(m.Init, "Mix_Init");
        find(m.Quit, "Mix_Quit");
        find(m.OpenAudio, "Mix_OpenAudio");
        find(m.CloseAudio, "Mix_CloseAudio");
        find(m.AllocateChannels, "Mix_AllocateChannels");
        find(m.LoadMUS, "Mix_LoadMUS");
        find(m.FreeMusic, "Mix_FreeMusic");
        find(m.PlayMusic, "Mix_PlayMusic");
        find(m.HaltMusic, "Mix_HaltMusic");
        find(m.PauseMusic, "Mix_PauseMusic");
        find(m.ResumeMusic, "Mix_ResumeMusic");
        find(m.PlayingMusic, "Mix_PlayingMusic");
        find(m.PausedMusic, "Mix_PausedMusic");
        find(m.VolumeMusic, "Mix_VolumeMusic");
        find(m.LoadWAV_RW, "Mix_LoadWAV_RW");
        find(m.FreeChunk, "Mix_FreeChunk");
        find(m.PlayChannelTimed, "Mix_PlayChannelTimed");
        find(m.HaltChannel, "Mix_HaltChannel");
        find(m.Playing, "Mix_Playing");
        find(m.Pause, "Mix_Pause");
        find(m.Resume, "Mix_Resume");
        find(m.Volume, "Mix_Volume");
        find(m.SetPanning, "Mix_SetPanning");
        return m;
    }();
    return api;
}

class MixerAudio : public AudioBackend {
public:
    // After a failed open() the pointers may be null and nothing is held, so nothing is touched.
    // Otherwise sound stops first, then music and chunks are freed while the mixer is still open,
    // and the device and SDL's audio subsystem go last.
    ~MixerAudio() override {
        if (!mOpen) return;
        m.HaltChannel(-1);
        m.HaltMusic();
        // Silent now; the chunks and the device go with the process.
        if (gLeaveDeviceToExit) return;
        if (mMusic) m.FreeMusic(mMusic);
        // A file that failed to load is cached as null.
        for (auto& c : mChunks)
            if (c.second) m.FreeChunk(c.second);
        m.CloseAudio();
        m.Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    // Each failure undoes the steps already taken, and mOpen is set last, so the destructor never
    // releases anything a second time.
    bool open() {
        if (!m.error.empty()) {
            ENG_LOGE("MixerAudio: no audio: %s", m.error.c_str());
            return false;
        }
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            ENG_LOGE("MixerAudio: no audio: %s", SDL_GetError());
            return false;
        }
        m.Init(MIX_INIT_MP3 | MIX_INIT_OGG);
        // 1024 sample frames at 44100 Hz are about 23 ms, the buffer length behind the 46 ms wait
        // named in the header.
        if (m.OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            ENG_LOGE("MixerAudio: cannot open the audio device: %s", SDL_GetError());
            m.Quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        m.AllocateChannels(kChannels);
        mOwner.assign(kChannels, 0);
        mOpen = true;
        return true;
    }

    // The old track is halted and freed before the new one loads, so one track at most is held. An
    // empty path therefore just stops the music.
    void playMusic(const std::string& name, const std::string& path, bool loop) override {
        m.HaltMusic();
        if (mMusic) {
            m.FreeMusic(mMusic);
            mMusic = nullptr;
        }
        if (path.empty()) return;
        mMusic = m.LoadMUS(path.c_str());
        if (!mMusic) {
            ENG_LOGE("MixerAudio: cannot load music %s: %s", name.c_str(), SDL_GetError());
            return;
        }
        // Here the count is of plays, so 1 means once; in PlayChannelTimed it is of repeats, where
        // 0 means once. In both, -1 loops until stopped.
        if (m.PlayMusic(mMusic, loop ? -1 : 1) != 0)
            ENG_LOGE("MixerAudio: cannot play %s: %s", name.c_str(), SDL_GetError());
    }
    void stopMusic() override { m.HaltMusic(); }
    void pauseMusic() override { m.PauseMusic(); }
    void resumeMusic() override { m.ResumeMusic(); }
    // SDL2_mixer still reports paused music as playing, hence the second test.
    bool isMusicPlaying() const override { return m.PlayingMusic() && !m.PausedMusic(); }
    void setMusicVolume(float v) override { m.VolumeMusic(int(std::lround(v * MIX_MAX_VOLUME))); }

    // Returns 0 when the file cannot be loaded or the channels are all busy. Channel -1 asks the
    // mixer for a free one, so a running effect is not cut off for a new one.
    unsigned playEffect(const std::string& name, const std::string& path, bool loop, float pitch, float pan,
                        float gain) override {
        Mix_Chunk* chunk = chunkFor(name, path);
        if (!chunk) return 0;
        int ch = m.PlayChannelTimed(-1, chunk, loop ? -1 : 0, -1);
        if (ch < 0 || ch >= kChannels) {
            ENG_LOGW("MixerAudio: no free channel for %s", name.c_str());
            return 0;
        }
        // SDL2_mixer cannot shift pitch; the effect plays at its recorded pitch.
        (void)pitch;
        // A channel keeps its volume and panning from the effect before, so both are set at each
        // start.
        m.Volume(ch, int(std::lround(gain * mEffectsVolume * MIX_MAX_VOLUME)));
        // pan runs from -1 (left) to 1 (right) and only the far side is turned down: 0 gives 255
        // and 255, 0.5 gives 128 left and 255 right.
        Uint8 left = Uint8(std::lround(255.f * std::min(1.f, 1.f - pan)));
        Uint8 right = Uint8(std::lround(255.f * std::min(1.f, 1.f + pan)));
        m.SetPanning(ch, left, right);
        unsigned id = mNextId++;
        mOwner[size_t(ch)] = id;
        return id;
    }
    // An id whose channel has since been reused matches nothing, so a late stop cannot silence a
    // newer effect. If the effect has already ended, only its slot is cleared.
    void stopEffect(unsigned id) override {
        for (int ch = 0; ch < kChannels; ++ch) {
            if (mOwner[size_t(ch)] == id) {
                if (m.Playing(ch)) m.HaltChannel(ch);
                mOwner[size_t(ch)] = 0;
            }
        }
    }
    void pauseAllEffects() override { m.Pause(-1); }
    void resumeAllEffects() override { m.Resume(-1); }
    void stopAllEffects() override {
        m.HaltChannel(-1);
        mOwner.assign(kChannels, 0);
    }
    // Taken up by effects started from now on; those already playing keep the volume they started
    // with.
    void setEffectsVolume(float v) override { mEffectsVolume = v; }
    void preloadEffect(const std::string& name, const std::string& path) override { chunkFor(name, path); }

private:
    // The cache goes by path; the name is only for the log. Chunks stay until the destructor, so a
    // channel never plays one that was freed. The final 1 makes the mixer close the file handle
    // itself.
    Mix_Chunk* chunkFor(const std::string& name, const std::string& path) {
        if (path.empty()) return nullptr;
        auto it = mChunks.find(path);
        if (it != mChunks.end()) return it->second;
        Mix_Chunk* c = m.LoadWAV_RW(SDL_RWFromFile(path.c_str(), "rb"), 1);
        if (!c) ENG_LOGE("MixerAudio: cannot load %s: %s", name.c_str(), SDL_GetError());
        mChunks[path] = c;  // failures are remembered, so a broken file is not decoded again
        return c;
    }

    const MixerApi& m = mixer();
    bool mOpen = false;
    Mix_Music* mMusic = nullptr;
    std::unordered_map<std::string, Mix_Chunk*> mChunks;
    // 0 marks a channel never used or stopped by id; an effect that ends by itself leaves its id
    // here until the channel is reused.
    std::vector<unsigned> mOwner;  // effect id per channel
    // Starts at 1 because playEffect() returns 0 for failure.
    unsigned mNextId = 1;
    float mEffectsVolume = 1.f;
};

}  // namespace

void leaveAudioDeviceToProcessExit() {
    gLeaveDeviceToExit = true;
}

std::unique_ptr<AudioBackend> createMixerAudio() {
    gLeaveDeviceToExit = false;  // a new device (in a process that goes on) is closed as usual
    auto a = std::make_unique<MixerAudio>();
    if (!a->open()) return nullptr;
    return a;
}

}  // namespace eng
