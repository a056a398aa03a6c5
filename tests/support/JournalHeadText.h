#pragma once

#include "engine/journal/JournalFormat.h"

#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace talvik::test {

// The lines of a new journal up to its last planned rename, whole, as the program writes them a
// piece at a time.
inline std::string JournalHead(
    const JournalHeader& header, const std::vector<JournalEntry>& entries)
{
    std::string text;
    const std::error_code written
        = WriteJournalHead(header, entries, [&text](std::string_view piece) {
              text.append(piece);
              return std::error_code();
          });
    return written ? std::string() : text;
}

} // namespace talvik::test
