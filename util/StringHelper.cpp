/*
 * Text helpers without shared state: in-place trimming, splitting, number parsing that always
 * yields a value, and number formatting. The fixed-format dumps and the two pattern-driven
 * formatters all produce their digits through the local format function, which sizes its result by
 * measuring first. Parsing relies on strtol and strtof, then settles the cases where no number is
 * found or the value does not fit.
 */
#include "util/StringHelper.h"

#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace kelvane {
namespace {

// The "C" locale's isspace set, independent of the process locale.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Formats in two passes: the first only measures, the second writes. An empty result or a
// formatting error gives an empty string.
std::string format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    va_list copy;
    // A va_list cannot be read again once vsnprintf has used it, so the measuring pass works on a
    // copy.
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string text;
    if (n > 0) {
        // One extra byte leaves room for the terminator that vsnprintf writes; the last resize
        // drops it again.
        text.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(&text[0], text.size(), fmt, args);
        text.resize(static_cast<size_t>(n));
    }
    va_end(args);
    return text;
}

}  // namespace

std::string& StringHelper::ltrim(std::string& text) {
    size_t start = 0;
    while (start < text.size() && isSpace(text[start])) ++start;
    text.erase(0, start);
    return text;
}

std::string& StringHelper::rtrim(std::string& text) {
    size_t end = text.size();
    while (end > 0 && isSpace(text[end - 1])) --end;
    text.erase(end);
    return text;
}

std::string& StringHelper::trim(std::string& text) {
    // Trimming the right end first leaves fewer characters to move when the left end is erased.
    return ltrim(rtrim(text));
}

void StringHelper::split(const std::string& text, char separator, std::vector<std::string>& out) {
    size_t start = 0;
    // The loop ends once start reaches the end of the text, so a final separator adds no empty
    // piece: "a," gives just "a", while ",a" gives "" and "a".
    while (start < text.size()) {
        const size_t pos = text.find(separator, start);
        if (pos == std::string::npos) {
            out.push_back(text.substr(start));
            return;
        }
        out.push_back(text.substr(start, pos - start));
        start = pos + 1;
    }
}

std::vector<std::string> StringHelper::split(const std::string& text, char separator) {
    std::vector<std::string> out;
    split(text, separator, out);
    return out;
}

int StringHelper::parseInt(const std::string& text) {
    // strtol reads what "%d" reads (base 10, optional sign, leading white space) but has a defined
    // result out of range, which matters for outside input.
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // An end pointer that has not moved means no digits were found.
    if (end == text.c_str()) return 0;
    // These limits matter where long is wider than int; strtol itself already saturates at the
    // range of long.
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

float StringHelper::parseFloat(const std::string& text) {
    char* end = nullptr;
    // strtof also accepts exponents and the words "inf" and "nan", so the result need not be
    // finite; "1e99" gives infinity.
    const float value = std::strtof(text.c_str(), &end);
    if (end == text.c_str()) return 0.f;
    return value;
}

std::string StringHelper::floatToStr(float value) {
    return format("%.2f", static_cast<double>(value));
}

std::string StringHelper::pointToStr(const eng::Vec2& point) {
    return format("(%.2f,%.2f)", static_cast<double>(point.x), static_cast<double>(point.y));
}

std::string StringHelper::sizeToStr(const eng::Size& size) {
    return format("(%.2f,%.2f)", static_cast<double>(size.width), static_cast<double>(size.height));
}

std::string StringHelper::rectToStr(const eng::Rect& rect) {
    return format("(%.2f,%.2f)(%.2f,%.2f)", static_cast<double>(rect.origin.x),
                  static_cast<double>(rect.origin.y), static_cast<double>(rect.size.width),
                  static_cast<double>(rect.size.height));
}

std::string StringHelper::formatDecimal(float value) {
    const double v = value;
    // Infinity equals its own truncation and is printed here; NaN equals nothing and goes on to
    // the search for a point.
    if (v == std::trunc(v)) return format("%.0f", v);
    std::string text = format("%.2f", v);
    const size_t point = text.find('.');
    if (point == std::string::npos) return text;  // nan
    size_t end = text.size();
    while (end > point + 1 && text[end - 1] == '0') --end;
    // With no decimals left the point goes too: 2.001 is printed as "2.00" and ends as "2".
    if (end == point + 1) end = point;
    text.erase(end);
    return text;
}

std::string StringHelper::getFormattedString(float value, const std::string& pattern) {
    const size_t first = pattern.find('#');
    if (first == std::string::npos) return pattern;
    const size_t last = pattern.rfind('#');
    // This is the distance between the outer '#' signs. For 2.5, "#s" has distance 0 and gives
    // "2s", while "###s" has distance 2 and gives "2.50s".
    const size_t decimals = last - first;
    std::string number;
    if (decimals == 0) {
        // Truncation toward zero, saturated so that a huge or invalid value stays defined.
        const double v = value;
        int whole = 0;
        if (std::isnan(v)) {
            whole = 0;
        } else if (v >= 2147483647.0) {
            whole = INT_MAX;
        } else if (v <= -2147483648.0) {
            whole = INT_MIN;
        } else {
            whole = static_cast<int>(v);
        }
        number = format("%d", whole);
    } else {
        number = format("%.*f", static_cast<int>(decimals), static_cast<double>(value));
    }
    // When the pattern ends in '#', last + 1 equals its length, which substr accepts and answers
    // with an empty string.
    return pattern.substr(0, first) + number + pattern.substr(last + 1);
}

bool StringHelper::replaceString(std::string& text, const std::string& from, const std::string& to) {
    if (from.empty()) return false;
    const size_t pos = text.find(from);
    if (pos == std::string::npos) return false;
    // The text is searched once, so a replacement that itself contains `from` is not expanded
    // again.
    text.replace(pos, from.size(), to);
    return true;
}

std::string StringHelper::mapToString(const std::map<std::string, std::string>& map,
                                      const std::string& separator) {
    std::string out;
    bool firstEntry = true;
    for (const auto& entry : map) {
        // The separator goes before every entry but the first, so none trails at the end.
        if (!firstEntry) out += separator;
        firstEntry = false;
        out += entry.first;
        out += '=';
        out += entry.second;
    }
    return out;
}

// The range is copied by length, so zero bytes in the list are kept.
std::string StringHelper::charVectorToString(const std::vector<char>& list) {
    return std::string(list.begin(), list.end());
}

}  // namespace kelvane
