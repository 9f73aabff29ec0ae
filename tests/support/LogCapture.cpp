/*
 * Takes over the engine's log sink for the object's lifetime, storing each line and optionally
 * echoing it to stderr; the sink holds this object's address, so the destructor has to replace it.
 */
#include "tests/support/LogCapture.h"

#include <cstdio>

namespace zwtest {

LogCapture::LogCapture(bool echo) : mEcho(echo) {
    eng::setLogSink([this](eng::LogLevel level, const std::string& text) {
        mLines.push_back({level, text});
        if (mEcho) {
            // The level's number picks its letter, 2 giving W; the mask keeps the index within 0
            // to 3.
            static const char kLevels[] = "DIWE";
            std::fprintf(stderr, "[%c] %s\n", kLevels[static_cast<int>(level) & 3], text.c_str());
        }
    });
}

LogCapture::~LogCapture() {
    eng::setLogSink({});
}

size_t LogCapture::count(const std::string& fragment) const {
    size_t n = 0;
    for (const Line& l : mLines) n += l.text.find(fragment) != std::string::npos;
    return n;
}

std::string LogCapture::text() const {
    std::string out;
    for (const Line& l : mLines) out += l.text + "\n";
    return out;
}

}  // namespace zwtest
