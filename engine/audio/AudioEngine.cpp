/*
 * Passes the game's sound requests to an exchangeable backend and implements the default one,
 * which only records them. AudioEngine ignores empty names on play, clamps volumes, pan and gain,
 * and turns asset names into full paths through a cache before calling the backend. It keeps both
 * volumes itself so that they survive a change of backend. RecordingAudio appends an event per
 * request and tracks the current music and active effects beside it, reusing old entries and name
 * buffers to keep long runs from allocating.
 */
#include "engine/audio/AudioEngine.h"

#include <algorithm>

#include "engine/audio/RecordingAudio.h"
#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"

namespace eng {

AudioEngine& AudioEngine::instance() {
    static AudioEngine engine;
    return engine;
}

AudioEngine::AudioEngine() : mBackend(std::make_unique<RecordingAudio>()) {}

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    // The old backend is silenced while it still exists; in the constructor the first backend is
    // set directly, without this step.
    if (mBackend) {
        mBackend->stopAllEffects();
        mBackend->stopMusic();
    }
    mBackend = backend ? std::move(backend) : std::make_unique<RecordingAudio>();
    // A new backend knows nothing of earlier volume calls, so the stored values are handed over at
    // once.
    mBackend->setMusicVolume(mMusicVolume);
    mBackend->setEffectsVolume(mEffectsVolume);
}

// Returns a reference to a cached path or to the static empty string. A cached one stays valid
// when further names are added, but not once a changed generation clears the map, so use it before
// resolving again.
const std::string& AudioEngine::resolve(const std::string& file) {
    static const std::string kNone;
    if (file.empty()) return kNone;
    const unsigned generation = FileUtils::instance().getResolutionGeneration();
    if (generation != mResolvedGeneration) {
        mResolved.clear();
        mResolvedGeneration = generation;
    }
    auto found = mResolved.find(file);
    if (found != mResolved.end()) return found->second;
    std::string full = FileUtils::instance().fullPathForFilename(file);
    if (full.empty()) {
        ENG_LOGE("AudioEngine: sound not found: %s", file.c_str());
        return kNone;  // not kept: a sound added later is found then
    }
    return mResolved.emplace(file, std::move(full)).first->second;
}

void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    if (file.empty()) return;
    // A name that cannot be resolved still goes to the backend, with an empty path; the recording
    // backend logs it as played all the same.
    mBackend->playMusic(file, resolve(file), loop);
}
void AudioEngine::stopBackgroundMusic() {
    mBackend->stopMusic();
}
void AudioEngine::pauseBackgroundMusic() {
    mBackend->pauseMusic();
}
void AudioEngine::resumeBackgroundMusic() {
    mBackend->resumeMusic();
}
bool AudioEngine::isBackgroundMusicPlaying() const {
    return mBackend->isMusicPlaying();
}
void AudioEngine::setBackgroundMusicVolume(float v) {
    // The clamped value is stored, so 1.5 is kept and reported as 1.
    mMusicVolume = std::clamp(v, 0.f, 1.f);
    mBackend->setMusicVolume(mMusicVolume);
}
void AudioEngine::preloadBackgroundMusic(const std::string& file) {
    mBackend->preloadMusic(file, resolve(file));
}

unsigned AudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    if (file.empty()) return 0;
    // Pan and gain are clamped here, but pitch is passed on as given.
    return mBackend->playEffect(file, resolve(file), loop, pitch, std::clamp(pan, -1.f, 1.f),
                                std::clamp(gain, 0.f, 1.f));
}
void AudioEngine::stopEffect(unsigned id) {
    // Id 0 means nothing was started, so callers can pass on a failed play's result without
    // checking it.
    if (id) mBackend->stopEffect(id);
}
void AudioEngine::pauseAllEffects() {
    mBackend->pauseAllEffects();
}
void AudioEngine::resumeAllEffects() {
    mBackend->resumeAllEffects();
}
void AudioEngine::stopAllEffects() {
    mBackend->stopAllEffects();
}
void AudioEngine::setEffectsVolume(float v) {
    mEffectsVolume = std::clamp(v, 0.f, 1.f);
    mBackend->setEffectsVolume(mEffectsVolume);
}
void AudioEngine::preloadEffect(const std::string& file) {
    mBackend->preloadEffect(file, resolve(file));
}

// --- recording backend

RecordingAudio* RecordingAudio::current() {
    // The cast yields nullptr when another kind of backend is installed.
    return dynamic_cast<RecordingAudio*>(&AudioEngine::instance().getBackend());
}

std::vector<std::string> RecordingAudio::playedEffects() const {
    std::vector<std::string> out;
    for (const auto& e : mEvents)
        if (e.kind == Kind::PlayEffect) out.push_back(e.file);
    return out;
}

