#pragma once

// What the benchmarks of translation runs share: the HTTP library set up as the program sets it
// up, lists of short names to translate, and the count of rows a run translated.

#include "engine/store/FileList.h"
#include "engine/translation/TranslationBlock.h"
#include "service/Network.h"
#include "support/StandInService.h"

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

// Local traffic bypasses proxies; set before the HTTP library is.
struct LocalTrafficOffProxies {
    LocalTrafficOffProxies() { talvik::test::StandInService::KeepOffProxies(); }
};

// The HTTP library, set up once for the benchmark as main() sets it up for the program.
class BenchNetwork : private LocalTrafficOffProxies {
public:
    // False, and says so, when the library could not be set up.
    bool Ready() const
    {
        if (!Scope.Ready())
            std::fprintf(stderr, "the HTTP library could not be set up\n");
        return Scope.Ready();
    }

private:
    talvik::NetworkScope Scope;
};

// Names so short that 100 of them stay within the entry plan's 1,000 characters per request.
inline std::vector<std::string> MakeShortNames(std::size_t count)
{
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "f%04zu", i % 10000);
        names.push_back(name);
    }
    return names;
}

// Untranslated rows of the names, as a listing gives them.
inline std::vector<talvik::FileEntry> MakeEntries(const std::vector<std::string>& names)
{
    std::vector<talvik::FileEntry> entries;
    for (const std::string& name : names) {
        talvik::FileEntry& entry = entries.emplace_back();
        entry.Status = talvik::StatusNotTranslated;
        entry.Directory = "/bench";
        entry.OldName = name;
        entry.Extension = "jpg";
    }
    return entries;
}

// The rows that have a translation from the run.
inline std::size_t TranslatedRows(const talvik::FileList& list)
{
    std::size_t translated = 0;
    for (std::size_t row = 1; row <= list.Count(); ++row) {
        const auto entry = list.Read(row);
        if (entry && entry->Status == talvik::StatusTranslated && !entry->TranslatedName.empty())
            ++translated;
    }
    return translated;
}
