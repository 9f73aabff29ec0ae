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

// Straight-alpha RGBA (top row first) written as a PNG file; false with a log line on failure.
bool encodePng(const std::string& path, const uint8_t* rgba, int width, int height);

}  // namespace eng
