// Text helpers used by every parser and text dump of the game: trimming, splitting, number parsing
// and formatting. Texts are byte strings; white space is the C isspace set of the "C" locale.
#pragma once

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace kelvane {

class StringHelper {
public:
    // Remove leading, trailing or both kinds of white space in place; return the same text.
    static std::string& ltrim(std::string& text);
    static std::string& rtrim(std::string& text);
    static std::string& trim(std::string& text);

    // Appends the pieces between separators, read like successive line reads with that separator:
    // "a,,b," gives "a", "", "b"; an empty text gives nothing.
    static void split(const std::string& text, char separator, std::vector<std::string>& out);
    static std::vector<std::string> split(const std::string& text, char separator);

    // A leading decimal number ("%d" / "%f" conventions: leading white space skipped, trailing
    // text ignored); 0 when there is none. Integers beyond the int range saturate.
    static int parseInt(const std::string& text);
    static float parseFloat(const std::string& text);

    static std::string floatToStr(float value);             // "%.2f"
    static std::string pointToStr(const eng::Vec2& point);  // "(%.2f,%.2f)"
    static std::string sizeToStr(const eng::Size& size);    // "(%.2f,%.2f)"
    static std::string rectToStr(const eng::Rect& rect);    // "(%.2f,%.2f)(%.2f,%.2f)"

    // Whole values as "%.0f"; others as "%.2f" without trailing zeros (1.5 -> "1.5", 3.0 -> "3").
    static std::string formatDecimal(float value);

    // The pattern's run of '#' (from the first '#' to the last) stands for the number: one '#'
    // gives the value truncated to an integer, k + 1 give k decimals. Text around the run is kept.
    // A pattern without '#' is returned as it is.
    static std::string getFormattedString(float value, const std::string& pattern);

    // Replaces the first occurrence of `from`; false (text unchanged) when there is none or `from`
    // is empty.
    static bool replaceString(std::string& text, const std::string& from, const std::string& to);

    // Numbers joined by the separator, each in the stream's default notation.
    template <class T>
    static std::string vectorToString(const std::vector<T>& list, const std::string& separator) {
        std::ostringstream out;
        for (size_t i = 0; i < list.size(); ++i) {
            if (i > 0) out << separator;
            out << list[i];
        }
        return out.str();
    }
    // "key=value" entries in key order, joined by the separator.
    static std::string mapToString(const std::map<std::string, std::string>& map,
                                   const std::string& separator);
    static std::string charVectorToString(const std::vector<char>& list);
};

}  // namespace kelvane
