#pragma once

#include "platform/Result.h"

#include <memory>
#include <sqlite3.h>
#include <string>
#include <string_view>

namespace talvik {

// Owners of SQLite's handles, and the few calls the translation memory makes through them. A
// connection is closed, and a statement finalized, on every way out; SQLite's own errors become
// texts that name the database's path.

struct SqliteCloser {
    // close_v2 waits for statements still open, so the order in which owners go does not matter.
    void operator()(sqlite3* connection) const { sqlite3_close_v2(connection); }
};
using SqliteConnection = std::unique_ptr<sqlite3, SqliteCloser>;

struct SqliteFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using SqliteStatement = std::unique_ptr<sqlite3_stmt, SqliteFinalizer>;

// "<what> <path>: <SQLite's text for the connection's last error>".
std::string SqliteErrorText(sqlite3* connection, const std::string& what, const std::string& path);

// The connection's last error code without its extended part (SQLITE_BUSY, SQLITE_CORRUPT, ...).
int SqlitePrimaryError(sqlite3* connection);

// Prepares one statement that lives as long as its owner; the SQL is the program's own text.
[[nodiscard]] Result<SqliteStatement> PrepareStatement(
    sqlite3* connection, std::string_view sql, const std::string& path);

// Runs SQL that returns no rows (one or more statements).
[[nodiscard]] Result<void> ExecuteSql(
    sqlite3* connection, const char* sql, const std::string& path);

// Binds bytes as they are, as text or as a blob; the bytes must outlive the statement's next
// step. An empty text binds an empty value, never NULL.
bool BindText(sqlite3_stmt* statement, int index, std::string_view text);
bool BindBlob(sqlite3_stmt* statement, int index, std::string_view bytes);

// A column's bytes as a string, whatever their type; empty for NULL.
std::string ColumnBytes(sqlite3_stmt* statement, int column);

// Runs a statement that has been reset and bound to its end; true when it finished without error.
// The statement is reset again afterwards, so it holds no lock.
bool StepToEnd(sqlite3_stmt* statement);

} // namespace talvik
