#pragma once

#include "platform/FileDescriptor.h"

#include <string>
#include <system_error>

namespace talvik {

// An advisory lock that keeps programs cooperating through one lock file from working on the
// same thing at once. The lock file is made when missing and stays; the lock is held for as long
// as `held` keeps the descriptor open.
//
// Waits until no one else holds the lock. A symbolic link at the lock's name is refused rather
// than followed, so a planted link cannot make us create a file elsewhere.
[[nodiscard]] std::error_code LockExclusively(const std::string& lockPath, FileDescriptor& held);

} // namespace talvik
