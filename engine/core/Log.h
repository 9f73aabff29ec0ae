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

#define ENG_LOGD(...) ::eng::logLine(::eng::LogLevel::Debug, __VA_ARGS__)
#define ENG_LOGI(...) ::eng::logLine(::eng::LogLevel::Info, __VA_ARGS__)
#define ENG_LOGW(...) ::eng::logLine(::eng::LogLevel::Warning, __VA_ARGS__)
#define ENG_LOGE(...) ::eng::logLine(::eng::LogLevel::Error, __VA_ARGS__)
