// Decoding and writing pictures for the GL renderer's textures and screenshots. Each build links
// one implementation: SDL2_image on the desktop (SdlPictureCodec.cpp), stb's decoders in the
// WebAssembly build (platform/web/StbPictureCodec.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

// An encoded picture (PNG, JPEG ...) to straight-alpha RGBA, top row first, rows tight. False
// (after a log line naming nameForLog) when it cannot be decoded.
bool decodePicture(const std::vector<uint8_t>& bytes, const std::string& nameForLog, int& width, int& height,
                   std::vector<uint8_t>& rgba);

#ifndef __EMSCRIPTEN__
// The same without the log line, for helper threads (the log is the main thread's): false with
// the reason in `error`. SDL2_image decodes on any thread (SDL keeps its error per thread).
bool decodePictureQuietly(const std::vector<uint8_t>& bytes, int& width, int& height,
                          std::vector<uint8_t>& rgba, std::string& error);
#endif

// Straight-alpha RGBA (top row first) written as a PNG file; false with a log line on failure.
bool encodePng(const std::string& path, const uint8_t* rgba, int width, int height);

}  // namespace eng
