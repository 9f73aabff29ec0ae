// printf-style log lines with a level, written to stderr. Tests install a capture to assert on
// the texts that matter ("MapLevelManager: cycle is nullptr. planetID=%d" and the like).
#pragma once

#include <functional>
#include <string>

namespace eng {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

// Formats and emits one line (no trailing newline needed).
void logLine(LogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void logLine(LogLevel level, const std::string& message);

// Lines below the threshold are dropped (default: Debug, everything passes).
void setLogThreshold(LogLevel level);
LogLevel logThreshold();

// A sink that receives every line that passes the threshold instead of stderr.
// Passing an empty function restores stderr.
using LogSink = std::function<void(LogLevel, const std::string&)>;
void setLogSink(LogSink sink);

}  // namespace eng

// The arguments are evaluated only when the line passes the threshold: debug lines in per-frame
// code may format whole objects (toString()) and must cost nothing when they are dropped.
#define ENG_LOG_AT(level, ...)                                                      \
    do {                                                                            \
        if ((level) >= ::eng::logThreshold()) ::eng::logLine((level), __VA_ARGS__); \
    } while (0)
#define ENG_LOGD(...) ENG_LOG_AT(::eng::LogLevel::Debug, __VA_ARGS__)
#define ENG_LOGI(...) ENG_LOG_AT(::eng::LogLevel::Info, __VA_ARGS__)
#define ENG_LOGW(...) ENG_LOG_AT(::eng::LogLevel::Warning, __VA_ARGS__)
#define ENG_LOGE(...) ENG_LOG_AT(::eng::LogLevel::Error, __VA_ARGS__)
