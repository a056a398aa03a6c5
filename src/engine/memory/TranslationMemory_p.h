#pragma once

#include "engine/memory/MemoryFile.h"
#include "engine/memory/MemoryPages.h"
#include "engine/memory/MemorySchema_p.h"
#include "engine/memory/SqliteHandle_p.h"
#include "platform/Result.h"

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace talvik {

// Statement parameters, as MemoryDatabase's SQL numbers them.
enum MemoryParameter { From = 1, To, Source, Origin, Translation, Time, Provider };
inline constexpr std::string_view ServiceOrigin = "service";
inline constexpr std::string_view HandOrigin = "hand";

// Seconds since 1970, the memory's time.
sqlite3_int64 MemoryNow();

// How long a program waits for another one holding the write lock before a write fails.
inline constexpr int BusyMilliseconds = 2000;

// The open database behind a TranslationMemory: its connection and the statements prepared once
// for it. Every use holds Lock, so that one connection serves several threads and each
// transaction is one thread's alone.
struct MemoryDatabase {
    std::mutex Lock;
    std::string Path;
    SqliteConnection Connection;
    // The entries lookups found whose "last used" is to be renewed, written together later.
    std::vector<MemoryEntryKey> Used;

    SqliteStatement BeginRead;
    SqliteStatement BeginWrite;
    SqliteStatement Commit;
    SqliteStatement Rollback;

    SqliteStatement Find;
    SqliteStatement RenewUse;
    SqliteStatement FindService;
    SqliteStatement PutEntry;
    SqliteStatement RemoveHand;
};

// Lookups keep at most this many uses waiting; more are written at once.
inline constexpr std::size_t MaxPendingUse = 100000;

// Renews "last used" of the entries in Used in one transaction, and forgets them, written or not:
// the time is only a hint. With `wait` false, a database another program is writing gives up at
// once instead of waiting the busy timeout.
[[nodiscard]] Result<void> WritePendingUse(MemoryDatabase& database, bool wait);

// A database opened and checked: either usable, or damaged with the reason, or failed with the
// text to report.
struct OpenedMemory {
    MemoryState State = MemoryState::Failed;
    std::unique_ptr<MemoryDatabase> Database;
    std::string Reason;
    // The file opened, for setting it aside.
    MemoryFileIdentity File;
};

// Opens the database file (made beforehand), checks it, makes the tables in a new one and
// prepares the statements.
OpenedMemory OpenMemoryDatabase(const std::string& path);

// One transaction on the database, rolled back when it goes uncommitted. A read transaction
// sees one state of the database and never waits for a writer; a write transaction takes the
// write lock at its start, waiting for another writer at most the busy timeout.
class MemoryTransaction {
public:
    enum class Kind { Read, Write };

    MemoryTransaction(MemoryDatabase& database, Kind kind);
    ~MemoryTransaction();
    MemoryTransaction(const MemoryTransaction&) = delete;
    MemoryTransaction& operator=(const MemoryTransaction&) = delete;

    // Whether the transaction began; ErrorText() says why not.
    bool Began() const { return Started; }
    [[nodiscard]] Result<void> Commit();
    // SQLite's text for the connection's last error, with the path; to be taken before the
    // rollback replaces it.
    std::string ErrorText() const;

private:
    MemoryDatabase& Database;
    Kind What;
    bool Started = false;
};

} // namespace talvik
