// The key-value store of the web build: the same class and the same keys and values as the
// desktop's SQLite store (engine/io/KeyValueStore), kept in the page's localStorage instead. The
// build compiles this file in place of engine/io/KeyValueStore.cpp.
//
// Every key is stored under "zigwalk:" + key, its value tagged with its type: "i:" + the decimal
// integer or "t:" + the text. localStorage writes are synchronous and belong to the page once
// setItem returns, so a write that has returned survives closing the tab, as on the desktop.
// Storage the browser refuses (switched off, private modes, full quota) makes the store
// unavailable or the write fail with a log line, never an exception.
#include <cstdlib>
#include <cstring>
#include <limits>

#include "engine/core/Log.h"
#include "engine/io/KeyValueStore.h"

extern "C" {
int zw_store_available();
char* zw_store_get(const char* key, int* failed);
int zw_store_set(const char* key, const char* value);
int zw_store_remove(const char* key);
}

namespace eng {

namespace {
constexpr const char* kKeyPrefix = "zigwalk:";
}

struct KeyValueStore::Impl {
    std::string prefix = kKeyPrefix;
    std::string storageKey(const std::string& key) const { return prefix + key; }
};

struct KeyValueStore::Value {
    enum class Kind { Missing, Integer, Text, Other } kind = Kind::Missing;
    long long integer = 0;
    std::string text;
};

KeyValueStore& KeyValueStore::instance() {
    static KeyValueStore store;
    return store;
}

KeyValueStore* KeyValueStore::shared() {
    KeyValueStore& store = instance();
    return store.ensureOpen() ? &store : nullptr;
}

KeyValueStore::KeyValueStore() : mImpl(new Impl) {}

KeyValueStore::~KeyValueStore() = default;

bool KeyValueStore::isAvailable() {
    return ensureOpen();
}

bool KeyValueStore::ensureOpen() {
    if (mState == State::NotOpened) open();
    return mState == State::Open;
}

bool KeyValueStore::open() {
    // A test directory is a namespace of its own, so tests never see the player's values.
    mImpl->prefix = mDirectory.empty() ? std::string(kKeyPrefix) : std::string(kKeyPrefix) + mDirectory + ":";
    mPath = "localStorage:" + mImpl->prefix;
    if (!zw_store_available()) {
        ENG_LOGE("KeyValueStore: the browser's storage cannot be used; store not available");
        mState = State::Unavailable;
        return false;
    }
    mState = State::Open;
    return true;
}

// Nothing is ever found corrupt: a value that does not parse reads as the other type.
bool KeyValueStore::recoverFromCorruption(const char*) {
    return mState == State::Open;
}

void KeyValueStore::close() {
    mState = State::Closed;
}

bool KeyValueStore::reopen() {
    close();
    return open();
}

bool KeyValueStore::resetForTests(const std::string& dir) {
    close();
    mDirectory = dir;
    return open();
}

bool KeyValueStore::lookup(const std::string& key, const char* operation, Value& out) {
    out.kind = Value::Kind::Missing;
    if (!ensureOpen()) return false;
    int failed = 0;
    char* raw = zw_store_get(mImpl->storageKey(key).c_str(), &failed);
    if (failed) {
        ENG_LOGE("KeyValueStore::%s: %s: the browser's storage cannot be read", operation, key.c_str());
        std::free(raw);
        return false;
    }
    if (!raw) return true;
    const char* v = raw;
    if (std::strncmp(v, "t:", 2) == 0) {
        out.kind = Value::Kind::Text;
        out.text.assign(v + 2);
    } else if (std::strncmp(v, "i:", 2) == 0) {
        char* end = nullptr;
        long long n = std::strtoll(v + 2, &end, 10);
        if (end != v + 2 && *end == '\0') {
            out.kind = Value::Kind::Integer;
            out.integer = n;
        } else {
            out.kind = Value::Kind::Other;
        }
    } else {
        out.kind = Value::Kind::Other;  // written by something else under our prefix
    }
    std::free(raw);
    return true;
}

int KeyValueStore::getIntegerForKey(const std::string& key, int defaultValue) {
    Value value;
    if (!lookup(key, "getIntegerForKey", value) || value.kind == Value::Kind::Missing) return defaultValue;
    if (value.kind != Value::Kind::Integer) {
        ENG_LOGW("KeyValueStore::getIntegerForKey: %s does not hold an integer", key.c_str());
        return defaultValue;
    }
    if (value.integer < std::numeric_limits<int>::min() || value.integer > std::numeric_limits<int>::max()) {
        ENG_LOGW("KeyValueStore::getIntegerForKey: value of %s is out of range", key.c_str());
        return defaultValue;
    }
    return static_cast<int>(value.integer);
}

std::string KeyValueStore::getStringForKey(const std::string& key, const std::string& defaultValue) {
    Value value;
    if (!lookup(key, "getStringForKey", value) || value.kind == Value::Kind::Missing) return defaultValue;
    if (value.kind != Value::Kind::Text) {
        ENG_LOGW("KeyValueStore::getStringForKey: %s does not hold a text", key.c_str());
        return defaultValue;
    }
    return value.text;
}

bool KeyValueStore::getBoolForKey(const std::string& key, bool defaultValue) {
    Value value;
    if (!lookup(key, "getBoolForKey", value) || value.kind == Value::Kind::Missing) return defaultValue;
    if (value.kind != Value::Kind::Integer) {
        ENG_LOGW("KeyValueStore::getBoolForKey: %s does not hold an integer", key.c_str());
        return defaultValue;
    }
    return value.integer != 0;
}

bool KeyValueStore::hasKey(const std::string& key) {
    Value value;
    return lookup(key, "hasKey", value) && value.kind != Value::Kind::Missing;
}

bool KeyValueStore::setIntegerForKey(const std::string& key, int value) {
    return setValue(key, nullptr, value, "setIntegerForKey");
}

bool KeyValueStore::setStringForKey(const std::string& key, const std::string& value) {
    return setValue(key, &value, 0, "setStringForKey");
}

bool KeyValueStore::setBoolForKey(const std::string& key, bool value) {
    return setValue(key, nullptr, value ? 1 : 0, "setBoolForKey");
}

bool KeyValueStore::setValue(const std::string& key, const std::string* text, int integer,
                             const char* operation) {
    if (!ensureOpen()) {
        ENG_LOGE("KeyValueStore::%s: store not available; %s not saved", operation, key.c_str());
        return false;
    }
    // The page's storage holds strings that end at the first NUL on the way through.
    if (text && text->find('\0') != std::string::npos) {
        ENG_LOGE("KeyValueStore::%s: %s not saved: the text holds a NUL byte", operation, key.c_str());
        return false;
    }
    std::string stored = text ? "t:" + *text : "i:" + std::to_string(integer);
    if (!zw_store_set(mImpl->storageKey(key).c_str(), stored.c_str())) {
        ENG_LOGE("KeyValueStore::%s: %s not saved: the browser refused the write", operation, key.c_str());
        return false;
    }
    return true;
}

bool KeyValueStore::deleteValueForKey(const std::string& key) {
    if (!ensureOpen()) return false;
    if (zw_store_remove(mImpl->storageKey(key).c_str())) return true;
    ENG_LOGE("KeyValueStore::deleteValueForKey: %s: the browser refused", key.c_str());
    return false;
}

// Every write is already the page's when it returns.
void KeyValueStore::flush() {}

}  // namespace eng
