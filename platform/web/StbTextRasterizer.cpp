/*
 * Turns UTF-8 text into an RGBA bitmap whose alpha holds the glyph coverage, using stb_truetype.
 * Each render call is timed around rasterise, which finds or loads the font, decodes the text to
 * code points, splits them into measured lines, sizes the bitmap from those lines and then draws
 * glyph by glyph. The steps hand their results on through member buffers, so their order matters
 * and one instance can work on only one text at a time.
 */
#include "platform/web/StbTextRasterizer.h"

#include <emscripten.h>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/render/TextRasterizer.h"

namespace eng {

namespace {

// Summed over render calls, including failed ones and the time spent loading a font.
double gRasterMs = 0;

// Code points of a UTF-8 text; a malformed byte becomes U+FFFD.
void decodeUtf8(const std::string& s, std::vector<uint32_t>& out) {
    out.clear();
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The high bits of the lead byte give the sequence length; 0 marks a stray continuation
        // byte or an impossible lead. A sequence cut off by the end of the text is treated the
        // same way.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + size_t(len) > s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The mask keeps the payload bits of the lead byte. For C3 A9, len is 2, C3 & 1F gives 3,
        // and (3 << 6) | 29 gives U+00E9.
        uint32_t cp = len == 1 ? c : c & (0x7F >> len);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + size_t(k)]);
            if ((cc & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        out.push_back(ok ? cp : 0xFFFD);
        // After a bad continuation byte only the lead is skipped, so the bytes behind it get their
        // own chance: C3 41 yields U+FFFD and then 'A'.
        i += ok ? size_t(len) : 1;
    }
}

class StbTextRasterizer : public TextRasterizer {
public:
    bool render(const std::string& utf8, const TextStyle& style, TextBitmap& out) override {
        const double start = emscripten_get_now();
        const bool ok = rasterise(utf8, style, out);
        gRasterMs += emscripten_get_now() - start;
        return ok;
    }

private:
    bool rasterise(const std::string& utf8, const TextStyle& style, TextBitmap& out) {
        Font* font = fontFor(style.fontPath);
        if (!font) return false;
        // Quarter pixels: a text rasterised at a screen's scale (2.25 pixels a point) asks for fractions.
        const float size = std::max(1.f, std::min(1000.f, std::round(style.fontSize * 4.f) / 4.f));
        const float scale = stbtt_ScaleForMappingEmToPixels(&font->info, size);
        const int ascent = int(std::ceil(float(font->ascent) * scale));
        // The descent is normally negative in stb, so subtracting it adds to the height. With 800,
        // -200 and a gap of 90 at scale 0.02 the step is 21.8, rounded to 22.
        const int lineSkip =
            std::max(1, int(std::lround(float(font->ascent - font->descent + font->lineGap) * scale)));

        // The caller's pixel storage is kept: a changing number refills it without allocating.
        out.width = out.height = 0;
        out.rgba.clear();
        decodeUtf8(utf8, mCodes);
        layoutLines(*font, scale, style.maxLineWidth > 0.f ? std::floor(style.maxLineWidth) : 0.f);
        out.height = int(mLines.size()) * lineSkip;
        float widest = 0.f;
        for (const Line& l : mLines) widest = std::max(widest, l.width);
        out.width = int(std::ceil(widest));
        // Empty text succeeds with no pixels: it still forms one line, so the height is one line
        // step while the width is 0.
        if (out.width == 0) return true;
        out.rgba.assign(size_t(out.width) * size_t(out.height) * 4, 0);
        for (size_t i = 0; i < out.rgba.size(); i += 4) out.rgba[i] = out.rgba[i + 1] = out.rgba[i + 2] = 255;

        for (size_t li = 0; li < mLines.size(); ++li) {
            const Line& line = mLines[li];
            // Centred lines start on a whole pixel, while right-aligned ones may start at a
            // fraction, which drawGlyph passes on as a subpixel shift.
            float x = style.alignment == TextHAlignment::Center
                          ? std::floor((float(out.width) - line.width) / 2.f)
                      : style.alignment == TextHAlignment::Right ? float(out.width) - line.width
                                                                 : 0.f;
            const int baseline = int(li) * lineSkip + ascent;
            int previous = 0;
            for (size_t i = line.begin; i < line.end; ++i) {
                const int glyph = stbtt_FindGlyphIndex(&font->info, int(mCodes[i]));
                // Kerning and advances must add up exactly as in advanceOf, or the drawn line
                // would no longer match the width used for the bitmap and the alignment. Glyph 0,
                // the missing glyph, also counts as no predecessor.
                if (previous) x += float(stbtt_GetGlyphKernAdvance(&font->info, previous, glyph)) * scale;
                drawGlyph(*font, glyph, scale, x, baseline, out);
                int advance = 0, lsb = 0;
                stbtt_GetGlyphHMetrics(&font->info, glyph, &advance, &lsb);
                x += float(advance) * scale;
                previous = glyph;
            }
        }
        return true;
    }

    // The info points into bytes, so bytes must stay unchanged once the font is initialised. The
    // vertical metrics are in unscaled font units.
    struct Font {
        std::vector<uint8_t> bytes;  // stb reads glyphs from here as it needs them
        stbtt_fontinfo info;
        int ascent = 0, descent = 0, lineGap = 0;
    };
    struct Line {
        size_t begin = 0, end = 0;  // code points, without the break
        float width = 0.f;
    };

