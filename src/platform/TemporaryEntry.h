#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <system_error>

namespace talvik {

// Makes an entry at the name it is given; EEXIST when the name is taken.
using EntryMaker = std::function<std::error_code(const std::string& path)>;

// Creates an entry under a fresh hidden name in the folder of `path`, for writing something that
// will later be renamed over `path`. Names already taken (EEXIST) are tried again with another
// name. On success `temporary` holds the name used.
[[nodiscard]] std::error_code CreateTemporaryBeside(
    const std::string& path, const EntryMaker& create, std::string& temporary);

// The process that made a temporary name of CreateTemporaryBeside; nothing for any other name.
std::optional<pid_t> TemporaryEntryMaker(std::string_view name);

// True unless the process is known to have ended: a process of another user counts as running.
bool ProcessIsRunning(pid_t process);

} // namespace talvik
