/*
 * Wraps the few SQLite calls the memory makes. It builds error texts that name the database's
 * path, prepares long-lived statements and runs plain SQL. It binds the caller's bytes without
 * copying them, reads column bytes and steps a statement to its end. Because binding uses
 * SQLITE_STATIC, the caller's bytes must stay alive until the statement is stepped and reset.
 */
#include "engine/memory/SqliteHandle_p.h"

#include <limits>

namespace talvik {

namespace {

// SQLite binds NULL for a null pointer, whatever the length; an empty value needs a real one.
const char* NonNullData(std::string_view bytes)
{
    return bytes.empty() ? "" : bytes.data();
}

bool FitsSqlite(std::string_view bytes)
{
    // Lengths past int's maximum are refused here before the cast to int, which could not hold
    // them.
    return bytes.size() <= static_cast<std::size_t>(std::numeric_limits<int>::max());
}

} // namespace

std::string SqliteErrorText(sqlite3* connection, const std::string& what, const std::string& path)
{
    // A null connection has no error message to ask for, so a fixed text stands in its place.
    const char* message = connection != nullptr ? sqlite3_errmsg(connection) : "out of memory";
    return what + " " + path + ": " + message;
}

int SqlitePrimaryError(sqlite3* connection)
{
    // The low byte of an extended code is its primary code: for example, SQLITE_BUSY_SNAPSHOT
    // (517) & 0xff gives 5, which is SQLITE_BUSY.
    return sqlite3_errcode(connection) & 0xff;
}

Result<SqliteStatement> PrepareStatement(
    sqlite3* connection, std::string_view sql, const std::string& path)
{
    sqlite3_stmt* raw = nullptr;
    // The length is passed explicitly, so the SQL text does not need a terminating NUL.
    const int prepared = sqlite3_prepare_v3(connection, sql.data(), static_cast<int>(sql.size()),
        SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    SqliteStatement statement(raw);
    // SQLite gives SQLITE_OK and a null statement for SQL that holds no statement, so that case
    // counts as a failure too.
    if (prepared != SQLITE_OK || statement == nullptr)
        return Result<SqliteStatement>::Failure(
            SqliteErrorText(connection, "无法读取翻译记忆库", path));
    return statement;
}

Result<void> ExecuteSql(sqlite3* connection, const char* sql, const std::string& path)
{
    if (sqlite3_exec(connection, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        return Result<void>::Failure(SqliteErrorText(connection, "无法写入翻译记忆库", path));
    return {};
}

bool BindText(sqlite3_stmt* statement, int index, std::string_view text)
{
    return FitsSqlite(text)
        && sqlite3_bind_text(
               statement, index, NonNullData(text), static_cast<int>(text.size()), SQLITE_STATIC)
        == SQLITE_OK;
}

bool BindBlob(sqlite3_stmt* statement, int index, std::string_view bytes)
{
    return FitsSqlite(bytes)
        && sqlite3_bind_blob(
               statement, index, NonNullData(bytes), static_cast<int>(bytes.size()), SQLITE_STATIC)
        == SQLITE_OK;
}

std::string ColumnBytes(sqlite3_stmt* statement, int column)
{
    const void* bytes = sqlite3_column_blob(statement, column);
    const int size = sqlite3_column_bytes(statement, column);
    // sqlite3_column_blob also gives null for a zero-length value, so NULL and empty both come
    // back empty.
    if (bytes == nullptr || size <= 0)
        return {};
    return std::string(static_cast<const char*>(bytes), static_cast<std::size_t>(size));
}

bool StepToEnd(sqlite3_stmt* statement)
{
    int stepped = SQLITE_ROW;
    // Any rows the statement gives are skipped; the loop stops at SQLITE_DONE or at an error.
    while (stepped == SQLITE_ROW)
        stepped = sqlite3_step(statement);
    // The result comes from the last step's code, not from reset.
    sqlite3_reset(statement);
    return stepped == SQLITE_DONE;
}

} // namespace talvik
