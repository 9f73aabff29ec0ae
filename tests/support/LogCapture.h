// Collects the engine's log lines while it lives, so tests can assert on the texts that matter.
// Lines are still echoed to stderr (with their level) so a failing test shows its context.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace zwtest {

class LogCapture {
public:
    struct Line {
        eng::LogLevel level;
        std::string text;
    };

    explicit LogCapture(bool echo = true);
    // Puts the default sink (stderr) back.
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Line>& lines() const { return mLines; }
    // Whether some line contains `fragment` / how many do.
    bool contains(const std::string& fragment) const { return count(fragment) > 0; }
    size_t count(const std::string& fragment) const;
    // Every captured line, one per row, for failure messages.
    std::string text() const;
    void clear() { mLines.clear(); }

private:
    std::vector<Line> mLines;
    bool mEcho;
};

}  // namespace zwtest
