// The hash of the content a run depends on: every file of the assets tree except the sounds, the
// fonts and the menu backgrounds (maps, catalogues, scene files, sprite sheets and pictures, whose
// sizes are the models' collision boxes). A replay made with other content would play another
// course, so a replay carries the hash of its content and a game with other content refuses it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace replay {

// 64-bit FNV-1a over each file's path (relative to the root, '/'-separated, in byte order of the
// paths) and its bytes. Computed once per root and process; 0 when the root cannot be read.
uint64_t contentHash(const std::string& assetsRoot);
// The same for the assets root the game runs with (eng::FileUtils).
uint64_t currentContentHash();
std::string contentHashText(uint64_t hash);
// 64-bit FNV-1a of some bytes (the hash above is made of it).
uint64_t hashOfBytes(const uint8_t* bytes, size_t size);

}  // namespace replay
