// SDL2_mixer playback for AudioEngine: MP3, OGG and WAV music and effects (effects are decoded
// once and cached). SDL_AUDIODRIVER=dummy gives a silent device for tests.
#pragma once

#include <memory>

#include "engine/audio/AudioEngine.h"

namespace eng {

// Opens the audio device; nullptr (with a log line) when there is none.
std::unique_ptr<AudioBackend> createMixerAudio();

}  // namespace eng
