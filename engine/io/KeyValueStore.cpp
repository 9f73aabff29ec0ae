#include "engine/io/KeyValueStore.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <mutex>
#include <thread>

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/KeyValueStoreValue.h"

namespace eng {
namespace {

// Long enough to ride out another process's short write (a second game window), short enough
// never to freeze the game when the database stays locked.
constexpr int kBusyTimeoutMs = 250;

// WAL size (in pages) at which the worker is asked to checkpoint; SQLite's own default.
constexpr int kCheckpointPages = 1000;
constexpr std::chrono::milliseconds kCheckpointInterval{50};

// SQLite's own timeout handler sleeps in steps growing to 100 ms; a lock that the checkpointer
// holds for a millisecond should cost the main thread about a millisecond.
int waitBriefly(void*, int attempt) {
    constexpr int kStepUs = 100;
    if (attempt >= kBusyTimeoutMs * 1000 / kStepUs) return 0;
    std::this_thread::sleep_for(std::chrono::microseconds(kStepUs));
    return 1;
}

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

// The columns our kv table must have: key (the primary key, alone) and value.
int checkSchema(sqlite3* db) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT name, pk FROM pragma_table_info('kv')", -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    int columns = 0;
    bool keyIsPrimary = false, hasValue = false, otherPrimary = false;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        ++columns;
        const char* name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        const int pk = sqlite3_column_int(stmt, 1);
        const std::string column = name ? name : "";
        if (column == "key") {
            keyIsPrimary = pk == 1;
        } else if (column == "value") {
            hasValue = true;
            otherPrimary = otherPrimary || pk != 0;
        } else {
            otherPrimary = otherPrimary || pk != 0;
        }
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) return rc;
    if (columns == 0) {
        // No kv table: a fresh file, or a database of something else.
        rc = sqlite3_prepare_v2(db,
                                "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name NOT IN "
                                "('wal_restart') AND name NOT LIKE 'sqlite_%'",
                                -1, &stmt, nullptr);
        if (rc != SQLITE_OK) return rc;
        int others = 0;
        if ((rc = sqlite3_step(stmt)) == SQLITE_ROW) others = sqlite3_column_int(stmt, 0);
        sqlite3_finalize(stmt);
        if (rc != SQLITE_ROW) return rc;
        if (others > 0) {
            ENG_LOGE("KeyValueStore: the database holds %d tables of something else and no kv table", others);
            return SQLITE_NOTADB;
        }
        return SQLITE_OK;
    }
    if (columns != 2 || !keyIsPrimary || !hasValue || otherPrimary) {
        ENG_LOGE("KeyValueStore: the kv table has another shape (%d columns, key %s the primary key)",
                 columns, keyIsPrimary && !otherPrimary ? "is" : "is not");
        return SQLITE_NOTADB;
    }
    return SQLITE_OK;
}

bool isDiskFull(int rc) {
    return (rc & 0xff) == SQLITE_FULL;
}

