#pragma once

#include "engine/memory/MemoryFile.h"
#include "engine/memory/MemoryPages.h"
#include "platform/Result.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace talvik {

struct MemoryDatabase;

// Which entries a call reads and writes: the source language code as chosen ("auto" is a code of
// its own), the target code, and the keyword of the provider whose service entries count
// ("baidu", "openai", "tencent", "deepl"). The user's own entries count whatever the provider.
struct MemoryScope {
    std::string From;
    std::string To;
    std::string Provider;
};

// What the memory knows of a text: its translation, and whether that is the user's own.
struct MemoryAnswer {
    std::string Translation;
    bool Hand = false;

    bool operator==(const MemoryAnswer&) const = default;
};

// The translation memory: every translation a provider gave and every correction the user typed,
// kept in one SQLite database per user, so that a name seen before is answered without asking the
// service again. An entry is keyed by the source language code as chosen ("auto" is a code of its
// own), the target code and the source text as sent, all compared byte for byte; for each key a
// "service" entry of each provider and one "hand" entry may be kept, and the hand entry wins.
//
// Failures are texts and leave the memory usable: a caller that cannot store goes on without the
// memory, and no translation depends on it.
//
// One object may be used from several threads (the translation worker and the window's thread):
// each call holds the object's lock for its whole work, a block of at most a few hundred names.
// Other programs using the same database wait for each other briefly (a busy timeout), never fail
// at once.
class TranslationMemory {
public:
    // Opens the database at `path`, making it (and its folder) when missing. A database that is
    // not one, is damaged, foreign, or of a newer version is moved aside (see SetAsideDamaged) and
    // a new one made; SetAside() then holds the text to show once. Fails with a text only when no
    // usable database can be had: no access, a link at its name, a database busy for too long.
    // Opening reads the whole database once (SQLite's integrity check).
    [[nodiscard]] static Result<TranslationMemory> Open(const std::string& path);

    TranslationMemory(TranslationMemory&&) noexcept;
    TranslationMemory& operator=(TranslationMemory&&) noexcept;
    ~TranslationMemory();

    const std::string& Path() const;
    // What Open did with a database it could not use, for the window to say once; empty when the
    // database was used as it was.
    const std::string& SetAside() const { return SetAsideNotice; }

    // For each text, its remembered translation in the scope (a hand entry wins over the
    // provider's), or nothing. The whole batch is one read, which never waits for a writer, and
    // writes nothing:
    // the entries found whose "last used" is a day old or more are kept in this object, to be
    // renewed together by SaveLastUse (or when the object goes, or when 100,000 are waiting).
    [[nodiscard]] Result<std::vector<std::optional<MemoryAnswer>>> Lookup(
        const MemoryScope& scope, std::span<const std::string> texts);

    // Renews "last used" of the entries lookups found, in one transaction; for the end of a run.
    // Renewing rewrites each entry's page, so one write for a whole run costs far less than one
    // for each block. Those not written (a busy or read-only database) are forgotten: the time is
    // a hint, and a failure here costs no translation.
    [[nodiscard]] Result<void> SaveLastUse();

    // Stores the scope's provider's translations of a block, replacing its older entries of the
    // same keys, in one transaction: all of them or, on failure, none. An empty translation is not
    // stored (it would hide the name from the service for good).
    [[nodiscard]] Result<void> StoreService(const MemoryScope& scope,
        std::span<const std::pair<std::string, std::string>> sourceAndTranslation);

    // Stores the user's own translation of a source text as a hand entry. A translation equal to
    // the entry of the scope's provider, or empty, removes the hand entry instead, so the
    // service's text is used again.
    [[nodiscard]] Result<void> StoreHand(
        const MemoryScope& scope, std::string_view source, std::string_view translation);

    // The entries that show the request's filter text, in the order of their keys, from the one
    // after the request's key on; at most its limit. Reads without waiting for a writer.
    [[nodiscard]] Result<MemoryPage> ListEntries(const MemoryPageRequest& request);

    // Deletes the entries of the keys, in one transaction: all of them or, on failure, none.
    // Gives how many there were; a key of no entry (one deleted meanwhile) counts nothing.
    [[nodiscard]] Result<std::size_t> DeleteEntries(std::span<const MemoryEntryKey> keys);

private:
    TranslationMemory(std::unique_ptr<MemoryDatabase> database, std::string setAside);
    // Renews what is waiting, without waiting for another program; when the object goes.
    void SaveUseQuietly();

    std::unique_ptr<MemoryDatabase> Database;
    std::string SetAsideNotice;
};

} // namespace talvik
