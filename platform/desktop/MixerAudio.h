// SDL2_mixer playback for AudioEngine: MP3, OGG and WAV music and effects (effects are decoded
// once and cached). SDL_AUDIODRIVER=dummy gives a silent device for tests.
#pragma once

#include <memory>

#include "engine/audio/AudioEngine.h"

namespace eng {

// Opens the audio device; nullptr (with a log line) when there is none.
std::unique_ptr<AudioBackend> createMixerAudio();

// The process is ending: the mixer's backend, when destroyed, stops its sounds but leaves the audio
// device to the process's exit. Closing the device waits for SDL's audio thread, which sleeps
// twice its buffer's length (46 ms) to let the device drain before it ends; a player quitting
// would wait for that. SDL's audio subsystem must then be left running too (SDL_Quit closes it).
void leaveAudioDeviceToProcessExit();

}  // namespace eng
