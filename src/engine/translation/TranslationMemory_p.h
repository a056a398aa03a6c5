#pragma once

#include "engine/translation/MemorySchema.h"
#include "engine/translation/SqliteHandle.h"
#include "platform/Result.h"

#include <memory>
#include <mutex>
#include <string>

namespace talvik {

// How long a program waits for another one holding the write lock before a write fails.
inline constexpr int BusyMilliseconds = 2000;

// The open database behind a TranslationMemory: its connection and the statements prepared once
// for it. Every use holds Lock, so that one connection serves several threads and each
// transaction is one thread's alone.
struct MemoryDatabase {
    std::mutex Lock;
    std::string Path;
    SqliteConnection Connection;

    SqliteStatement BeginRead;
    SqliteStatement BeginWrite;
    SqliteStatement Commit;
    SqliteStatement Rollback;

    SqliteStatement Find;
    SqliteStatement Touch;
    SqliteStatement FindService;
    SqliteStatement PutEntry;
    SqliteStatement RemoveHand;
};

// A database opened and checked: either usable, or damaged with the reason, or failed with the
// text to report.
struct OpenedMemory {
    MemoryState State = MemoryState::Failed;
    std::unique_ptr<MemoryDatabase> Database;
    std::string Reason;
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
