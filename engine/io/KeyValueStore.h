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
// A database that turns out corrupt or unreadable is logged, renamed with a ".corrupt-<timestamp>"
// suffix (kept for inspection) and replaced by a fresh, empty store. When even that fails the store
// is unavailable: shared() returns nullptr and every operation returns its default.
#pragma once

#include <functional>
#include <memory>
#include <string>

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
    // Points the store at a database in dir (created when missing); for tests and tools.
    bool resetForTests(const std::string& dir);

    // Full path of the database file in use (empty before the first open).
    const std::string& databasePath() const { return mPath; }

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

    std::unique_ptr<Impl> mImpl;
    State mState = State::NotOpened;
    std::string mDirectory;  // empty: the writable path at open time
    std::string mPath;
};

}  // namespace eng
