#include "services/AnalyticsFileService.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"

namespace {

// The time now as ISO 8601 in UTC with milliseconds, into `text` (room for any year GCC can think of).
void utcNow(char (&text)[96]) {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const long millis = static_cast<long>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm utc = {};
    gmtime_r(&seconds, &utc);
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03ldZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, millis);
}

// The length of the valid UTF-8 sequence at text[i], 0 when there is none (RFC 3629: no overlong
// forms, no surrogates, nothing above U+10FFFF).
size_t utf8SequenceLength(const std::string& text, size_t i) {
    const auto byte = [&text](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b0 = byte(i);
    if (b0 < 0x80) return 1;
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        if (b0 == 0xE0) low = 0xA0;
        if (b0 == 0xED) high = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        if (b0 == 0xF0) low = 0x90;
        if (b0 == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    if (byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (size_t k = 2; k < length; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    return length;
}

bool isValidUtf8(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const size_t length = utf8SequenceLength(text, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

}  // namespace

AnalyticsFileService::AnalyticsFileService(const std::string& path, long maxFileBytes)
    : mPath(path), mMaxFileBytes(maxFileBytes > 0 ? maxFileBytes : kMaxFileBytes) {}

std::string AnalyticsFileService::validUtf8(const std::string& text) {
    std::string out;
    validUtf8Into(text, out);
    return out;
}

void AnalyticsFileService::validUtf8Into(const std::string& text, std::string& out) {
    out.clear();
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t length = utf8SequenceLength(text, i);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(text, i, length);
            i += length;
        }
    }
}

void AnalyticsFileService::writeString(const std::string& text) {
    // Most texts are valid already and go as they are; the others through a kept copy.
    if (isValidUtf8(text)) {
        mWriter.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
        return;
    }
    validUtf8Into(text, mValid);
    mWriter.String(mValid.data(), static_cast<rapidjson::SizeType>(mValid.size()));
}

void AnalyticsFileService::startReport(const char* kind) {
    // One buffer and writer for every report: their storage stays, so a report allocates nothing.
    mBuffer.Clear();
    mWriter.Reset(mBuffer);
    char time[96];
    utcNow(time);
    mWriter.StartObject();
    mWriter.Key("time");
    mWriter.String(time);
    mWriter.Key("kind");
    mWriter.String(kind);
}

void AnalyticsFileService::endReport() {
    mWriter.Key("dimensions");
    mWriter.StartObject();
    for (const auto& entry : mDimensions) {
        char key[16];
        std::snprintf(key, sizeof key, "%d", entry.first);
        mWriter.Key(key);
        writeString(entry.second);
    }
    mWriter.EndObject();
    mWriter.EndObject();
    writeLine(mBuffer.GetString(), mBuffer.GetSize());
}

AnalyticsFileService::~AnalyticsFileService() {
    close();
}

void AnalyticsFileService::start() {}

void AnalyticsFileService::setCustomDimension(int index, const std::string& value) {
    mDimensions[index] = value;
}

void AnalyticsFileService::sendScreen(const std::string& screen) {
    startReport("screen");
    mWriter.Key("screen");
    writeString(screen);
    endReport();
}

void AnalyticsFileService::sendEvent(const std::string& category, const std::string& action,
                                     const std::string& label, int value) {
    startReport("event");
    mWriter.Key("category");
    writeString(category);
    mWriter.Key("action");
    writeString(action);
    mWriter.Key("label");
    writeString(label);
    mWriter.Key("value");
    mWriter.Int(value);
    endReport();
}

namespace {

// Writes all of text at the end of the file; false (errno set) when any write fails.
bool appendAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

long fileSize(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

// Where the last whole line of the file ends: a report cut off by a full disk or a kill is not a
// line to append to. -1 when it cannot be told (a read failed, or no line end within reach).
long endOfLastLine(int fd, long size) {
    constexpr long kReach = 64 * 1024;  // far longer than any report
    char buffer[4096];
    for (long end = size; end > 0 && size - end < kReach;) {
        const long start =
            end > static_cast<long>(sizeof buffer) ? end - static_cast<long>(sizeof buffer) : 0;
        const ssize_t n = ::pread(fd, buffer, static_cast<size_t>(end - start), start);
        if (n != end - start) return -1;
        for (long i = n - 1; i >= 0; --i)
            if (buffer[i] == '\n') return start + i + 1;
        end = start;
        if (end == 0) return 0;
    }
    return -1;
}

}  // namespace

bool AnalyticsFileService::ensureOpen() {
    if (mFd >= 0) return true;
    if (mFailed) return false;
    if (mPath.empty()) mPath = eng::FileUtils::instance().getWritablePath() + kFileName;
    mFd = ::open(mPath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (mFd < 0) {
        // Reports are fire-and-forget: one log line, then they are dropped.
        ENG_LOGE("AnalyticsFileService: cannot open %s (%s); reports are dropped", mPath.c_str(),
                 std::strerror(errno));
        mFailed = true;
        return false;
    }
    mFileBytes = fileSize(mFd);
    if (mFileBytes < 0) mFileBytes = 0;
    if (mFileBytes > 0) {
        // A line cut short by an earlier run is dropped; when it cannot be, the next report starts
        // on a line of its own.
        const int reader = ::open(mPath.c_str(), O_RDONLY | O_CLOEXEC);
        const long end = reader >= 0 ? endOfLastLine(reader, mFileBytes) : -1;
        if (reader >= 0) ::close(reader);
        if (end != mFileBytes) {
            if (end >= 0 && ::ftruncate(mFd, end) == 0) {
                ENG_LOGW("AnalyticsFileService: %s ended in a cut-off report (%ld bytes); dropped",
                         mPath.c_str(), mFileBytes - end);
                mFileBytes = end;
            } else {
                mStartOnNewLine = true;
            }
        }
    }
    return true;
}

void AnalyticsFileService::writeLine(const char* line, size_t size) {
    if (!ensureOpen()) return;
    std::string& text = mLine;  // kept: its storage serves every report
    text.assign(line, size);
    text.push_back('\n');
    if (mFileBytes > 0 && mFileBytes + static_cast<long>(text.size()) > mMaxFileBytes) {
        // The previous file makes way for this one; a new file starts.
        ::close(mFd);
        mFd = -1;
        mStartOnNewLine = false;
        const std::string previous = mPath + ".1";
        if (std::rename(mPath.c_str(), previous.c_str()) != 0) {
            // Without a rotation the file starts over rather than grow without end.
            ENG_LOGE("AnalyticsFileService: cannot rotate %s; it starts over", mPath.c_str());
            std::remove(mPath.c_str());
        }
        if (!ensureOpen()) return;
    }
    if (mStartOnNewLine) text.insert(text.begin(), '\n');
    const long before = fileSize(mFd);
    if (!appendAll(mFd, text)) {
        const int error = errno;
        // What part of the report did get written is taken back, so the file holds whole lines only.
        bool cut = before >= 0 && fileSize(mFd) != before;
        if (cut && ::ftruncate(mFd, before) == 0) cut = false;
        if (cut) mStartOnNewLine = true;
        if (!mWriteFailing)
            ENG_LOGE(
                "AnalyticsFileService: reports are not saved to %s (%s); dropped until it can be written",
                mPath.c_str(), std::strerror(error));
        mWriteFailing = true;
        return;
    }
    if (mWriteFailing) ENG_LOGI("AnalyticsFileService: reports are saved to %s again", mPath.c_str());
    mWriteFailing = false;
    mStartOnNewLine = false;
    mFileBytes = fileSize(mFd);
    if (mFileBytes < 0) mFileBytes = 0;
}

void AnalyticsFileService::close() {
    if (mFd >= 0) ::close(mFd);
    mFd = -1;
    mFailed = false;
    mWriteFailing = false;
    mStartOnNewLine = false;
}
