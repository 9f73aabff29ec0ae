#include "engine/io/KeyValueStore.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"

namespace eng {
namespace {

// Long enough to ride out another process's short write (a second game window), short enough
// never to freeze the game when the database stays locked.
constexpr int kBusyTimeoutMs = 250;

bool isCorruption(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool pathExists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// A database file we cannot open because it is not a readable, writable regular file is as
// useless to the game as a corrupt one; a failure for any other reason (no file handles, disk
// trouble, a lock) says nothing about the file and must not cost the player their data.
bool isUnusableFile(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return pathExists(path);  // a dangling link
    if (!S_ISREG(st.st_mode)) return true;
    return ::access(path.c_str(), R_OK | W_OK) != 0;
}

std::string utcTimestamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buffer[32];
    std::strftime(buffer, sizeof(buffer), "%Y%m%dT%H%M%SZ", &tm);
    return buffer;
}

// Renames the database (and its WAL) out of the way so that a fresh one can start; the old files
// stay next to it for anyone who wants to recover them.
bool moveAside(const std::string& path) {
    std::string target = path + ".corrupt-" + utcTimestamp();
    for (int n = 1; pathExists(target) && n < 1000; ++n) {
        target = path + ".corrupt-" + utcTimestamp() + "-" + std::to_string(n);
    }
    if (::rename(path.c_str(), target.c_str()) != 0) {
        ENG_LOGE("KeyValueStore: cannot move %s aside: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    const std::string wal = path + "-wal";
    if (pathExists(wal) && ::rename(wal.c_str(), (target + "-wal").c_str()) != 0) ::unlink(wal.c_str());
    ::unlink((path + "-shm").c_str());
    ENG_LOGE("KeyValueStore: moved the unusable database aside to %s; starting a fresh store",
             target.c_str());
    return true;
}

}  // namespace

struct KeyValueStore::Impl {
    sqlite3* db = nullptr;
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* checkpoint = nullptr;

    ~Impl() { closeDatabase(); }

    void closeDatabase() {
        for (sqlite3_stmt** stmt : {&select, &upsert, &remove, &checkpoint}) {
            sqlite3_finalize(*stmt);
            *stmt = nullptr;
        }
        if (db) {
            if (sqlite3_close(db) != SQLITE_OK) {
                ENG_LOGE("KeyValueStore: close failed: %s", sqlite3_errmsg(db));
                sqlite3_close_v2(db);
            }
            db = nullptr;
        }
    }

    const char* lastError() const { return db ? sqlite3_errmsg(db) : "out of memory"; }

    // Runs one statement to completion; a result row's first column is handed to firstText.
    int run(const char* sql, std::string* firstText = nullptr) {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
        if (rc != SQLITE_OK) return rc;
        bool first = true;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            if (first && firstText) {
                const unsigned char* text = sqlite3_column_text(stmt, 0);
                *firstText = text ? reinterpret_cast<const char*>(text) : "";
            }
            first = false;
        }
        sqlite3_finalize(stmt);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    // Opens path and makes it ready for use; returns SQLITE_OK or the failing result code.
    int openAt(const std::string& path) {
        int rc = sqlite3_open_v2(path.c_str(), &db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) return rc;
        sqlite3_busy_timeout(db, kBusyTimeoutMs);

        std::string mode;
        if ((rc = run("PRAGMA journal_mode=WAL", &mode)) != SQLITE_OK) return rc;
        if (mode != "wal") ENG_LOGW("KeyValueStore: WAL journal not available (mode %s)", mode.c_str());
        if ((rc = run("PRAGMA synchronous=NORMAL")) != SQLITE_OK) return rc;
        // The WAL file is truncated back to this size after a checkpoint resets it.
        if ((rc = run("PRAGMA journal_size_limit=1048576")) != SQLITE_OK) return rc;

        // The store is small, so a structural check on every open is cheap and catches damage
        // before the game reads half of its state from it.
        std::string check;
        if ((rc = run("PRAGMA quick_check", &check)) != SQLITE_OK) return rc;
        if (check != "ok") {
            ENG_LOGE("KeyValueStore: integrity check failed: %s", check.c_str());
            return SQLITE_CORRUPT;
        }

        // The value column has no declared type, so integers and texts keep their own types.
        rc = run(
            "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID");
        if (rc != SQLITE_OK) return rc;

        struct {
            sqlite3_stmt** stmt;
            const char* sql;
        } statements[] = {
            {&select, "SELECT value FROM kv WHERE key = ?1"},
            {&upsert, "INSERT OR REPLACE INTO kv (key, value) VALUES (?1, ?2)"},
            {&remove, "DELETE FROM kv WHERE key = ?1"},
            {&checkpoint, "PRAGMA wal_checkpoint(PASSIVE)"},
        };
        for (const auto& s : statements) {
            rc = sqlite3_prepare_v3(db, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.stmt, nullptr);
            if (rc != SQLITE_OK) return rc;
        }
        return SQLITE_OK;
    }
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

KeyValueStore::~KeyValueStore() {
    close();
}

bool KeyValueStore::isAvailable() {
    return ensureOpen();
}

bool KeyValueStore::ensureOpen() {
    if (mState == State::NotOpened) open();
    return mState == State::Open;
}

bool KeyValueStore::open() {
    mImpl->closeDatabase();
    std::string dir = mDirectory.empty() ? FileUtils::instance().getWritablePath() : mDirectory;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    FileUtils::createDirectories(dir);
    mPath = dir + kDatabaseName;

    int rc = mImpl->openAt(mPath);
    if (rc != SQLITE_OK) {
        ENG_LOGE("KeyValueStore: cannot open %s: %s (%s)", mPath.c_str(), sqlite3_errstr(rc),
                 mImpl->lastError());
        mImpl->closeDatabase();
        const bool unusable = isCorruption(rc) || ((rc & 0xff) == SQLITE_CANTOPEN && isUnusableFile(mPath));
        if (unusable && moveAside(mPath)) {
            rc = mImpl->openAt(mPath);
            if (rc != SQLITE_OK) {
                ENG_LOGE("KeyValueStore: cannot create a fresh store at %s: %s (%s)", mPath.c_str(),
                         sqlite3_errstr(rc), mImpl->lastError());
                mImpl->closeDatabase();
            }
        }
    }
    if (rc != SQLITE_OK) {
        ENG_LOGE("KeyValueStore: store not available");
        mState = State::Unavailable;
        return false;
    }
    mState = State::Open;
    return true;
}

bool KeyValueStore::recoverFromCorruption(const char* operation) {
    ENG_LOGE("KeyValueStore::%s: database is corrupt: %s", operation, mImpl->lastError());
    mImpl->closeDatabase();
    if (!moveAside(mPath)) {
        mState = State::Unavailable;
        return false;
    }
    return open();
}

void KeyValueStore::close() {
    mImpl->closeDatabase();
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

struct KeyValueStore::Value {
    enum class Kind { Missing, Integer, Text, Other } kind = Kind::Missing;
    sqlite3_int64 integer = 0;
    std::string text;
};

bool KeyValueStore::lookup(const std::string& key, const char* operation, Value& out) {
    out.kind = Value::Kind::Missing;
    if (!ensureOpen()) return false;
    sqlite3_stmt* stmt = mImpl->select;
    sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        switch (sqlite3_column_type(stmt, 0)) {
            case SQLITE_INTEGER:
                out.kind = Value::Kind::Integer;
                out.integer = sqlite3_column_int64(stmt, 0);
                break;
            case SQLITE_TEXT:
                out.kind = Value::Kind::Text;
                out.text.assign(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                                static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
                break;
            default:
                out.kind = Value::Kind::Other;
                break;
        }
        rc = SQLITE_DONE;
    }
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (rc == SQLITE_DONE) return true;
    if (isCorruption(rc)) {
        recoverFromCorruption(operation);  // the fresh store holds nothing: every read is a default
    } else {
        ENG_LOGE("KeyValueStore::%s: %s: %s", operation, key.c_str(), mImpl->lastError());
    }
    return false;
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
    // One retry: a database found corrupt mid-game is replaced by a fresh one and the write goes there.
    for (int attempt = 0; attempt < 2; ++attempt) {
        sqlite3_stmt* stmt = mImpl->upsert;
        sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (text) {
            sqlite3_bind_text(stmt, 2, text->data(), static_cast<int>(text->size()), SQLITE_STATIC);
        } else {
            sqlite3_bind_int(stmt, 2, integer);
        }
        int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        if (rc == SQLITE_DONE) return true;
        if (!isCorruption(rc) || attempt > 0) {
            ENG_LOGE("KeyValueStore::%s: %s not saved: %s", operation, key.c_str(), mImpl->lastError());
            return false;
        }
        if (!recoverFromCorruption(operation)) return false;
    }
    return false;
}

bool KeyValueStore::deleteValueForKey(const std::string& key) {
    if (!ensureOpen()) return false;
    sqlite3_stmt* stmt = mImpl->remove;
    sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (rc == SQLITE_DONE) return true;
    if (isCorruption(rc)) {
        recoverFromCorruption("deleteValueForKey");  // the fresh store does not hold the key either
        return mState == State::Open;
    }
    ENG_LOGE("KeyValueStore::deleteValueForKey: %s: %s", key.c_str(), mImpl->lastError());
    return false;
}

void KeyValueStore::flush() {
    if (!ensureOpen()) return;
    sqlite3_stmt* stmt = mImpl->checkpoint;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    sqlite3_reset(stmt);
    if (rc != SQLITE_DONE) ENG_LOGW("KeyValueStore::flush: checkpoint failed: %s", mImpl->lastError());
}

}  // namespace eng
