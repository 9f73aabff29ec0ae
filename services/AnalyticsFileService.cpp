#include "services/AnalyticsFileService.h"

#include <chrono>
#include <ctime>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"

namespace {

std::string utcNow() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const long millis = static_cast<long>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm utc = {};
    gmtime_r(&seconds, &utc);
    char text[96];
    std::snprintf(text, sizeof(text), "%04d-%02d-%02dT%02d:%02d:%02d.%03ldZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, millis);
    return text;
}

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

void writeString(Writer& writer, const std::string& text) {
    writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

}  // namespace

AnalyticsFileService::AnalyticsFileService(const std::string& path) : mPath(path) {}

AnalyticsFileService::~AnalyticsFileService() {
    close();
}

void AnalyticsFileService::start() {}

void AnalyticsFileService::setCustomDimension(int index, const std::string& value) {
    mDimensions[index] = value;
}

void AnalyticsFileService::sendScreen(const std::string& screen) {
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    writer.StartObject();
    writer.Key("time");
    writeString(writer, utcNow());
    writer.Key("kind");
    writer.String("screen");
    writer.Key("screen");
    writeString(writer, screen);
    writer.Key("dimensions");
    writer.StartObject();
    for (const auto& entry : mDimensions) {
        const std::string key = std::to_string(entry.first);
        writeString(writer, key);
        writeString(writer, entry.second);
    }
    writer.EndObject();
    writer.EndObject();
    writeLine(std::string(buffer.GetString(), buffer.GetSize()));
}

void AnalyticsFileService::sendEvent(const std::string& category, const std::string& action,
                                     const std::string& label, int value) {
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    writer.StartObject();
    writer.Key("time");
    writeString(writer, utcNow());
    writer.Key("kind");
    writer.String("event");
    writer.Key("category");
    writeString(writer, category);
    writer.Key("action");
    writeString(writer, action);
    writer.Key("label");
    writeString(writer, label);
    writer.Key("value");
    writer.Int(value);
    writer.Key("dimensions");
    writer.StartObject();
    for (const auto& entry : mDimensions) {
        const std::string key = std::to_string(entry.first);
        writeString(writer, key);
        writeString(writer, entry.second);
    }
    writer.EndObject();
    writer.EndObject();
    writeLine(std::string(buffer.GetString(), buffer.GetSize()));
}

bool AnalyticsFileService::ensureOpen() {
    if (mFile) return true;
    if (mFailed) return false;
    if (mPath.empty()) mPath = eng::FileUtils::instance().getWritablePath() + kFileName;
    mFile = std::fopen(mPath.c_str(), "a");
    if (!mFile) {
        // Reports are fire-and-forget: one log line, then they are dropped.
        ENG_LOGE("AnalyticsFileService: cannot open %s; reports are dropped", mPath.c_str());
        mFailed = true;
        return false;
    }
    return true;
}

void AnalyticsFileService::writeLine(const std::string& line) {
    if (!ensureOpen()) return;
    const std::string text = line + "\n";
    if (std::fwrite(text.data(), 1, text.size(), mFile) != text.size() || std::fflush(mFile) != 0)
        ENG_LOGE("AnalyticsFileService: write to %s failed", mPath.c_str());
}

void AnalyticsFileService::close() {
    if (mFile) std::fclose(mFile);
    mFile = nullptr;
    mFailed = false;
}
