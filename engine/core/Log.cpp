/*
 * Drops lines below a process-wide threshold and sends the rest to the installed sink, or to
 * stderr without one. The printf-style overload only builds the text, then hands it to the string
 * overload, which does all the output.
 */
#include "engine/core/Log.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace eng {
namespace {
LogLevel gThreshold = LogLevel::Debug;
// Built on first use, so logging from another file's static initialiser finds a constructed sink.
LogSink& sink() {
    static LogSink s;
    return s;
}
const char* levelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "D";
        case LogLevel::Info: return "I";
        case LogLevel::Warning: return "W";
        case LogLevel::Error: return "E";
    }
    return "?";
}
}  // namespace

void setLogThreshold(LogLevel level) { gThreshold = level; }
LogLevel logThreshold() { return gThreshold; }
void setLogSink(LogSink s) { sink() = std::move(s); }

void logLine(LogLevel level, const std::string& message) {
    if (level < gThreshold) return;
    if (sink()) {
        sink()(level, message);
        return;
    }
    std::fprintf(stderr, "[%s] %s\n", levelName(level), message.c_str());
}

void logLine(LogLevel level, const char* format, ...) {
    if (level < gThreshold) return;
    va_list args;
    va_start(args, format);
    // vsnprintf uses up its va_list, so the measuring pass gets a copy.
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (n > 0) {
        // One extra byte for the terminating null: "%d" with 42 gives n = 2 and a buffer of 3.
        std::vector<char> buf(static_cast<size_t>(n) + 1);
        std::vsnprintf(buf.data(), buf.size(), format, args);
        text.assign(buf.data(), static_cast<size_t>(n));
    }
    va_end(args);
    logLine(level, text);
}

}  // namespace eng
