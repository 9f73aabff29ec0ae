// The persistent key-value store for per-player state: typed integer and text values under string
// keys, kept in one SQLite database "zigwalk.db" in the writable path.
//
// Durability: the database runs in WAL journal mode with synchronous=NORMAL. Every setter commits
// its own transaction before it returns, and a commit in WAL mode has been written to the WAL file
// (the kernel's page cache) by then, so a write that has returned survives a crash or kill of the
// game; only the fsync is deferred to checkpoints. A power loss may therefore lose the writes since
// the last checkpoint or flush(), but WAL's checksummed frames mean it never corrupts the store.
// This keeps a write far below a frame's budget (no fsync per write). Checkpoints, which do sync,
// run on a worker thread with its own connection, so they do not stall the main thread either.
// Everything else is main-thread only; do not fork while the store is open.
//
// A database that turns out corrupt or unreadable, or whose kv table has another shape than ours
// (columns key and value, key the primary key), or that holds only tables of something else, is
// logged, renamed with a ".corrupt-<timestamp>" suffix (kept for inspection) and replaced by a fresh,
// empty store. When even that fails the store is unavailable: shared() returns nullptr and every
// operation returns its default.
//
// Reads take a value for what it says: an integer stored as a number in text ("4321") or as a real
// (4321.0) reads as that integer, an integer read as a text gives its digits. A value that cannot be
// read as the type asked for (a word where a number belongs, a blob, a number out of range) is first
// copied to "<key>.unreadable" (the raw value, untouched) so that the write that follows cannot
// destroy it.
//
// A write that fails (a full disk, an I/O error) is kept in memory: reads of the key return it, and
// it is written with the next write that succeeds, in the same transaction, or at the latest by
// flush() or close(). The failure is logged once until the writes go through again.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class KeyValueStore {
public:
    static constexpr const char* kDatabaseName = "zigwalk.db";

    // The process-wide store; opened on first use. Always returns the object, even when the
    // database is unavailable (operations then log and return defaults).
    static KeyValueStore& instance();
    // The store when it is open and usable, otherwise nullptr ("userDefault not available").
    static KeyValueStore* shared();

    // Opens the store now if it has not been opened yet; true when usable.
    bool isAvailable();

    // Reads return defaultValue when the key is absent, the store is unavailable, or the stored
    // value has the other type (an integer read of a text value and vice versa).
    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = std::string());
    // Booleans are stored as the integers 0 and 1; any non-zero integer reads as true.
    bool getBoolForKey(const std::string& key, bool defaultValue = false);

    // Each write is committed before it returns; false (with a log line) when it failed.
    bool setIntegerForKey(const std::string& key, int value);
    bool setStringForKey(const std::string& key, const std::string& value);
    bool setBoolForKey(const std::string& key, bool value);
    bool deleteValueForKey(const std::string& key);
    bool hasKey(const std::string& key);

    // Runs `writes` (setters of this store) as one transaction: all of them are stored or, when
    // `writes` returns false or the commit fails, none. Not nestable. False when nothing was stored.
    bool runInTransaction(const std::function<bool()>& writes);

    // Checkpoints the WAL into the database file, syncing it: everything written so far then also
    // survives a power loss. Cheap enough for the end of a run, not meant for every frame.
    void flush();

    // Clean shutdown: finalises statements and closes the database (which checkpoints it). After
    // close() the store stays closed (shared() returns nullptr) until reopen().
    void close();
    // Closes and opens again in the same directory (the writable path unless resetForTests chose
    // another); true when the store is usable.
    bool reopen();
    // Points the store at a database in dir (created when missing) and forgets the notices handed
    // out; for tests and tools.
    bool resetForTests(const std::string& dir);
    // Closes the store and forgets everything of the database it had (directory, notices, files
    // moved aside): the next use opens the writable path of that time, as a fresh process would.
    // For tests that start several games in one process.
    void forgetForTests();

    // Full path of the database file in use (empty before the first open).
    const std::string& databasePath() const { return mPath; }
    // The databases this process moved aside (found damaged at an open or during use), oldest
    // first, each with its WAL beside it as "<path>-wal". Other tables kept in the same file (the
    // desktop store's purchase ledger) carry over what must not be lost from there.
    const std::vector<std::string>& movedAside() const { return mMovedAside; }

    // What the player should be told about their saves, as flags. Each flag is handed out once per
    // process, by the first takeNotices() after it happened.
    enum Notice : unsigned {
        kNoticeNone = 0,
        kNoticeKeptAside = 1,  // a database moved aside or a value kept aside as unreadable
        kNoticeDiskFull = 2,   // a write failed because the disk is full
    };
    unsigned takeNotices();
    // For readers above the store that keep an unreadable record aside themselves.
    void reportKeptAside() { mNotices |= kNoticeKeptAside; }
    // Writes that failed and wait in memory for the next successful write.
    size_t pendingWrites() const { return mPending.size(); }

    ~KeyValueStore();

private:
    KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    enum class State { NotOpened, Open, Closed, Unavailable };
    struct Impl;
    struct Value;

    bool ensureOpen();
    bool open();
    // Reads one key; false when the store failed (out.kind is then Missing).
    bool lookup(const std::string& key, const char* operation, Value& out);
    bool setValue(const std::string& key, const std::string* text, int integer, const char* operation);
    // Moves a database found corrupt during use aside and starts fresh; true when the store is usable.
    bool recoverFromCorruption(const char* operation);
    // Copies the raw value of key to "<key>.unreadable" (or a timestamped name when that is taken).
    void keepAside(const std::string& key, const char* why);
    // Writes the pending values, then the given one, in one transaction; SQLite's result code.
    int writeWithPending(const std::string& key, const std::string* text, int integer);
    // Tries the pending writes alone (flush, close).
    void writePending(const char* operation);
    void notePendingFailure(int rc, const char* operation, const std::string& key);

    std::unique_ptr<Impl> mImpl;
    State mState = State::NotOpened;
    std::string mDirectory;  // empty: the writable path at open time
    std::string mPath;

    struct PendingValue {
        bool isText = false;
        int integer = 0;
        std::string text;
    };
    std::map<std::string, PendingValue> mPending;
    bool mPendingLogged = false;
    unsigned mNotices = kNoticeNone;
    unsigned mNoticesTaken = kNoticeNone;
    std::vector<std::string> mMovedAside;
};

}  // namespace eng
