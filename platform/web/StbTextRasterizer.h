// Text pictures in the web build: stb_truetype (Debian's libstb-dev) in place of SDL2_ttf, with the
// same measures: the font size is the em size in pixels, a line is the font's line spacing high,
// long lines wrap at spaces, white glyphs on transparent pixels.
#pragma once

namespace eng {

void installStbTextRasterizer();
// Milliseconds spent rasterising texts since the page loaded (the frame benchmark's trace).
double stbTextRasterMs();

}  // namespace eng
