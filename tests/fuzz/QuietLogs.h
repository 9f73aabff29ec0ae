// Fuzz targets read broken input on purpose: the log lines it causes would drown libFuzzer's own
// output and slow every run, so they are dropped (errors only, to nowhere).
#pragma once

#include <string>

#include "engine/core/Log.h"

namespace zwfuzz {

inline void quietLogs() {
    static const bool once = [] {
        eng::setLogThreshold(eng::LogLevel::Error);
        eng::setLogSink([](eng::LogLevel, const std::string&) {});
        return true;
    }();
    (void)once;
}

}  // namespace zwfuzz