void RecordingAudio::playMusic(const std::string& name, const std::string&, bool loop) {
    // A non-empty mMusic is what marks a track as present; a new track also drops any earlier
    // pause.
    mMusic = name;
    mMusicLoop = loop;
    mMusicPaused = false;
    mEvents.push_back({Kind::PlayMusic, name, loop, 0.f, 0});
}
void RecordingAudio::stopMusic() {
    mMusic.clear();
    mMusicPaused = false;
    mEvents.push_back({Kind::StopMusic, "", false, 0.f, 0});
}
void RecordingAudio::pauseMusic() {
    // Without a track there is nothing to pause, so the flag stays as it was, but the request is
    // recorded anyway.
    if (!mMusic.empty()) mMusicPaused = true;
    mEvents.push_back({Kind::PauseMusic, mMusic, false, 0.f, 0});
}
void RecordingAudio::resumeMusic() {
    mMusicPaused = false;
    mEvents.push_back({Kind::ResumeMusic, mMusic, false, 0.f, 0});
}
void RecordingAudio::setMusicVolume(float v) {
    mEvents.push_back({Kind::MusicVolume, "", false, v, 0});
}
unsigned RecordingAudio::playEffect(const std::string& name, const std::string&, bool loop, float pitch,
                                    float, float) {
    unsigned id = mNextId++;
    // A long run plays effects for ever: the entry and the name of an effect taken as done are
    // reused for the next one, so that a steady run does not allocate per effect.
    if (mSpareActive.empty()) {
        mActive[id] = name;
    } else {
        // A map key can be changed only while its node is detached from the map, which is why the
        // spare is kept as a node handle.
        mSpareActive.key() = id;
        mSpareActive.mapped().assign(name);
        mActive.insert(std::move(mSpareActive));
        mSpareActive = {};
    }
    // Looping effects stay out of the queue, so trimming never takes them as done.
    if (!loop) mOneShots.push_back(id);
    std::string file;
    if (!mSpareNames.empty()) {
        file = std::move(mSpareNames.back());
        mSpareNames.pop_back();
    }
    // Copies the name into the recycled buffer, which allocates only if the name does not fit.
    file.assign(name);
    mEvents.push_back({Kind::PlayEffect, std::move(file), loop, pitch, id});
    trimRecording();
    return id;
}
void RecordingAudio::trimRecording() {
    // A long headless run (autoplay, soak) plays effects for ever: keep the recent history only.
    if (mEvents.size() >= kMaxEvents) {
        const auto dropped = mEvents.begin() + kMaxEvents / 2;
        // Names are moved out before the erase destroys their events. At 2048 events the oldest
        // 1024 go, and their buffers serve later plays.
        for (auto it = mEvents.begin(); it != dropped; ++it) mSpareNames.push_back(std::move(it->file));
        mEvents.erase(mEvents.begin(), dropped);
    }
    // Nothing finishes a one-shot here; the oldest are taken as done.
    while (mOneShots.size() > kMaxOneShots) {
        auto node = mActive.extract(mOneShots.front());
        // The handle is empty if the effect was stopped earlier, because stopEffect() leaves its
        // id in the queue. One spare is enough, as a play needs at most one.
        if (node && mSpareActive.empty()) mSpareActive = std::move(node);
        mOneShots.pop_front();
    }
}
void RecordingAudio::stopEffect(unsigned id) {
    auto it = mActive.find(id);
    // Recorded before the erase, since the name is read from the entry. An unknown id is recorded
    // with an empty name.
    mEvents.push_back({Kind::StopEffect, it == mActive.end() ? "" : it->second, false, 0.f, id});
    if (it != mActive.end()) mActive.erase(it);
}
void RecordingAudio::pauseAllEffects() {
    mEvents.push_back({Kind::PauseAllEffects, "", false, 0.f, 0});
}
void RecordingAudio::resumeAllEffects() {
    mEvents.push_back({Kind::ResumeAllEffects, "", false, 0.f, 0});
}
void RecordingAudio::stopAllEffects() {
    mActive.clear();
    // Cleared along with the map, whose entries these ids refer to; mNextId runs on, so new
    // effects do not take over the ids just dropped.
    mOneShots.clear();
    mEvents.push_back({Kind::StopAllEffects, "", false, 0.f, 0});
}
void RecordingAudio::setEffectsVolume(float v) {
    mEvents.push_back({Kind::EffectsVolume, "", false, v, 0});
}
void RecordingAudio::preloadEffect(const std::string& name, const std::string&) {
    mEvents.push_back({Kind::PreloadEffect, name, false, 0.f, 0});
}
void RecordingAudio::preloadMusic(const std::string& name, const std::string&) {
    mEvents.push_back({Kind::PreloadMusic, name, false, 0.f, 0});
}

}  // namespace eng
