#include "platform/headless/TtfTextRasterizer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/render/TextRasterizer.h"

namespace eng {

namespace {

class TtfTextRasterizer : public TextRasterizer {
public:
    ~TtfTextRasterizer() override {
        for (const OpenFont& open : mFonts)
            if (open.font) TTF_CloseFont(open.font);
    }

    bool render(const std::string& utf8, const TextStyle& style, TextBitmap& out) override {
        TTF_Font* font = fontFor(style);
        if (!font) return false;
        // The caller's pixel storage is kept: a changing number refills it without allocating.
        out.width = out.height = 0;
        out.rgba.clear();
        if (utf8.empty()) {
            out.height = TTF_FontLineSkip(font);
            return true;
        }
        int align = style.alignment == TextHAlignment::Center  ? TTF_WRAPPED_ALIGN_CENTER
                    : style.alignment == TextHAlignment::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                               : TTF_WRAPPED_ALIGN_LEFT;
        TTF_SetFontWrappedAlign(font, align);
        // Wrap length 0 breaks at line breaks only.
        Uint32 wrap = style.maxLineWidth > 0.f ? Uint32(std::max(1.f, std::floor(style.maxLineWidth))) : 0;
        SDL_Color white{255, 255, 255, 255};
        // One line needs no measuring pass to find where lines break.
        const bool oneLine = wrap == 0 && utf8.find('\n') == std::string::npos;
        SDL_Surface* s = oneLine ? TTF_RenderUTF8_Blended(font, utf8.c_str(), white)
                                 : TTF_RenderUTF8_Blended_Wrapped(font, utf8.c_str(), white, wrap);
        if (!s) {
            // A text of nothing but line breaks renders to nothing; it still has a height.
            int lines = 1;
            for (char c : utf8) lines += c == '\n';
            out.height = lines * TTF_FontLineSkip(font);
            return true;
        }
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(s);
        if (!rgba) {
            ENG_LOGE("TextRasterizer: %s", SDL_GetError());
            return false;
        }
        out.width = rgba->w;
        out.height = rgba->h;
        out.rgba.resize(size_t(out.width) * size_t(out.height) * 4);
        SDL_LockSurface(rgba);
        for (int y = 0; y < out.height; ++y)
            std::memcpy(out.rgba.data() + size_t(y) * size_t(out.width) * 4,
                        static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * size_t(rgba->pitch),
                        size_t(out.width) * 4);
        SDL_UnlockSurface(rgba);
        SDL_FreeSurface(rgba);
        return true;
    }

    // One line is rasterised on a picture of exactly the size SDL2_ttf measures for it (both go
    // through the same sizing of the text's glyphs); wrapped texts are sized by where their lines
    // break, which is only known by breaking them.
    bool measure(const std::string& utf8, const TextStyle& style, int& width, int& height) override {
        if (utf8.empty() || style.maxLineWidth > 0.f || utf8.find('\n') != std::string::npos) return false;
        TTF_Font* font = fontFor(style);
        if (!font) return false;
        int w = 0, h = 0;
        // A text of no width renders to nothing, which render() reports in its own way.
        if (TTF_SizeUTF8(font, utf8.c_str(), &w, &h) != 0 || w <= 0 || h <= 0) return false;
        width = w;
        height = h;
        return true;
    }

private:
    TTF_Font* fontFor(const TextStyle& style) {
        // Sizes in quarter pixels: a text rasterised at a screen's scale (2.25 pixels a point)
        // asks for fractions. FreeType sizes a font by points at a resolution (pixels = points *
        // dpi / 72): whole pixels as points at 72 dpi, quarters as four times the points at 18.
        const long quarters = std::clamp(std::lround(double(style.fontSize) * 4.0), 4L, 4000L);
        const int size = quarters % 4 == 0 ? int(quarters / 4) : int(quarters);
        const unsigned dpi = quarters % 4 == 0 ? 72u : 18u;
        // Looked up without building a key: a text is rasterised several times a second.
        for (const OpenFont& open : mFonts)
            if (open.size == size && open.dpi == dpi && open.path == style.fontPath) return open.font;
        // FreeType reads glyph data as it needs it: from memory that costs nothing, from a file it
        // costs a seek and a read per glyph, every time a text is shaped.
        std::vector<uint8_t>& bytes = mFontFiles[style.fontPath];
        if (bytes.empty()) bytes = FileUtils::instance().getDataFromFile(style.fontPath);
        TTF_Font* f = nullptr;
        if (bytes.empty()) {
            ENG_LOGE("TextRasterizer: cannot read font %s", style.fontPath.c_str());
        } else if (SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()))) {
            f = TTF_OpenFontDPIRW(rw, 1, size, dpi, dpi);
            if (!f)
                ENG_LOGE("TextRasterizer: cannot open font %s: %s", style.fontPath.c_str(), TTF_GetError());
        }
        // Light hinting: crisp enough at phone sizes, and shaping does not run each glyph's
        // hinting program for its advance.
        if (f) TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
        // A window resized through many sizes opens a font at each of them: the oldest go.
        if (mFonts.size() >= kMaxOpenFonts) {
            if (mFonts.front().font) TTF_CloseFont(mFonts.front().font);
            mFonts.erase(mFonts.begin());
        }
        mFonts.push_back({style.fontPath, size, dpi, f});  // a failure too: a bad font is not retried
        return f;
    }

    struct OpenFont {
        std::string path;
        int size;
        unsigned dpi;
        TTF_Font* font;
    };
    static constexpr size_t kMaxOpenFonts = 64;
    std::vector<OpenFont> mFonts;  // a handful: the game's fonts at the sizes it uses
    std::map<std::string, std::vector<uint8_t>> mFontFiles;  // outlive every font made from them
};

bool gTtfStarted = false;

bool startTtf() {
    if (!gTtfStarted) {
        if (TTF_Init() != 0) {
            ENG_LOGE("TextRasterizer: SDL2_ttf cannot start: %s", TTF_GetError());
            return false;
        }
        gTtfStarted = true;
    }
    return true;
}

}  // namespace

std::unique_ptr<TextRasterizer> makeTtfTextRasterizer() {
    if (!startTtf()) return nullptr;
    return std::make_unique<TtfTextRasterizer>();
}

bool installTtfTextRasterizer() {
    if (!startTtf()) return false;
    if (!TextRasterizer::instance()) TextRasterizer::setInstance(std::make_unique<TtfTextRasterizer>());
    return true;
}

void uninstallTtfTextRasterizer() {
    TextRasterizer::setInstance(nullptr);
    if (gTtfStarted) {
        TTF_Quit();
        gTtfStarted = false;
    }
}

}  // namespace eng
