#pragma once

#include <string>

namespace talvik::test {

// The entry table of the translation memory's first layout (version 1), before providers, as an
// older program made it: for tests and measurements of its migration.
inline std::string FirstLayoutEntryTable(const std::string& name)
{
    return "CREATE TABLE " + name + R"sql( (
    source_language TEXT NOT NULL,
    target_language TEXT NOT NULL,
    source BLOB NOT NULL,
    origin TEXT NOT NULL CHECK (origin IN ('hand', 'service')),
    translation BLOB NOT NULL,
    last_used INTEGER NOT NULL,
    PRIMARY KEY (source, source_language, target_language, origin)
) WITHOUT ROWID;
)sql";
}

} // namespace talvik::test
