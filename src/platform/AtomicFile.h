#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <system_error>

namespace talvik {

// Whole-file reads and writes for small files such as the configuration file.

// The file a write to path replaces: where the symbolic links at the name lead, even when the
// last target does not exist yet, else the path itself; its folder written without links, "."
// or "..".
std::string WriteTarget(const std::string& path);

// Reads the whole file into `bytes`, which stays empty (no value) when no entry has that name.
// Fails when something is there that cannot be read as a file: EISDIR for a folder, EINVAL for
// a pipe or device, the system's error for no access, EFBIG for more than maxBytes.
[[nodiscard]] std::error_code ReadWholeFile(
    const std::string& path, std::size_t maxBytes, std::optional<std::string>& bytes);

// Writes the bytes, flushed to the disk, to a new file of the given mode under a fresh hidden
// name in path's folder, and gives that name in `temporary`. On failure nothing is left behind.
[[nodiscard]] std::error_code WriteTemporaryFile(
    const std::string& path, std::string_view bytes, mode_t mode, std::string& temporary);

// Replaces the file's contents all at once: writes a temporary file in the same folder, flushes
// it to the disk and renames it over the old one, so a crash or a full disk leaves either the
// old file or the new one, never a mix. A symbolic link is followed (WriteTarget) and its target
// replaced, or made when it does not exist yet. The old file's permission bits are kept; a new
// file gets 0666 less the umask. On failure the old file is untouched.
[[nodiscard]] std::error_code ReplaceFileAtomically(
    const std::string& path, const std::string& bytes);

} // namespace talvik
