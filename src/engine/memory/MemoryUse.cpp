/*
 * Keeps the memory's clock and writes the "last used" renewals that lookups gathered. The waiting
 * keys are taken out of the database's Used list, sorted and deduplicated, then renewed in one
 * write transaction through the RenewUse statement, all with one timestamp. Its callers hold the
 * database's Lock around it.
 */
#include "engine/memory/TranslationMemory_p.h"

#include <algorithm>
#include <ctime>

namespace talvik {

sqlite3_int64 MemoryNow()
{
    return static_cast<sqlite3_int64>(std::time(nullptr));
}

Result<void> WritePendingUse(MemoryDatabase& database, bool wait)
{
    // Taking the keys out first means they are forgotten whatever happens below; a failed write is
    // not tried again.
    std::vector<MemoryEntryKey> used = std::move(database.Used);
    database.Used.clear();
    if (used.empty())
        return {};
    // A name found several times in a run is written once.
    std::sort(used.begin(), used.end());
    // Sorting puts equal keys next to each other, so unique can drop them: [b, a, b] becomes [a,
    // b].
    used.erase(std::unique(used.begin(), used.end()), used.end());

    sqlite3* connection = database.Connection.get();
    if (!wait)
        sqlite3_busy_timeout(connection, 0);
    Result<void> written;
    {
        MemoryTransaction write(database, MemoryTransaction::Kind::Write);
        sqlite3_stmt* renew = database.RenewUse.get();
        // The time is bound once and never rebound in the loop, so every row gets the same
        // timestamp.
        bool ok = write.Began() && sqlite3_bind_int64(renew, Time, MemoryNow()) == SQLITE_OK;
        for (std::size_t i = 0; ok && i < used.size(); ++i)
            ok = BindText(renew, From, used[i].SourceLanguage)
                && BindText(renew, To, used[i].TargetLanguage)
                && BindBlob(renew, Source, used[i].Source)
                && BindText(renew, Origin, used[i].Hand ? HandOrigin : ServiceOrigin)
                && BindText(renew, Provider, used[i].Provider) && StepToEnd(renew);
        written = ok ? write.Commit() : Result<void>::Failure(write.ErrorText());
        // The bindings point into `used` without copying, and `used` goes when this returns.
        sqlite3_clear_bindings(renew);
    }
    if (!wait)
        sqlite3_busy_timeout(connection, BusyMilliseconds);
    return written;
}

} // namespace talvik
