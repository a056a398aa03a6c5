#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace talvik {

// cfg.ini beside the executable: the service id and key, the name template and the positions of
// the two language lists. Every entry is declared once, in ConfigEntries, which both the load and
// the save go through in table order.

struct ConfigEntry {
    const char* Section;
    const char* Key;
    const char* Default;
};

inline constexpr std::array<ConfigEntry, 5> ConfigEntries { {
    { "API", "ID", "" },
    { "API", "KEY", "" },
    { "CONFIG", "SAVE", "{翻}_{原}" },
    { "CONFIG", "FROM", "auto" },
    { "CONFIG", "TO", "zh" },
} };

// The five values in table order; FromText and ToText are list positions as decimal text.
struct ConfigValues {
    std::string AppId;
    std::string AppKey;
    std::string NameTemplate;
    std::string FromText;
    std::string ToText;
};

// Where the file and the user's key folder are. The program uses Default(); tests use their own.
struct ConfigLocation {
    std::string FilePath;
    std::string KeyFolder;

    static ConfigLocation Default();
};

// A configuration file larger than this is no configuration file; it is left alone.
inline constexpr std::size_t MaxConfigFileBytes = 16 * 1024 * 1024;

// The executable's folder followed by "/cfg.ini"; the working directory plays no part.
std::string ConfigFilePath();

// Reads the five entries with their defaults and deciphers the key. Never fails: whatever cannot
// be read (no file, a folder, no access, damage) gives the default of its entry.
ConfigValues LoadConfig(const ConfigLocation& location);

// Writes every value that is not empty, the key enciphered, in one atomic replacement of the
// file; empty values leave their entries as they are, except that a key found in the clear is
// stored enciphered. On failure the file is untouched and
// false comes back with an error text.
bool SaveConfig(const ConfigLocation& location, const ConfigValues& values, std::string& error);

} // namespace talvik
