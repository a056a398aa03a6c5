#pragma once

#include "engine/memory/TranslationMemory.h"

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace talvik::test {

using MemoryEntries = std::vector<std::pair<std::string, std::string>>;

// The scope of the languages for the provider runs ask so far.
inline MemoryScope Scope(std::string_view from, std::string_view to)
{
    return { std::string(from), std::string(to), "baidu" };
}

// The translations of a lookup's answers, without whose they are.
inline std::vector<std::optional<std::string>> TranslationsOf(
    const std::vector<std::optional<MemoryAnswer>>& answers)
{
    std::vector<std::optional<std::string>> translations;
    translations.reserve(answers.size());
    for (const std::optional<MemoryAnswer>& answer : answers)
        translations.push_back(
            answer ? std::optional<std::string>(answer->Translation) : std::nullopt);
    return translations;
}

// The memory at the path; one that cannot be opened ends the test, which reports the reason.
inline TranslationMemory OpenedMemory(const std::string& path)
{
    auto opened = TranslationMemory::Open(path);
    if (!opened)
        throw std::runtime_error(opened.Error());
    return std::move(opened).Value();
}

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
    const auto found = memory.Lookup(Scope(from, to), SourcesOf(entries));
    if (!found)
        return -1;
    long remembered = 0;
    for (std::size_t i = 0; i < entries.size(); ++i)
        remembered += found.Value()[i] && found.Value()[i]->Translation == entries[i].second;
    return remembered;
}

} // namespace talvik::test
