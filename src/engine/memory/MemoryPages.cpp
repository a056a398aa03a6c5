#include "engine/memory/TranslationMemory.h"

#include "engine/memory/TranslationMemory_p.h"

#include <string_view>
#include <vector>

namespace talvik {

namespace {

// The texts the window shows of an entry, made where the filter reads them, so that the filter
// finds what is shown.
constexpr const char* LanguagesText = "(source_language || ' → ' || target_language)";
constexpr const char* OriginText
    = "(CASE origin WHEN 'hand' THEN '手改' ELSE '服务(' || provider || ')' END)";
constexpr const char* LastUseText
    = "strftime('%Y-%m-%d %H:%M', last_used, 'unixepoch', 'localtime')";

// Parameters of a page: ?1 the filter's pattern, ?2 to ?6 the key the page goes on after (as
// BindKey binds it), ?7 the number of rows.
enum PageParameter { Pattern = 1, AfterKey = 2, Rows = 7 };

// Whether a filter may be part of a time as LastUseText writes it. Formatting the time of every
// entry costs more than all other columns together, and a filter with a letter in it finds none.
bool MayBeTime(std::string_view filter)
{
    return filter.find_first_not_of("0123456789-: ") == std::string_view::npos;
}

// The page's SQL, from the program's own texts alone; what the user typed is bound.
std::string PageSql(std::string_view filter, bool after)
{
    std::string sql = std::string("SELECT source_language, target_language, source, origin, "
                                  "provider, translation, last_used, ")
        + LanguagesText + ", " + OriginText + ", " + LastUseText + " FROM entry WHERE 1";
    if (!filter.empty()) {
        // LIKE finds nothing in a blob: the names are read as the text they hold.
        std::vector<const char*> shown { "CAST(source AS TEXT)", "CAST(translation AS TEXT)",
            LanguagesText, OriginText };
        if (MayBeTime(filter))
            shown.push_back(LastUseText);
        sql += " AND (";
        for (const char* column : shown) {
            if (column != shown.front())
                sql += " OR ";
            sql += std::string(column) + " LIKE ?1 ESCAPE '\\'";
        }
        sql += ")";
    }
    // The primary key's order: a page is a range of it, never a sort, wherever it begins.
    if (after)
        sql += " AND (source, source_language, target_language, origin, provider)"
               " > (?4, ?2, ?3, ?5, ?6)";
    sql += " ORDER BY source, source_language, target_language, origin, provider LIMIT ?7";
    return sql;
}

// The LIKE pattern of a text found anywhere in a column: its own "%", "_" and "\" stand for
// themselves.
std::string ContainsPattern(std::string_view text)
{
    std::string pattern = "%";
    for (const char c : text) {
        if (c == '%' || c == '_' || c == '\\')
            pattern += '\\';
        pattern += c;
    }
    return pattern + "%";
}

// SQLite asks this every few thousand steps of a read; a read whose page is no longer wanted ends
// with SQLITE_INTERRUPT.
int StopAsked(void* stop)
{
    return IsSet(static_cast<const ManualResetEvent*>(stop)) ? 1 : 0;
}

// Looks at the request's stop while it lives, and at nothing once it is gone.
class StopWatch {
public:
    StopWatch(sqlite3* connection, const ManualResetEvent* stop)
        : Connection(connection)
    {
        if (stop != nullptr)
            sqlite3_progress_handler(
                connection, 10000, &StopAsked, const_cast<void*>(static_cast<const void*>(stop)));
    }
    ~StopWatch() { sqlite3_progress_handler(Connection, 0, nullptr, nullptr); }
    StopWatch(const StopWatch&) = delete;
    StopWatch& operator=(const StopWatch&) = delete;

private:
    sqlite3* Connection;
};

// Binds the key's languages, source, origin and provider to the parameters from `language` on.
bool BindKey(sqlite3_stmt* statement, const MemoryEntryKey& key, int language)
{
    return BindText(statement, language, key.SourceLanguage)
        && BindText(statement, language + 1, key.TargetLanguage)
        && BindBlob(statement, language + 2, key.Source)
        && BindText(statement, language + 3, key.Hand ? HandOrigin : ServiceOrigin)
        && BindText(statement, language + 4, key.Provider);
}

MemoryEntry EntryOf(sqlite3_stmt* statement)
{
    MemoryEntry entry;
    entry.Key.SourceLanguage = ColumnBytes(statement, 0);
    entry.Key.TargetLanguage = ColumnBytes(statement, 1);
    entry.Key.Source = ColumnBytes(statement, 2);
    entry.Key.Hand = ColumnBytes(statement, 3) == HandOrigin;
    entry.Key.Provider = ColumnBytes(statement, 4);
    entry.Translation = ColumnBytes(statement, 5);
    entry.LastUsed = sqlite3_column_int64(statement, 6);
    entry.Languages = ColumnBytes(statement, 7);
    entry.Origin = ColumnBytes(statement, 8);
    entry.LastUse = ColumnBytes(statement, 9);
    return entry;
}

} // namespace

Result<MemoryPage> TranslationMemory::ListEntries(const MemoryPageRequest& request)
{
    using Listed = Result<MemoryPage>;
    MemoryPage page;
    if (request.Limit == 0)
        return page;
    const std::lock_guard lock(Database->Lock);
    MemoryTransaction read(*Database, MemoryTransaction::Kind::Read);
    if (!read.Began())
        return Listed::Failure(read.ErrorText());
    Result<SqliteStatement> prepared = PrepareStatement(Database->Connection.get(),
        PageSql(request.Filter, request.After.has_value()), Database->Path);
    if (!prepared)
        return Listed::Failure(prepared.Error());
    sqlite3_stmt* statement = prepared.Value().get();
    const std::string pattern = ContainsPattern(request.Filter);
    // One row more than asked tells whether more follow.
    if ((!request.Filter.empty() && !BindText(statement, Pattern, pattern))
        || (request.After && !BindKey(statement, *request.After, AfterKey))
        || sqlite3_bind_int64(statement, Rows, static_cast<sqlite3_int64>(request.Limit) + 1)
            != SQLITE_OK)
        return Listed::Failure(read.ErrorText());
    int stepped = SQLITE_ROW;
    {
        const StopWatch watch(Database->Connection.get(), request.Stop);
        while ((stepped = sqlite3_step(statement)) == SQLITE_ROW) {
            if (page.Entries.size() == request.Limit) {
                page.More = true;
                break;
            }
            page.Entries.push_back(EntryOf(statement));
        }
    }
    if (stepped != SQLITE_ROW && stepped != SQLITE_DONE)
        return Listed::Failure(read.ErrorText());
    sqlite3_reset(statement);
    if (Result<void> ended = read.Commit(); !ended)
        return Listed::Failure(ended.Error());
    return page;
}

Result<std::size_t> TranslationMemory::DeleteEntries(std::span<const MemoryEntryKey> keys)
{
    using Deleted = Result<std::size_t>;
    if (keys.empty())
        return std::size_t { 0 };
    const std::lock_guard lock(Database->Lock);
    MemoryTransaction write(*Database, MemoryTransaction::Kind::Write);
    if (!write.Began())
        return Deleted::Failure(write.ErrorText());
    sqlite3* connection = Database->Connection.get();
    Result<SqliteStatement> prepared = PrepareStatement(connection,
        "DELETE FROM entry WHERE source_language = ?1 AND target_language = ?2 AND source = ?3 "
        "AND origin = ?4 AND provider = ?5",
        Database->Path);
    if (!prepared)
        return Deleted::Failure(prepared.Error());
    sqlite3_stmt* statement = prepared.Value().get();
    std::size_t deleted = 0;
    for (const MemoryEntryKey& key : keys) {
        if (!BindKey(statement, key, 1) || !StepToEnd(statement))
            return Deleted::Failure(write.ErrorText());
        deleted += static_cast<std::size_t>(sqlite3_changes(connection));
    }
    if (Result<void> committed = write.Commit(); !committed)
        return Deleted::Failure(committed.Error());
    return deleted;
}

} // namespace talvik
