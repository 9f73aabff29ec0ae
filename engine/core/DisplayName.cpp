/*
 * Turns a typed name into an accepted one, or into a reason to show the player. The UTF-8 bytes
 * become code points, so that trimming, counting and the character tests work on whole characters
 * rather than bytes. Whitespace is cut from both ends before the length and the characters are
 * judged, and what remains is encoded again. The first test that fails decides the reason.
 */
#include "engine/core/DisplayName.h"

#include <vector>

namespace DisplayName {

namespace {

// Decodes UTF-8 strictly (no overlong forms, no surrogates, nothing above U+10FFFF).
bool decode(const std::string& text, std::vector<char32_t>& out) {
    // On failure, out keeps the code points read so far, so a caller must not use it after false.
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t cp = 0, minimum = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            // minimum is the smallest value that needs this length. The bytes C0 80 give cp 0,
            // below 0x80, and are refused after the loop.
            extra = 1, cp = c & 0x1F, minimum = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, cp = c & 0x0F, minimum = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, cp = c & 0x07, minimum = 0x10000;
        } else {
            return false;
        }
        // Keeps text[i + k] in range: a lead byte C3 at the very end has i + 1 == size and fails
        // here.
        if (i + size_t(extra) >= text.size()) return false;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + size_t(k)]);
            if ((next & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (next & 0x3F);
        }
        if (extra && cp < minimum) return false;
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
    return true;
}

bool isSpace(char32_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0x00A0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Characters that draw nothing or change how the text around them is drawn.
bool isPrintable(char32_t c) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;  // controls
    if (c == 0x00AD || c == 0x034F || c == 0x061C || c == 0x180E)
        return false;  // soft hyphen, invisible marks
    if ((c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F))
        return false;  // zero-width, line separators, direction controls
    if (c == 0xFEFF || (c >= 0xFFF0 && c <= 0xFFFB)) return false;             // byte-order mark, specials
    if (c >= 0xE000 && c <= 0xF8FF) return false;                              // private use
    if (c >= 0xF0000) return false;                                            // private use planes
    // The mask ignores the plane and the lowest bit, so it catches the last two code points of
    // every plane: 0x1FFFF & 0xFFFE is 0xFFFE.
    if ((c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE) return false;  // noncharacters
    if (c >= 0xE0000 && c <= 0xE0FFF) return false;  // tags and variation selectors supplement
    if (c >= 0xFE00 && c <= 0xFE0F) return false;    // variation selectors
    return true;
}

// Encodes the half-open range [from, to). It checks nothing, relying on decode having let only
// valid code points in. For example, 0xE9 becomes C3 A9.
std::string encode(const std::vector<char32_t>& cps, size_t from, size_t to) {
    std::string out;
    for (size_t i = from; i < to; ++i) {
        const char32_t c = cps[i];
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace

Result check(const std::string& text) {
    Result r;
    std::vector<char32_t> cps;
    // A cap before decoding, so a huge text costs nothing (4 bytes a character at most).
    if (text.size() > kMaxCodePoints * 4 + 64) {
        // The cap is 20 * 4 + 64 = 144 bytes, counted before trimming, so a short name inside very
        // long padding is refused too.
        r.reason = "The name is too long";
        return r;
    }
    if (!decode(text, cps)) {
        r.reason = "The name is not valid text";
        return r;
    }
    size_t from = 0, to = cps.size();
    while (from < to && isSpace(cps[from])) ++from;
    while (to > from && isSpace(cps[to - 1])) --to;
    // Holds for empty text and for text of whitespace alone, where the first loop runs to the end.
    if (from == to) {
        r.reason = "The name is empty";
        return r;
    }
    // Counts code points, not bytes: twenty 3-byte characters pass with 60 bytes, while a letter
    // with a separate combining mark counts as two.
    if (to - from > kMaxCodePoints) {
        r.reason = "The name is too long";
        return r;
    }
    for (size_t i = from; i < to; ++i)
        if (!isPrintable(cps[i])) {
            r.reason = "The name has a character that cannot be shown";
            return r;
        }
    r.ok = true;
    r.name = encode(cps, from, to);
    return r;
}

}  // namespace DisplayName
