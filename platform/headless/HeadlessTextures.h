// Textures without a GL context: pictures are measured (PNG header, or decoded by SDL2_image for
// other formats) so sprites get their real sizes, but nothing is uploaded or drawn. Headless runs
// and tests install it at start-up; it is also what the texture cache falls back to for PNGs.
#pragma once

namespace eng {

// Installs the headless texture backend in TextureCache.
void installHeadlessTextures();

}  // namespace eng
