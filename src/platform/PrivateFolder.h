#pragma once

#include <string>
#include <sys/types.h>
#include <system_error>

namespace talvik {

// Makes a folder that only its owner may enter (mode 0700), making any missing parent the same
// way, each new folder flushed into its parent. An existing folder of ours that others may enter
// is closed to them. On failure the error comes back and `failedPath` names the folder it
// concerns.
[[nodiscard]] std::error_code MakePrivateFolder(const std::string& path, std::string& failedPath);

// The user this thread acts as on the file system: the owner of what it creates, and the one whose
// own files and folders are trusted. Almost always the effective user; a thread of a root program
// may act as another one.
uid_t FileSystemUser();

} // namespace talvik
