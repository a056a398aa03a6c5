#pragma once

#include <string>

namespace talvik {

// True when the path leads to a folder in which this program may make and rename entries: the
// folder is writable and searchable for the effective user, and its file system is not mounted
// read-only.
bool IsWritableFolder(const std::string& folder);

// True when an entry has this name; a link counts as itself, whether or not its target exists.
bool EntryExists(const std::string& path);

} // namespace talvik
