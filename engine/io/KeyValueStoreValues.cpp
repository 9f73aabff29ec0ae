// The part of the key-value store that does not depend on where values are kept: the typed
// getters and setters over a backend's lookup() and setValue(), the reading rules of a Value, the
// notices, and the single instance. Compiled into every build (desktop and headless with SQLite in
// KeyValueStore.cpp, the web build with the browser's storage in platform/web).
#include "engine/io/KeyValueStoreValue.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>

namespace eng {

namespace kvstore {

// Tries the text as a whole decimal number first and as a real second, so "12" gives the integer
// 12, while "12.5" stops strtoll at the point and gives the real 12.5. On success one of integer
// and real is written and isInteger tells which; on false all three are left as they were.
bool parseNumber(const std::string& text, long long& integer, double& real, bool& isInteger) {
    const char* begin = text.c_str();
    // An embedded zero byte makes strlen shorter than size(); without this test the digits before
    // it would pass as the whole text.
    if (text.empty() || text.size() != std::strlen(begin)) return false;
    char* end = nullptr;
    // The C library does not reset errno on success, so an earlier failure would otherwise be
    // taken for an overflow here.
    errno = 0;
    const long long asInteger = std::strtoll(begin, &end, 10);
    auto restIsSpace = [](const char* p) {
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
        return *p == '\0';
    };
    // Digits too long for a long long set errno and fall through, to be read as a real instead.
    if (end != begin && errno == 0 && restIsSpace(end)) {
        integer = asInteger;
        isInteger = true;
        return true;
    }
    errno = 0;
    const double asReal = std::strtod(begin, &end);
    // strtod accepts "inf" and "nan", which isfinite turns away; 1e999 is refused through errno.
    if (end == begin || errno != 0 || !restIsSpace(end) || !std::isfinite(asReal)) return false;
    real = asReal;
    isInteger = false;
    return true;
}

std::string utcTimestamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buffer[32];
    std::strftime(buffer, sizeof(buffer), "%Y%m%dT%H%M%SZ", &tm);
    return buffer;
}

}  // namespace kvstore

// Reals lose their fraction toward zero: 3.9 gives 3 and -3.9 gives -3. When the result is false,
// out is untouched.
bool KeyValueStore::Value::toInt(int& out) const {
    long long whole = integer;
    double number = real;
    bool isInteger = kind == Kind::Integer;
    if (kind == Kind::Text && !kvstore::parseNumber(text, whole, number, isInteger)) return false;
    if (kind != Kind::Integer && kind != Kind::Real && kind != Kind::Text) return false;
    if (!isInteger) {
        // Casting an out-of-range double to int is undefined, so the range is tested first. The
        // upper bound is exclusive: 2147483647.5 still truncates to the largest int, 2147483648 is
        // refused.
        if (!std::isfinite(number) || number < double(std::numeric_limits<int>::min()) ||
            number >= double(std::numeric_limits<int>::max()) + 1.0)
            return false;
        out = static_cast<int>(number);
        return true;
    }
    if (whole < std::numeric_limits<int>::min() || whole > std::numeric_limits<int>::max()) return false;
    out = static_cast<int>(whole);
    return true;
}

KeyValueStore& KeyValueStore::instance() {
    static KeyValueStore store;
    return store;
}

KeyValueStore* KeyValueStore::shared() {
    KeyValueStore& store = instance();
    return store.ensureOpen() ? &store : nullptr;
}

bool KeyValueStore::isAvailable() {
    return ensureOpen();
}

// Opens on first use. In a state other than NotOpened and Open it returns false without another
// attempt; reopen() calls open() whatever the state.
bool KeyValueStore::ensureOpen() {
    if (mState == State::NotOpened) open();
    return mState == State::Open;
}

bool KeyValueStore::reopen() {
    close();
    return open();
}

bool KeyValueStore::resetForTests(const std::string& dir) {
    close();
    mDirectory = dir;
    mNotices = mNoticesTaken = kNoticeNone;  // a new directory is a new player's saves
    return open();
}

// Unlike resetForTests(), this does not open the store: the state is set after close(), so the
// next ensureOpen() calls open().
void KeyValueStore::forgetForTests() {
    close();
    mDirectory.clear();
    mNotices = mNoticesTaken = kNoticeNone;
    mMovedAside.clear();
    mState = State::NotOpened;
}

// Hands out each notice bit once: with mNotices 3 and mNoticesTaken 1 it returns 2, and the next
// call returns 0 unless another bit has been set.
unsigned KeyValueStore::takeNotices() {
    const unsigned fresh = mNotices & ~mNoticesTaken;
    mNoticesTaken |= fresh;
    return fresh;
}

int KeyValueStore::getIntegerForKey(const std::string& key, int defaultValue) {
    Value value;
    if (!lookup(key, "getIntegerForKey", value) || value.kind == Value::Kind::Missing) return defaultValue;
    int number = 0;
    // A missing key just gives the default, but a value that is present and unreadable as an int
    // is also passed to keepAside().
    if (!value.toInt(number)) {
        keepAside(key, "does not hold an integer in range");
        return defaultValue;
    }
    return number;
}

std::string KeyValueStore::getStringForKey(const std::string& key, const std::string& defaultValue) {
    Value value;
    if (!lookup(key, "getStringForKey", value) || value.kind == Value::Kind::Missing) return defaultValue;
    switch (value.kind) {
        case Value::Kind::Text:
            return value.text;
        case Value::Kind::Integer:
            return std::to_string(value.integer);
        case Value::Kind::Real: {
            char buffer[32];
            // 17 significant digits let a double be read back exactly; the longest such text is 24
            // characters, which fits the buffer.
            std::snprintf(buffer, sizeof buffer, "%.17g", value.real);
            return buffer;
        }
        default:
            keepAside(key, "does not hold a text");
            return defaultValue;
    }
}

bool KeyValueStore::getBoolForKey(const std::string& key, bool defaultValue) {
    Value value;
    if (!lookup(key, "getBoolForKey", value) || value.kind == Value::Kind::Missing) return defaultValue;
    int number = 0;
    // Flags follow the integer rules, so 0.5 truncates to 0 and reads as false, "2" reads as true,
    // and the word "true" is kept aside.
    if (!value.toInt(number)) {
        keepAside(key, "does not hold a flag");
        return defaultValue;
    }
    return number != 0;
}

bool KeyValueStore::hasKey(const std::string& key) {
    Value value;
    return lookup(key, "hasKey", value) && value.kind != Value::Kind::Missing;
}

bool KeyValueStore::setIntegerForKey(const std::string& key, int value) {
    // The null text pointer marks a numeric write; setStringForKey() passes its text and a 0
    // instead.
    return setValue(key, nullptr, value, "setIntegerForKey");
}

bool KeyValueStore::setStringForKey(const std::string& key, const std::string& value) {
    return setValue(key, &value, 0, "setStringForKey");
}

bool KeyValueStore::setBoolForKey(const std::string& key, bool value) {
    return setValue(key, nullptr, value ? 1 : 0, "setBoolForKey");
}

}  // namespace eng
