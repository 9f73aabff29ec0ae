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
#include <map>
#include <optional>
#include <utility>
#include <vector>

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
    // Inside runInTransaction: the writes so far (storage key -> stored value, none: deleted),
    // seen by reads and stored together at its end.
    bool inTransaction = false;
    std::map<std::string, std::optional<std::string>> pending;
};

namespace {

// The stored value of a storage key; nullopt when absent (or unreadable).
std::optional<std::string> readRaw(const std::string& storageKey) {
    int failed = 0;
    char* raw = zw_store_get(storageKey.c_str(), &failed);
    std::optional<std::string> value;
    if (raw) value = std::string(raw);
    std::free(raw);
    return value;
}

bool writeRaw(const std::string& storageKey, const std::optional<std::string>& value) {
    return value ? zw_store_set(storageKey.c_str(), value->c_str()) != 0
                 : zw_store_remove(storageKey.c_str()) != 0;
}

}  // namespace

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
    const std::string storageKey = mImpl->storageKey(key);
    std::optional<std::string> staged;
    auto it = mImpl->inTransaction ? mImpl->pending.find(storageKey) : mImpl->pending.end();
    if (it != mImpl->pending.end()) {
        if (!it->second) return true;
        staged = it->second;
    }
    int failed = 0;
    char* raw = staged ? nullptr : zw_store_get(storageKey.c_str(), &failed);
    if (failed) {
        ENG_LOGE("KeyValueStore::%s: %s: the browser's storage cannot be read", operation, key.c_str());
        std::free(raw);
        return false;
    }
    if (!raw && !staged) return true;
    const char* v = staged ? staged->c_str() : raw;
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
    if (mImpl->inTransaction) {
        mImpl->pending[mImpl->storageKey(key)] = std::move(stored);
        return true;
    }
    if (!zw_store_set(mImpl->storageKey(key).c_str(), stored.c_str())) {
        ENG_LOGE("KeyValueStore::%s: %s not saved: the browser refused the write", operation, key.c_str());
        return false;
    }
    return true;
}

bool KeyValueStore::deleteValueForKey(const std::string& key) {
    if (!ensureOpen()) return false;
    if (mImpl->inTransaction) {
        mImpl->pending[mImpl->storageKey(key)] = std::nullopt;
        return true;
    }
    if (zw_store_remove(mImpl->storageKey(key).c_str())) return true;
    ENG_LOGE("KeyValueStore::deleteValueForKey: %s: the browser refused", key.c_str());
    return false;
}

// The writes are staged and stored at the end in one go (one task of the page: a tab closing
// cannot come between them); a write the browser refuses undoes the ones stored before it.
bool KeyValueStore::runInTransaction(const std::function<bool()>& writes) {
    if (!ensureOpen()) {
        ENG_LOGE("KeyValueStore::runInTransaction: store not available; nothing saved");
        return false;
    }
    if (mImpl->inTransaction) {
        ENG_LOGE("KeyValueStore::runInTransaction: already inside a transaction");
        return false;
    }
    mImpl->inTransaction = true;
    mImpl->pending.clear();
    bool ok = writes() && mState == State::Open;
    mImpl->inTransaction = false;
    std::map<std::string, std::optional<std::string>> pending;
    pending.swap(mImpl->pending);
    if (!ok) return false;
    std::vector<std::pair<std::string, std::optional<std::string>>> stored;  // with their old values
    for (const auto& write : pending) {
        std::optional<std::string> old = readRaw(write.first);
        if (!writeRaw(write.first, write.second)) {
            ENG_LOGE("KeyValueStore::runInTransaction: the browser refused a write; nothing saved");
            for (auto undo = stored.rbegin(); undo != stored.rend(); ++undo)
                writeRaw(undo->first, undo->second);
            return false;
        }
        stored.emplace_back(write.first, std::move(old));
    }
    return true;
}

// Every write is already the page's when it returns.
void KeyValueStore::flush() {}

}  // namespace eng