// Renames the database (and its WAL) out of the way so that a fresh one can start; the old files
// stay next to it for anyone who wants to recover them. `target` receives the new name.
bool moveAside(const std::string& path, std::string& movedTo) {
    std::string target = path + ".corrupt-" + kvstore::utcTimestamp();
    for (int n = 1; pathExists(target) && n < 1000; ++n) {
        target = path + ".corrupt-" + kvstore::utcTimestamp() + "-" + std::to_string(n);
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
    movedTo = target;
    return true;
}

// Copies the WAL back into the database file on a worker thread with a connection of its own, so
// that the syncs of a checkpoint never stall a write on the main thread. Only the worker touches
// its connection; the main thread only signals it.
class Checkpointer {
public:
    ~Checkpointer() { stop(); }

    bool start(const std::string& path) {
        stop();
        if (sqlite3_open_v2(path.c_str(), &mDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
            SQLITE_OK) {
            sqlite3_close(mDb);
            mDb = nullptr;
            return false;
        }
        sqlite3_busy_handler(mDb, waitBriefly, nullptr);
        sqlite3_exec(mDb, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        sqlite3_wal_autocheckpoint(mDb, 0);
        sqlite3_prepare_v3(mDb, "INSERT OR REPLACE INTO wal_restart (id, at) VALUES (1, ?1)", -1,
                           SQLITE_PREPARE_PERSISTENT, &mMarker, nullptr);
        mStop = false;
        mPending = false;
        mThread = std::thread([this] { run(); });
        return true;
    }

    void stop() {
        if (mThread.joinable()) {
            {
                std::lock_guard<std::mutex> lock(mMutex);
                mStop = true;
            }
            mWake.notify_one();
            mThread.join();
        }
        sqlite3_finalize(mMarker);
        mMarker = nullptr;
        if (mDb) {
            sqlite3_close(mDb);
            mDb = nullptr;
        }
    }

    void request() {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            if (mPending) return;
            mPending = true;
        }
        mWake.notify_one();
    }

    // The result of the last failed background checkpoint (SQLITE_OK when none), reset on read.
    int takeError() { return mError.exchange(SQLITE_OK); }

private:
    void run() {
        std::unique_lock<std::mutex> lock(mMutex);
        for (;;) {
            mWake.wait(lock, [this] { return mStop || mPending; });
            if (mStop) return;
            mPending = false;
            lock.unlock();
            checkpoint();
            lock.lock();
            // Under a steady stream of writes the WAL never empties completely, and every commit
            // would ask again; one checkpoint per interval keeps the syncs few.
            mWake.wait_for(lock, kCheckpointInterval, [this] { return mStop; });
        }
    }

    void checkpoint() {
        int logFrames = 0, copiedFrames = 0;
        int rc =
            sqlite3_wal_checkpoint_v2(mDb, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &copiedFrames);
        if (rc != SQLITE_OK) {
            if (rc != SQLITE_BUSY) mError = rc;
            return;
        }
        // With the whole WAL copied, the next write starts the WAL over and syncs its new header.
        // Making that write here (a one-row marker) keeps that sync off the main thread.
        if (logFrames > 0 && logFrames == copiedFrames && mMarker) {
            sqlite3_bind_int64(mMarker, 1, static_cast<sqlite3_int64>(std::time(nullptr)));
            rc = sqlite3_step(mMarker);
            sqlite3_reset(mMarker);
            if (rc != SQLITE_DONE && rc != SQLITE_BUSY) mError = rc;
        }
    }

    sqlite3* mDb = nullptr;
    sqlite3_stmt* mMarker = nullptr;
    std::thread mThread;
    std::mutex mMutex;
    std::condition_variable mWake;
    bool mPending = false;
    bool mStop = false;
    std::atomic<int> mError{SQLITE_OK};
};

// Called by SQLite after each commit on the main connection with the WAL's size in pages.
int onWalCommit(void* checkpointer, sqlite3*, const char*, int pages) {
    if (pages >= kCheckpointPages) static_cast<Checkpointer*>(checkpointer)->request();
    return SQLITE_OK;
}

}  // namespace

struct KeyValueStore::Impl {
    sqlite3* db = nullptr;
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* copy = nullptr;
    Checkpointer checkpointer;

    ~Impl() { closeDatabase(); }

    // Closing the last connection normally copies the WAL into the database and removes it. A
    // database about to be moved aside as damaged keeps both as they are: the checkpoint would
    // write into a damaged file and the WAL's frames would be gone from beside it.
    void keepWalOnClose() {
        if (db) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    }

    void closeDatabase() {
        // The worker's connection goes first, so the main one is the last and closing it
        // checkpoints and removes the WAL.
        checkpointer.stop();
        for (sqlite3_stmt** stmt : {&select, &upsert, &remove, &copy}) {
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
        // Until the file has passed its checks, a failed open leaves the WAL for moveAside.
        keepWalOnClose();
        sqlite3_busy_handler(db, waitBriefly, nullptr);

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

        if ((rc = checkSchema(db)) != SQLITE_OK) return rc;
        // The value column has no declared type, so integers and texts keep their own types.
        rc = run(
            "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID");
        if (rc != SQLITE_OK) return rc;
        // Written by the background checkpointer only (see Checkpointer::checkpoint).
        rc = run("CREATE TABLE IF NOT EXISTS wal_restart (id INTEGER PRIMARY KEY, at INTEGER)");
        if (rc != SQLITE_OK) return rc;

        struct {
            sqlite3_stmt** stmt;
            const char* sql;
        } statements[] = {
            {&select, "SELECT value FROM kv WHERE key = ?1"},
            {&upsert, "INSERT OR REPLACE INTO kv (key, value) VALUES (?1, ?2)"},
            {&remove, "DELETE FROM kv WHERE key = ?1"},
            {&copy, "INSERT OR IGNORE INTO kv (key, value) SELECT ?2, value FROM kv WHERE key = ?1"},
        };
        for (const auto& s : statements) {
            rc = sqlite3_prepare_v3(db, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.stmt, nullptr);
            if (rc != SQLITE_OK) return rc;
        }
        // Our commit hook replaces SQLite's automatic checkpoint, which would run (and sync)
        // inside whichever write crossed the threshold. Without a worker the automatic one stays.
        if (mode == "wal" && checkpointer.start(path)) {
            sqlite3_wal_hook(db, onWalCommit, &checkpointer);
        } else {
            ENG_LOGW("KeyValueStore: checkpoints run inside writes");
        }
        // A sound store checkpoints as it closes (close() syncs everything that way).
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        return SQLITE_OK;
    }
};

KeyValueStore::KeyValueStore() : mImpl(new Impl) {}

KeyValueStore::~KeyValueStore() {
    close();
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
        std::string movedTo;
        if (unusable && moveAside(mPath, movedTo)) {
            mMovedAside.push_back(movedTo);
            mNotices |= kNoticeKeptAside;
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
    mImpl->keepWalOnClose();
    mImpl->closeDatabase();
    std::string movedTo;
    if (!moveAside(mPath, movedTo)) {
        mState = State::Unavailable;
        return false;
    }
    mMovedAside.push_back(movedTo);
    mNotices |= kNoticeKeptAside;
    // What waited for a write belongs to the database that is gone.
    mPending.clear();
    return open();
}

void KeyValueStore::close() {
    if (mState == State::Open) writePending("close");
    if (!mPending.empty()) {
        ENG_LOGE("KeyValueStore: %zu values could not be saved", mPending.size());
        mPending.clear();
    }
    mPendingLogged = false;
    mImpl->closeDatabase();
    mState = State::Closed;
}

void KeyValueStore::keepAside(const std::string& key, const char* why) {
    std::string copyKey = key + ".unreadable";
    // A value read again before anything replaced it is kept once, not once per read.
    sqlite3_stmt* kept = nullptr;
    if (sqlite3_prepare_v2(mImpl->db,
                           "SELECT 1 FROM kv AS k WHERE substr(k.key, 1, length(?2)) = ?2 AND "
                           "k.value IS (SELECT value FROM kv WHERE key = ?1)",
                           -1, &kept, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(kept, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_text(kept, 2, copyKey.data(), static_cast<int>(copyKey.size()), SQLITE_STATIC);
        const bool already = sqlite3_step(kept) == SQLITE_ROW;
        sqlite3_finalize(kept);
        if (already) return;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        sqlite3_stmt* stmt = mImpl->copy;
        sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_text(stmt, 2, copyKey.data(), static_cast<int>(copyKey.size()), SQLITE_STATIC);
        const int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        if (rc != SQLITE_DONE) {
            ENG_LOGE("KeyValueStore: cannot keep the unreadable value of %s aside: %s", key.c_str(),
                     mImpl->lastError());
            return;
        }
        if (sqlite3_changes(mImpl->db) > 0) {
            ENG_LOGE("KeyValueStore: %s %s; its value is kept as %s", key.c_str(), why, copyKey.c_str());
            mNotices |= kNoticeKeptAside;
            return;
        }
        // An earlier copy is there already: this one goes beside it.
        copyKey = key + ".unreadable-" + kvstore::utcTimestamp();
    }
}

bool KeyValueStore::lookup(const std::string& key, const char* operation, Value& out) {
    out.kind = Value::Kind::Missing;
    if (!ensureOpen()) return false;
    auto pending = mPending.find(key);
    if (pending != mPending.end()) {
        out.kind = pending->second.isText ? Value::Kind::Text : Value::Kind::Integer;
        out.integer = pending->second.integer;
        out.text = pending->second.text;
        return true;
    }
    sqlite3_stmt* stmt = mImpl->select;
    sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        switch (sqlite3_column_type(stmt, 0)) {
            case SQLITE_INTEGER:
                out.kind = Value::Kind::Integer;
                out.integer = sqlite3_column_int64(stmt, 0);
                break;
            case SQLITE_FLOAT:
                out.kind = Value::Kind::Real;
                out.real = sqlite3_column_double(stmt, 0);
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

bool KeyValueStore::setValue(const std::string& key, const std::string* text, int integer,
                             const char* operation) {
    if (!ensureOpen()) {
        ENG_LOGE("KeyValueStore::%s: store not available; %s not saved", operation, key.c_str());
        return false;
    }
    // One retry: a database found corrupt mid-game is replaced by a fresh one and the write goes there.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int rc = writeWithPending(key, text, integer);
        if (rc == SQLITE_OK) return true;
        if (!isCorruption(rc) || attempt > 0) {
            notePendingFailure(rc, operation, key);
            // A transaction's writes are all or none: its caller learns of the failure instead.
            if (!sqlite3_get_autocommit(mImpl->db)) return false;
            PendingValue& kept = mPending[key];
            kept.isText = text != nullptr;
            kept.integer = integer;
            kept.text = text ? *text : std::string();
            return false;
        }
        if (!recoverFromCorruption(operation)) return false;
    }
    return false;
}

int KeyValueStore::writeWithPending(const std::string& key, const std::string* text, int integer) {
    auto writeOne = [this](const std::string& k, const std::string* t, int n) {
        sqlite3_stmt* stmt = mImpl->upsert;
        sqlite3_bind_text(stmt, 1, k.data(), static_cast<int>(k.size()), SQLITE_STATIC);
        if (t) {
            sqlite3_bind_text(stmt, 2, t->data(), static_cast<int>(t->size()), SQLITE_STATIC);
        } else {
            sqlite3_bind_int(stmt, 2, n);
        }
        const int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    };
    // Inside a caller's transaction the write is part of it, and so is its failure.
    if (mPending.empty() || !sqlite3_get_autocommit(mImpl->db)) return writeOne(key, text, integer);

    // The values that waited go in with this one, all or none.
    int rc = mImpl->run("BEGIN IMMEDIATE");
    if (rc != SQLITE_OK) return rc;
    for (const auto& entry : mPending) {
        if (entry.first == key) continue;
        const PendingValue& value = entry.second;
        if ((rc = writeOne(entry.first, value.isText ? &value.text : nullptr, value.integer)) != SQLITE_OK)
            break;
    }
    if (rc == SQLITE_OK && !key.empty()) rc = writeOne(key, text, integer);
    if (rc == SQLITE_OK) rc = mImpl->run("COMMIT");
    if (rc != SQLITE_OK) {
        if (!sqlite3_get_autocommit(mImpl->db)) mImpl->run("ROLLBACK");
        return rc;
    }
    ENG_LOGI("KeyValueStore: the %zu values that waited are saved", mPending.size());
    mPending.clear();
    mPendingLogged = false;
    return SQLITE_OK;
}

void KeyValueStore::writePending(const char* operation) {
    if (mPending.empty()) return;
    const int rc = writeWithPending(std::string(), nullptr, 0);
    if (rc != SQLITE_OK) notePendingFailure(rc, operation, mPending.begin()->first);
}

void KeyValueStore::notePendingFailure(int rc, const char* operation, const std::string& key) {
    if (isDiskFull(rc)) mNotices |= kNoticeDiskFull;
    if (mPendingLogged) return;
    mPendingLogged = true;
    ENG_LOGE("KeyValueStore::%s: %s not saved: %s; unsaved values are kept until a write succeeds", operation,
             key.c_str(), sqlite3_errstr(rc));
}

bool KeyValueStore::deleteValueForKey(const std::string& key) {
    if (!ensureOpen()) return false;
    mPending.erase(key);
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

bool KeyValueStore::runInTransaction(const std::function<bool()>& writes) {
    if (!ensureOpen()) {
        ENG_LOGE("KeyValueStore::runInTransaction: store not available; nothing saved");
        return false;
    }
    if (!sqlite3_get_autocommit(mImpl->db)) {
        ENG_LOGE("KeyValueStore::runInTransaction: already inside a transaction");
        return false;
    }
    // Values that wait for a write go first: inside the transaction reads would find them while its
    // own writes of the same keys go to the database, and a check of what was written would fail.
    writePending("runInTransaction");
    if (sqlite3_exec(mImpl->db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        ENG_LOGE("KeyValueStore::runInTransaction: cannot begin: %s", mImpl->lastError());
        return false;
    }
    bool ok = writes() && mState == State::Open;
    if (ok && sqlite3_exec(mImpl->db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        ENG_LOGE("KeyValueStore::runInTransaction: commit failed: %s", mImpl->lastError());
        ok = false;
    }
    if (!ok && mState == State::Open && !sqlite3_get_autocommit(mImpl->db))
        sqlite3_exec(mImpl->db, "ROLLBACK", nullptr, nullptr, nullptr);
    return ok;
}

void KeyValueStore::flush() {
    if (!ensureOpen()) return;
    writePending("flush");
    if (int background = mImpl->checkpointer.takeError()) {
        ENG_LOGW("KeyValueStore: background checkpoint failed: %s", sqlite3_errstr(background));
    }
    // A checkpoint already running on the worker holds the checkpoint lock, usually for a few
    // milliseconds, but a large WAL on a loaded machine can take much longer; wait for it (up to
    // a few seconds: flush is rare) rather than leave this flush undone.
    int rc = SQLITE_BUSY;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (true) {
        rc = sqlite3_wal_checkpoint_v2(mImpl->db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        if (rc != SQLITE_BUSY || std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (rc != SQLITE_OK) ENG_LOGW("KeyValueStore::flush: checkpoint failed: %s", mImpl->lastError());
}

}  // namespace eng
