// Raw SQL on a database file, for tests that seed or inspect the key-value store behind its back.
#pragma once

#include <string>

namespace zwtest {

// Runs the statements on the database at path (created when missing). Returns the first column of
// the first row as text (empty without rows, "NULL" for a null), or "error: ..." when it fails.
std::string sql(const std::string& path, const std::string& statements);

}  // namespace zwtest
