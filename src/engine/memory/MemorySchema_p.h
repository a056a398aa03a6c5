#pragma once

#include "platform/Result.h"

#include <cstdint>
#include <sqlite3.h>
#include <string>

namespace talvik {

// The translation memory's tables, and the check that tells a database of ours from one that is
// damaged or foreign.
//
// version(number): one row, the layout's version, so that a later program can migrate it.
// entry: one translation of one source text from one language code into another, with where it
// came from ('service' or 'hand'), the keyword of the provider that gave a service entry (empty
// for a hand entry) and when it was last used (seconds since 1970). Service entries of several
// providers and the user's own may be kept for the same text; a hand entry wins. Texts are blobs,
// so they are compared byte for byte, whatever they hold.
//
// Version 1 had no provider: its service entries all came from the line service ("baidu").

// The layout this program makes and reads. An older one is migrated when opened; a database of a
// higher version is not used.
inline constexpr int MemoryVersion = 2;
// Marks the database file as ours in its header ("TVKM").
inline constexpr std::int32_t MemoryApplicationId = 0x54564b4d;

enum class MemoryState {
    Empty, // a new database without tables: ours to fill
    Ours, // our tables, in a version this program reads
    Damaged, // not a database, damaged, foreign, or of a newer version: to be set aside
    Failed, // could not be looked at now (busy, no access, a read error): left as it is
};

struct MemoryCheck {
    MemoryState State = MemoryState::Failed;
    // Why it is damaged, or the failure's text with the path.
    std::string Reason;
    // The layout's version, for a database of ours.
    int Version = 0;
};

// Runs SQLite's integrity check over the whole database, then looks at what it holds.
MemoryCheck CheckMemory(sqlite3* connection, const std::string& path);

// Brings a database of ours in an older layout to MemoryVersion, in one transaction: all of it or,
// on failure, nothing. A database another program migrated meanwhile is left as it is. Gives the
// check of the layout it ends with.
MemoryCheck MigrateMemory(sqlite3* connection, const std::string& path);

// Makes the tables and writes the version in one transaction. A database another program filled
// meanwhile is left as it is.
[[nodiscard]] Result<void> CreateMemoryTables(sqlite3* connection, const std::string& path);

// Switches the database to write-ahead logging, so that readers and a writer never wait for each
// other and a killed program loses nothing it committed. False when it stays in another mode
// (a read-only database that was never switched).
bool UseWriteAheadLog(sqlite3* connection);

} // namespace talvik
