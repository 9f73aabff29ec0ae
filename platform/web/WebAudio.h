// Sound in the browser: the engine's audio backend over Web Audio (zigwalk_web.js). Effects are
// decoded once and played from memory; the music streams from an <audio> element. Nothing sounds
// before the player's first touch (the browser's rule); music asked for earlier starts then.
#pragma once

#include <memory>

#include "engine/audio/AudioEngine.h"

namespace eng {

// nullptr when the browser has no Web Audio (the recording backend then stays).
std::unique_ptr<AudioBackend> createWebAudio();

}  // namespace eng
