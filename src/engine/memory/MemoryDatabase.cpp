#include "engine/memory/TranslationMemory_p.h"

namespace talvik {

namespace {

// Parameters: ?1 source language, ?2 target language, ?3 source text, ?4 origin, ?5 translation,
// ?6 time, ?7 provider. 'hand' sorts before 'service', so the first row found is the one that
// wins; of the service entries only the given provider's count.
constexpr const char* FindSql = "SELECT translation, origin, last_used FROM entry "
                                "WHERE source_language = ?1 AND target_language = ?2 "
                                "AND source = ?3 AND (origin = 'hand' OR provider = ?7) "
                                "ORDER BY origin LIMIT 1";
constexpr const char* RenewUseSql = "UPDATE entry SET last_used = ?6 "
                                    "WHERE source_language = ?1 AND target_language = ?2 "
                                    "AND source = ?3 AND origin = ?4 AND provider = ?7 "
                                    "AND last_used < ?6";
constexpr const char* FindServiceSql = "SELECT translation FROM entry "
                                       "WHERE source_language = ?1 AND target_language = ?2 "
                                       "AND source = ?3 AND origin = 'service' AND provider = ?7";
constexpr const char* PutEntrySql
    = "INSERT INTO entry (source_language, target_language, source, origin, provider, "
      "translation, last_used) VALUES (?1, ?2, ?3, ?4, ?7, ?5, ?6) "
      "ON CONFLICT (source, source_language, target_language, origin, provider) "
      "DO UPDATE SET translation = excluded.translation, last_used = excluded.last_used";
constexpr const char* RemoveHandSql = "DELETE FROM entry "
                                      "WHERE source_language = ?1 AND target_language = ?2 "
                                      "AND source = ?3 AND origin = 'hand'";

OpenedMemory Failed(std::string text)
{
    return { MemoryState::Failed, nullptr, std::move(text), {} };
}

Result<void> PrepareAll(MemoryDatabase& database)
{
    sqlite3* connection = database.Connection.get();
    const std::pair<SqliteStatement*, const char*> statements[] = {
        { &database.BeginRead, "BEGIN DEFERRED" },
        { &database.BeginWrite, "BEGIN IMMEDIATE" },
        { &database.Commit, "COMMIT" },
        { &database.Rollback, "ROLLBACK" },
        { &database.Find, FindSql },
        { &database.RenewUse, RenewUseSql },
        { &database.FindService, FindServiceSql },
        { &database.PutEntry, PutEntrySql },
        { &database.RemoveHand, RemoveHandSql },
    };
    for (const auto& [statement, sql] : statements) {
        Result<SqliteStatement> prepared = PrepareStatement(connection, sql, database.Path);
        if (!prepared)
            return Result<void>::Failure(prepared.Error());
        *statement = std::move(prepared).Value();
    }
    return {};
}

// Checks the database; makes the tables in an empty one and checks it again, and brings one of an
// older layout to the current one.
MemoryCheck CheckOrFill(sqlite3* connection, const std::string& path)
{
    MemoryCheck check = CheckMemory(connection, path);
    if (check.State == MemoryState::Ours && check.Version < MemoryVersion)
        return MigrateMemory(connection, path);
    if (check.State == MemoryState::Empty) {
        // The log is chosen before the first table is written, so even that write is logged.
        UseWriteAheadLog(connection);
        if (Result<void> created = CreateMemoryTables(connection, path); !created)
            return { MemoryState::Failed, created.Error() };
        check = CheckMemory(connection, path);
        if (check.State == MemoryState::Empty)
            return { MemoryState::Failed, "无法在翻译记忆库 " + path + " 中建表" };
    }
    return check;
}

} // namespace

OpenedMemory OpenMemoryDatabase(const std::string& path)
{
    auto database = std::make_unique<MemoryDatabase>();
    database->Path = path;
    const MemoryFileIdentity file = IdentityOf(path);
    sqlite3* raw = nullptr;
    // The file was made beforehand with the owner's mode; SQLite is never to make it. A link at
    // its name is refused here too, should one appear after the file was checked.
    const int opened = sqlite3_open_v2(path.c_str(), &raw,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX, nullptr);
    database->Connection.reset(raw);
    sqlite3* connection = database->Connection.get();
    if (opened != SQLITE_OK)
        return Failed(SqliteErrorText(connection, "无法打开翻译记忆库", path));
    sqlite3_busy_timeout(connection, BusyMilliseconds);

    MemoryCheck check = CheckOrFill(connection, path);
    if (check.State != MemoryState::Ours) {
        // Closing the last connection would copy the log into the file: a database that is not
        // used is left with the bytes it had.
        sqlite3_db_config(connection, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        return { check.State, nullptr, std::move(check.Reason), file };
    }
    // A database that cannot be written stays in the mode it has; its lookups still work.
    UseWriteAheadLog(connection);
    // With the log, a commit is safe from a killed program without a flush to the disk; only a
    // power cut may lose the last commits, never the database. A run looks its names up all over
    // the table: a page cache of up to 64 MiB (SQLite's default is 2 MiB) holds most of a memory
    // of a million entries, and takes only the pages read.
    if (Result<void> set
        = ExecuteSql(connection, "PRAGMA synchronous = NORMAL; PRAGMA cache_size = -65536", path);
        !set)
        return Failed(set.Error());
    if (Result<void> prepared = PrepareAll(*database); !prepared)
        return Failed(prepared.Error());
    return { MemoryState::Ours, std::move(database), {}, {} };
}

MemoryTransaction::MemoryTransaction(MemoryDatabase& database, Kind kind)
    : Database(database)
    , What(kind)
{
    sqlite3_stmt* begin = (kind == Kind::Read ? Database.BeginRead : Database.BeginWrite).get();
    Started = StepToEnd(begin);
}

MemoryTransaction::~MemoryTransaction()
{
    // A failed COMMIT may leave the transaction open; a rollback then ends it.
    if (Started && !sqlite3_get_autocommit(Database.Connection.get()))
        static_cast<void>(StepToEnd(Database.Rollback.get()));
}

Result<void> MemoryTransaction::Commit()
{
    if (!Started)
        return Result<void>::Failure(ErrorText());
    if (!StepToEnd(Database.Commit.get()))
        return Result<void>::Failure(ErrorText());
    Started = false;
    return {};
}

std::string MemoryTransaction::ErrorText() const
{
    return SqliteErrorText(Database.Connection.get(),
        What == Kind::Read ? "无法读取翻译记忆库" : "无法写入翻译记忆库", Database.Path);
}

} // namespace talvik
