#pragma once

#include "engine/translation/TranslationMemory.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace talvik::test {

using MemoryEntries = std::vector<std::pair<std::string, std::string>>;

// `count` entries from number `first` on: "<prefix> <n>.txt" translated as "<prefix> 译 <n>".
inline MemoryEntries NumberedEntries(std::string_view prefix, std::size_t first, std::size_t count)
{
    MemoryEntries entries;
    entries.reserve(count);
    for (std::size_t n = first; n < first + count; ++n) {
        const std::string number = std::to_string(n);
        entries.emplace_back(
            std::string(prefix) + " " + number + ".txt", std::string(prefix) + " 译 " + number);
    }
    return entries;
}

inline std::vector<std::string> SourcesOf(const MemoryEntries& entries)
{
    std::vector<std::string> sources;
    sources.reserve(entries.size());
    for (const auto& entry : entries)
        sources.push_back(entry.first);
    return sources;
}

// How many of the entries the memory gives back with their own translation; -1 when the lookup
// fails.
inline long CountRemembered(TranslationMemory& memory, std::string_view from, std::string_view to,
    const MemoryEntries& entries)
{
    const auto found = memory.Lookup(from, to, SourcesOf(entries));
    if (!found)
        return -1;
    long remembered = 0;
    for (std::size_t i = 0; i < entries.size(); ++i)
        remembered += found.Value()[i] == entries[i].second;
    return remembered;
}

} // namespace talvik::test
