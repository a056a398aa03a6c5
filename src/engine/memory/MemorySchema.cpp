#include "engine/memory/MemorySchema_p.h"

#include "engine/memory/SqliteHandle_p.h"

#include <algorithm>
#include <string_view>

namespace talvik {

namespace {

// The entry table of the current layout, under the name given. The program's own constants are
// the only values written into this SQL.
std::string EntryTableSql(std::string_view name)
{
    return "CREATE TABLE IF NOT EXISTS " + std::string(name) + R"sql( (
    source_language TEXT NOT NULL,
    target_language TEXT NOT NULL,
    source BLOB NOT NULL,
    origin TEXT NOT NULL CHECK (origin IN ('hand', 'service')),
    provider TEXT NOT NULL CHECK ((origin = 'hand') = (provider = '')),
    translation BLOB NOT NULL,
    last_used INTEGER NOT NULL,
    PRIMARY KEY (source, source_language, target_language, origin, provider)
) WITHOUT ROWID;
)sql";
}

std::string TablesSql()
{
    return R"sql(
BEGIN IMMEDIATE;
CREATE TABLE IF NOT EXISTS version (number INTEGER NOT NULL);
INSERT INTO version (number) SELECT )sql"
        + std::to_string(MemoryVersion) + R"sql( WHERE NOT EXISTS (SELECT 1 FROM version);
)sql" + EntryTableSql("entry")
        + "PRAGMA application_id = " + std::to_string(MemoryApplicationId) + R"sql(;
COMMIT;
)sql";
}

// From version 1 to 2: the provider of every service entry is the line service, the only one there
// was. A primary key cannot be changed in place, so the entries move to a new table.
std::string MigrationSql()
{
    return "DROP TABLE IF EXISTS entry_next;\n" + EntryTableSql("entry_next") + R"sql(
INSERT INTO entry_next (source_language, target_language, source, origin, provider, translation,
    last_used)
SELECT source_language, target_language, source, origin,
    CASE origin WHEN 'service' THEN 'baidu' ELSE '' END, translation, last_used FROM entry;
DROP TABLE entry;
ALTER TABLE entry_next RENAME TO entry;
UPDATE version SET number = 2;
)sql";
}

// A database that reads as junk or damaged is set aside; every other error (busy, no access, a
// read error, no memory) leaves it alone.
bool IsDamage(int primaryError)
{
    return primaryError == SQLITE_NOTADB || primaryError == SQLITE_CORRUPT;
}

MemoryCheck Failure(sqlite3* connection, const std::string& path)
{
    const int error = SqlitePrimaryError(connection);
    if (IsDamage(error))
        return { MemoryState::Damaged, sqlite3_errmsg(connection) };
    return { MemoryState::Failed, SqliteErrorText(connection, "无法读取翻译记忆库", path) };
}

// Runs a query that returns one value in its first row; empty when it returns no row or fails.
struct SingleValue {
    bool Ok = false;
    // SQLITE_ERROR for SQL that does not fit the database: a table or column it lacks.
    int Error = SQLITE_OK;
    bool HasRow = false;
    sqlite3_int64 Number = 0;
    std::string Text;
};

SingleValue QueryValue(sqlite3* connection, std::string_view sql)
{
    SingleValue value;
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(connection, sql.data(), static_cast<int>(sql.size()), &raw, nullptr)
        != SQLITE_OK) {
        value.Error = SqlitePrimaryError(connection);
        return value;
    }
    const SqliteStatement statement(raw);
    const int stepped = sqlite3_step(raw);
    value.Ok = stepped == SQLITE_ROW || stepped == SQLITE_DONE;
    value.Error = value.Ok ? SQLITE_OK : SqlitePrimaryError(connection);
    value.HasRow = stepped == SQLITE_ROW;
    if (value.HasRow) {
        value.Number = sqlite3_column_int64(raw, 0);
        value.Text = ColumnBytes(raw, 0);
    }
    return value;
}

