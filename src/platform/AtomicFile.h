#pragma once

#include "platform/FileErrorText.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace talvik {

// Whole-file reads and writes for small files such as the configuration file.

// The folder a file path names the file in: the text before the last "/", "/" for a file in the
// root, "." for a bare name.
std::string FolderOfFile(const std::string& path);

// The file a write to path replaces: where the symbolic links at the name lead, even when the
// last target does not exist yet, else the path itself; its folder written without links, "."
// or "..".
std::string WriteTarget(const std::string& path);

enum class ReadOutcome { Read, Missing, Failed };

// Reads the whole file. Missing when nothing exists at the path; Failed (with an error text) when
// something is there that cannot be read as a file: a folder, no access, or more than maxBytes.
[[nodiscard]] ReadOutcome ReadWholeFile(
    const std::string& path, std::size_t maxBytes, std::string& bytes, std::string& error);

// Writes the bytes, flushed to the disk, to a new file of the given mode under a fresh hidden
// name in path's folder, and hands back that name. On failure nothing is left behind.
[[nodiscard]] bool WriteTemporaryFile(const std::string& path, std::string_view bytes, mode_t mode,
    std::string& temporary, std::string& error);

// Replaces the file's contents all at once: writes a temporary file in the same folder, flushes
// it to the disk and renames it over the old one, so a crash or a full disk leaves either the
// old file or the new one, never a mix. A symbolic link is followed (WriteTarget) and its target
// replaced, or made when it does not exist yet. The old file's permission bits are kept; a new
// file gets 0666 less the umask. On failure the old file is untouched and false comes back with
// an error text.
[[nodiscard]] bool ReplaceFileAtomically(
    const std::string& path, const std::string& bytes, std::string& error);

} // namespace talvik
