/*
 * Runs a string of SQL statements one after another through SQLite's prepare, step and finalize,
 * keeping the first value it meets and stopping at the first error.
 */
#include "tests/support/SqlHelper.h"

#include <sqlite3.h>

namespace zwtest {

std::string sql(const std::string& path, const std::string& statements) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        std::string error = std::string("error: ") + (db ? sqlite3_errmsg(db) : "out of memory");
        // SQLite usually hands back a handle even when opening fails, so its message is copied
        // first and the handle closed after; closing null does nothing.
        sqlite3_close(db);
        return error;
    }
    sqlite3_busy_timeout(db, 2000);
    std::string first;
    bool haveFirst = false;
    const char* rest = statements.c_str();
    std::string error;
    while (rest && *rest) {
        sqlite3_stmt* stmt = nullptr;
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(db, rest, -1, &stmt, &tail) != SQLITE_OK) {
            error = std::string("error: ") + sqlite3_errmsg(db);
            break;
        }
        // tail points just past the statement compiled, so the loop ends at the string's
        // terminator.
        rest = tail;
        if (!stmt) continue;  // whitespace or a comment
        int rc;
        // Stepping goes on after the first row so that the statement runs to its end.
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            if (!haveFirst) {
                const unsigned char* text = sqlite3_column_text(stmt, 0);
                first = text ? reinterpret_cast<const char*>(text) : "NULL";
                haveFirst = true;
            }
        }
        if (rc != SQLITE_DONE) error = std::string("error: ") + sqlite3_errmsg(db);
        sqlite3_finalize(stmt);
        if (!error.empty()) break;
    }
    sqlite3_close(db);
    return error.empty() ? first : error;
}

}  // namespace zwtest
