// The key-value store of the web build: the same class and the same keys and values as the
// desktop's SQLite store (engine/io/KeyValueStore), kept in the page's localStorage instead. The
// build compiles this file in place of engine/io/KeyValueStore.cpp.
//
// Every key is stored under "zigwalk:" + key, its value tagged with its type: "i:" + the decimal
// integer or "t:" + the text. localStorage writes are synchronous and belong to the page once
// setItem returns, so a write that has returned survives closing the tab, as on the desktop.
// Storage the browser refuses (switched off, private modes) makes the store unavailable; a write it
// refuses (a full quota) fails with a log line and is kept in memory as on the desktop: reads
// return it and it is written with the next write that succeeds, or by flush() or close().
// Reads take a value for what it says (a number stored as text reads as that integer, an integer
// read as text gives its digits); a value that cannot be read as asked is first copied to
// "<key>.unreadable", so the write that follows cannot destroy it. Those reading rules and the typed
// getters and setters are the desktop store's own (engine/io/KeyValueStoreValues.cpp); this file
// gives them lookup(), setValue() and the rest of what differs.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/io/KeyValueStore.h"
#include "engine/io/KeyValueStoreValue.h"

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

std::string encode(const std::string* text, int integer) {
    return text ? "t:" + *text : "i:" + std::to_string(integer);
}

}  // namespace

KeyValueStore::KeyValueStore() : mImpl(new Impl) {}

KeyValueStore::~KeyValueStore() = default;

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
    if (mState == State::Open) writePending("close");
    if (!mPending.empty()) {
        ENG_LOGE("KeyValueStore: %zu values could not be saved", mPending.size());
        mPending.clear();
    }
    mPendingLogged = false;
    mState = State::Closed;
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
    } else if (auto kept = mPending.find(key); kept != mPending.end()) {
        staged = encode(kept->second.isText ? &kept->second.text : nullptr, kept->second.integer);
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

void KeyValueStore::keepAside(const std::string& key, const char* why) {
    const std::optional<std::string> raw = readRaw(mImpl->storageKey(key));
    if (!raw) return;
    std::string copyKey = key + ".unreadable";
    // An earlier copy is there already: this one goes beside it.
    if (readRaw(mImpl->storageKey(copyKey))) copyKey = key + ".unreadable-" + kvstore::utcTimestamp();
    if (!zw_store_set(mImpl->storageKey(copyKey).c_str(), raw->c_str())) {
        ENG_LOGE("KeyValueStore: cannot keep the unreadable value of %s aside", key.c_str());
        return;
    }
    ENG_LOGE("KeyValueStore: %s %s; its value is kept as %s", key.c_str(), why, copyKey.c_str());
    mNotices |= kNoticeKeptAside;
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
    std::string stored = encode(text, integer);
    if (mImpl->inTransaction) {
        mImpl->pending[mImpl->storageKey(key)] = std::move(stored);
        return true;
    }
    if (!zw_store_set(mImpl->storageKey(key).c_str(), stored.c_str())) {
        notePendingFailure(0, operation, key);
        PendingValue& kept = mPending[key];
        kept.isText = text != nullptr;
        kept.integer = integer;
        kept.text = text ? *text : std::string();
        return false;
    }
    mPending.erase(key);
    writePending(operation);  // the browser took a write: those refused before may go through now
    return true;
}

int KeyValueStore::writeWithPending(const std::string& key, const std::string* text, int integer) {
    if (!key.empty() && !zw_store_set(mImpl->storageKey(key).c_str(), encode(text, integer).c_str()))
        return 1;
    for (auto it = mPending.begin(); it != mPending.end();) {
        const PendingValue& v = it->second;
        if (!zw_store_set(mImpl->storageKey(it->first).c_str(),
                          encode(v.isText ? &v.text : nullptr, v.integer).c_str()))
            return 1;
        it = mPending.erase(it);
    }
    mPendingLogged = false;
    return 0;
}

void KeyValueStore::writePending(const char* operation) {
    if (mPending.empty()) return;
    if (writeWithPending(std::string(), nullptr, 0) != 0)
        notePendingFailure(0, operation, mPending.begin()->first);
}

// The browser refuses a write when the page's quota is used up: the desktop's full disk.
void KeyValueStore::notePendingFailure(int, const char* operation, const std::string& key) {
    mNotices |= kNoticeDiskFull;
    if (mPendingLogged) return;
    mPendingLogged = true;
    ENG_LOGE(
        "KeyValueStore::%s: %s not saved: the browser refused the write; unsaved values are kept until a "
        "write succeeds",
        operation, key.c_str());
}

bool KeyValueStore::deleteValueForKey(const std::string& key) {
    if (!ensureOpen()) return false;
    mPending.erase(key);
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

// Every write the browser took is the page's already; this retries those it refused.
void KeyValueStore::flush() {
    if (ensureOpen()) writePending("flush");
}

}  // namespace eng
