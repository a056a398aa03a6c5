#pragma once

#include "platform/ManualResetEvent.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace talvik {

// What the memory window lists of the translation memory, a page at a time: a memory of a million
// entries is never read whole, and its filter runs inside SQLite.

// What names one entry: a page goes on after it, and a deletion names it.
struct MemoryEntryKey {
    std::string SourceLanguage;
    std::string TargetLanguage;
    std::string Source;
    bool Hand = false;
    // The service entry's provider; empty for a hand entry.
    std::string Provider;

    auto operator<=>(const MemoryEntryKey&) const = default;
};

// One entry with the texts the window shows of it, as the filter reads them.
struct MemoryEntry {
    MemoryEntryKey Key;
    std::string Translation;
    // Seconds since 1970.
    std::int64_t LastUsed = 0;
    // "auto → zh".
    std::string Languages;
    // "手改" for the user's own, "服务(<provider>)" for a provider's.
    std::string Origin;
    // The last use in local time, "2024-05-12 14:23".
    std::string LastUse;
};

// At most this many entries on one page.
inline constexpr std::size_t MemoryPageLimit = 500;

struct MemoryPageRequest {
    // Text that one of an entry's columns holds: source, translation, languages, origin or last
    // use as listed, letters of ASCII in either case; empty for every entry. Matched as text,
    // never read as SQL or as a pattern.
    std::string Filter;
    // The page begins after this entry; none: at the first.
    std::optional<MemoryEntryKey> After;
    std::size_t Limit = MemoryPageLimit;
    // Set (from any thread) when the page is no longer wanted: a filter that reads the whole
    // memory then gives up within moments.
    const ManualResetEvent* Stop = nullptr;
};

struct MemoryPage {
    std::vector<MemoryEntry> Entries;
    // More entries match after the last one given.
    bool More = false;
};

} // namespace talvik
