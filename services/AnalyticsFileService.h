// The local analytics service: every report is one JSON object on its own line, appended to
// "analytics.jsonl" in the user data directory and flushed at once, so that a report that returned is
// on disk even if the game is killed right after.
//
//   {"time":"2026-12-23T10:30:00.123Z","kind":"event","category":"in_game","action":"on_enter",
//    "label":"Rex","value":120,"dimensions":{"1":"","2":"false"}}
//   {"time":"...","kind":"screen","screen":"main_screen","dimensions":{...}}
//
// Every line is valid JSON: bytes of a text that are not valid UTF-8 are written as U+FFFD. When the
// file would grow past its size limit it is renamed to "analytics.jsonl.1" (replacing the one before)
// and a new file started, so the reports take at most twice the limit.
//
// A report that cannot be written whole (a full disk) is taken back, so the file only ever holds
// whole lines; the failure is logged once until a report is written again. A file that ends in a
// cut-off report (the game was killed mid-write) has it dropped before the next report.
#pragma once

#include <map>
#include <string>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "services/AnalyticsService.h"

class AnalyticsFileService : public AnalyticsService {
public:
    static constexpr const char* kFileName = "analytics.jsonl";
    static constexpr long kMaxFileBytes = 2L * 1024 * 1024;

    // An empty path means kFileName in the writable path, resolved at the first report.
    explicit AnalyticsFileService(const std::string& path = std::string(), long maxFileBytes = kMaxFileBytes);
    ~AnalyticsFileService() override;

    void start() override;
    void setCustomDimension(int index, const std::string& value) override;
    void sendScreen(const std::string& screen) override;
    void sendEvent(const std::string& category, const std::string& action, const std::string& label,
                   int value) override;

    // The file in use (empty before the first report).
    const std::string& path() const { return mPath; }
    void close();

    // text with every byte sequence that is not valid UTF-8 replaced by U+FFFD.
    static std::string validUtf8(const std::string& text);
    static void validUtf8Into(const std::string& text, std::string& out);

private:
    // A report is written into one kept buffer: its time and kind, then its fields, then the
    // dimensions and the end (endReport writes the line).
    void startReport(const char* kind);
    void endReport();
    void writeString(const std::string& text);
    void writeLine(const char* line, size_t size);
    bool ensureOpen();

    std::string mPath;
    int mFd = -1;
    long mMaxFileBytes = kMaxFileBytes;
    long mFileBytes = 0;
    bool mFailed = false;          // the file cannot be opened: reports are dropped
    bool mWriteFailing = false;    // writes fail (a full disk): logged once until one succeeds
    bool mStartOnNewLine = false;  // the file ends in a report cut short that could not be taken back
    std::map<int, std::string> mDimensions;
    rapidjson::StringBuffer mBuffer;
    rapidjson::Writer<rapidjson::StringBuffer> mWriter;
    std::string mValid;  // a text made valid UTF-8
    std::string mLine;   // the line written, with its end
};