    Font* fontFor(const std::string& path) {
        auto it = mFonts.find(path);
        // May be null, for a font that failed earlier.
        if (it != mFonts.end()) return it->second.get();
        auto font = std::make_unique<Font>();
        font->bytes = FileUtils::instance().getDataFromFile(path);
        const int offset = font->bytes.empty() ? -1 : stbtt_GetFontOffsetForIndex(font->bytes.data(), 0);
        if (font->bytes.empty()) {
            ENG_LOGE("TextRasterizer: cannot read font %s", path.c_str());
            font.reset();
        } else if (offset < 0 || !stbtt_InitFont(&font->info, font->bytes.data(), offset)) {
            ENG_LOGE("TextRasterizer: cannot open font %s", path.c_str());
            font.reset();
        } else {
            stbtt_GetFontVMetrics(&font->info, &font->ascent, &font->descent, &font->lineGap);
        }
        Font* f = font.get();
        mFonts[path] = std::move(font);  // a failure too: a bad font is not retried
        return f;
    }

    // Width in pixels of the code points in [begin, end), left unrounded so that fractions
    // accumulate as they do when drawing.
    float advanceOf(Font& font, size_t begin, size_t end, float scale) {
        float w = 0.f;
        int previous = 0;
        for (size_t i = begin; i < end; ++i) {
            const int glyph = stbtt_FindGlyphIndex(&font.info, int(mCodes[i]));
            if (previous) w += float(stbtt_GetGlyphKernAdvance(&font.info, previous, glyph)) * scale;
            int advance = 0, lsb = 0;
            stbtt_GetGlyphHMetrics(&font.info, glyph, &advance, &lsb);
            w += float(advance) * scale;
            previous = glyph;
        }
        return w;
    }

    // Lines at line breaks and, with a wrap width, at the last space that keeps a line within it
    // (a word longer than the width stands on a line of its own).
    void layoutLines(Font& font, float scale, float wrap) {
        mLines.clear();
        size_t start = 0;
        const size_t n = mCodes.size();
        while (true) {
            size_t end = start;
            while (end < n && mCodes[end] != '\n') ++end;
            if (wrap <= 0.f) {
                mLines.push_back({start, end, advanceOf(font, start, end, scale)});
            } else {
                size_t lineStart = start;
                while (true) {
                    // fit is the end of the last word accepted. With words 20 wide, spaces 5 and a
                    // wrap of 50, "aa bb cc" accepts "aa bb" at 45, refuses 70, and puts "cc" on
                    // the next line.
                    size_t fit = lineStart, scan = lineStart;
                    while (scan <= end) {
                        size_t wordEnd = scan;
                        while (wordEnd < end && mCodes[wordEnd] != ' ') ++wordEnd;
                        // While fit still equals lineStart nothing has been accepted, so the first
                        // word passes unmeasured. This also guarantees that each line moves
                        // forward and the loop ends.
                        if (fit != lineStart && advanceOf(font, lineStart, wordEnd, scale) > wrap) break;
                        fit = wordEnd;
                        scan = wordEnd + 1;
                    }
                    mLines.push_back({lineStart, fit, advanceOf(font, lineStart, fit, scale)});
                    if (fit >= end) break;
                    lineStart = fit;
                    while (lineStart < end && mCodes[lineStart] == ' ') ++lineStart;
                    // Only spaces were left, so they do not produce a blank line.
                    if (lineStart >= end) break;
                }
            }
            if (end >= n) break;
            // A text ending in a line break goes round once more with an empty range, which adds
            // an empty last line.
            start = end + 1;
        }
    }

    void drawGlyph(Font& font, int glyph, float scale, float x, int baseline, TextBitmap& out) {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        const float shift = x - std::floor(x);
        // The box is relative to the whole-pixel pen position and the baseline, with y growing
        // downwards, so y0 is negative for parts above the baseline.
        stbtt_GetGlyphBitmapBoxSubpixel(&font.info, glyph, scale, scale, shift, 0.f, &x0, &y0, &x1, &y1);
        const int w = x1 - x0, h = y1 - y0;
        // Glyphs without ink, such as the space, have an empty box and only advance the pen.
        if (w <= 0 || h <= 0) return;
        mGlyph.assign(size_t(w) * size_t(h), 0);
        stbtt_MakeGlyphBitmapSubpixel(&font.info, mGlyph.data(), w, h, w, scale, scale, shift, 0.f, glyph);
        const int ox = int(std::floor(x)) + x0, oy = baseline + y0;
        for (int gy = 0; gy < h; ++gy) {
            const int py = oy + gy;
            if (py < 0 || py >= out.height) continue;
            for (int gx = 0; gx < w; ++gx) {
                const int px = ox + gx;
                // Ink can reach beyond the advance widths that sized the bitmap; whatever falls
                // outside is clipped.
                if (px < 0 || px >= out.width) continue;
                uint8_t& a = out.rgba[(size_t(py) * size_t(out.width) + size_t(px)) * 4 + 3];
                // Taking the maximum keeps a neighbour's ink where two glyph boxes overlap; plain
                // assignment would erase it with zeros.
                a = std::max(a, mGlyph[size_t(gy) * size_t(w) + size_t(gx)]);
            }
        }
    }

    std::map<std::string, std::unique_ptr<Font>> mFonts;
    // Scratch buffers reused between calls; the lines hold indices into mCodes and are valid only
    // until the next text is decoded.
    std::vector<uint32_t> mCodes;
    std::vector<Line> mLines;
    std::vector<uint8_t> mGlyph;
};

}  // namespace

double stbTextRasterMs() {
    return gRasterMs;
}

void installStbTextRasterizer() {
    // A rasterizer that is already set stays in place, so repeated calls keep the loaded fonts.
    if (!TextRasterizer::instance()) TextRasterizer::setInstance(std::make_unique<StbTextRasterizer>());
}

}  // namespace eng