MemoryCheck CheckIntegrity(sqlite3* connection, const std::string& path)
{
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(connection, "PRAGMA integrity_check", -1, &raw, nullptr) != SQLITE_OK)
        return Failure(connection, path);
    const SqliteStatement statement(raw);
    std::string firstProblem;
    int stepped = SQLITE_ROW;
    bool sound = true;
    while ((stepped = sqlite3_step(raw)) == SQLITE_ROW) {
        const std::string row = ColumnBytes(raw, 0);
        if (row != "ok" && sound) {
            sound = false;
            firstProblem = row;
        }
    }
    if (stepped != SQLITE_DONE)
        return Failure(connection, path);
    if (!sound) {
        // The notice is one line; SQLite's first finding is enough to say what is wrong.
        std::replace(firstProblem.begin(), firstProblem.end(), '\n', ' ');
        return { MemoryState::Damaged, "integrity_check: " + firstProblem };
    }
    return { MemoryState::Ours, {} };
}

// The version and the entry table of a database that passed its integrity check.
MemoryCheck CheckLayout(sqlite3* connection, const std::string& path)
{
    const SingleValue objects = QueryValue(connection, "SELECT count(*) FROM sqlite_schema");
    const SingleValue application = QueryValue(connection, "PRAGMA application_id");
    if (!objects.Ok || !application.Ok)
        return Failure(connection, path);
    if (objects.Number == 0 && application.Number == 0)
        return { MemoryState::Empty, {} };
    if (application.Number != MemoryApplicationId)
        return { MemoryState::Damaged, "不是本程序的翻译记忆库" };
    const SingleValue version = QueryValue(connection, "SELECT number FROM version");
    if (!version.Ok && version.Error != SQLITE_ERROR)
        return Failure(connection, path);
    if (!version.HasRow || version.Number < 1)
        return { MemoryState::Damaged, "缺少版本号" };
    if (version.Number > MemoryVersion)
        return { MemoryState::Damaged,
            "由较新的程序建立(版本 " + std::to_string(version.Number) + ")" };
    // The columns every version has, and the provider from version 2 on.
    const SingleValue entries = QueryValue(connection,
        version.Number == 1 ? "SELECT source_language, target_language, source, origin, "
                              "translation, last_used FROM entry LIMIT 1"
                            : "SELECT source_language, target_language, source, origin, "
                              "provider, translation, last_used FROM entry LIMIT 1");
    if (!entries.Ok && entries.Error != SQLITE_ERROR)
        return Failure(connection, path);
    if (!entries.Ok)
        return { MemoryState::Damaged, "缺少条目表" };
    return { MemoryState::Ours, {}, static_cast<int>(version.Number) };
}

} // namespace

MemoryCheck CheckMemory(sqlite3* connection, const std::string& path)
{
    if (MemoryCheck integrity = CheckIntegrity(connection, path);
        integrity.State != MemoryState::Ours)
        return integrity;
    return CheckLayout(connection, path);
}

MemoryCheck MigrateMemory(sqlite3* connection, const std::string& path)
{
    // A database that cannot be written stays in its layout and is not used.
    const auto writeFailure = [&](const Result<void>& failed) {
        if (IsDamage(SqlitePrimaryError(connection)))
            return MemoryCheck { MemoryState::Damaged, sqlite3_errmsg(connection) };
        return MemoryCheck { MemoryState::Failed, failed.Error() };
    };
    if (Result<void> begun = ExecuteSql(connection, "BEGIN IMMEDIATE", path); !begun)
        return writeFailure(begun);
    // Looked at again under the write lock: another program may have migrated it meanwhile.
    MemoryCheck check = CheckLayout(connection, path);
    if (check.State == MemoryState::Ours && check.Version == 1) {
        const Result<void> migrated = ExecuteSql(connection, MigrationSql().c_str(), path);
        check = migrated ? CheckLayout(connection, path) : writeFailure(migrated);
    }
    if (check.State != MemoryState::Ours) {
        sqlite3_exec(connection, "ROLLBACK", nullptr, nullptr, nullptr);
        return check;
    }
    if (Result<void> committed = ExecuteSql(connection, "COMMIT", path); !committed) {
        check = writeFailure(committed);
        sqlite3_exec(connection, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    return check;
}

Result<void> CreateMemoryTables(sqlite3* connection, const std::string& path)
{
    const Result<void> created = ExecuteSql(connection, TablesSql().c_str(), path);
    if (!created && !sqlite3_get_autocommit(connection))
        sqlite3_exec(connection, "ROLLBACK", nullptr, nullptr, nullptr);
    return created;
}

bool UseWriteAheadLog(sqlite3* connection)
{
    return QueryValue(connection, "PRAGMA journal_mode = WAL").Text == "wal";
}

} // namespace talvik
