// Text through SDL2_ttf, with a cache of open fonts (by path and size). Works without a display,
// so the desktop and the headless builds measure text alike.
#pragma once

#include <memory>

namespace eng {

class TextRasterizer;

// Initialises SDL2_ttf (once) and installs the rasteriser in TextRasterizer; false when SDL2_ttf
// cannot start.
bool installTtfTextRasterizer();
// A rasteriser of its own (SDL2_ttf started once), for a caller that wraps it; nullptr when
// SDL2_ttf cannot start.
std::unique_ptr<TextRasterizer> makeTtfTextRasterizer();
// Closes the fonts and SDL2_ttf.
void uninstallTtfTextRasterizer();

}  // namespace eng
