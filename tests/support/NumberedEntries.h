#pragma once

#include "engine/store/FileList.h"

#include <string>
#include <vector>

namespace talvik::test {

// `count` untranslated rows of text files in /data, named "<stem>1.txt", "<stem>2.txt", and so on.
inline std::vector<FileEntry> NumberedEntries(int count, const std::string& stem = "name ")
{
    std::vector<FileEntry> entries;
    for (int i = 1; i <= count; ++i) {
        FileEntry& entry = entries.emplace_back();
        entry.Status = StatusNotTranslated;
        entry.Directory = "/data";
        entry.OldName = stem + std::to_string(i);
        entry.Extension = "txt";
    }
    return entries;
}

} // namespace talvik::test
