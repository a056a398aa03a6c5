#pragma once

#include "platform/FileDescriptor.h"

#include <string>
#include <system_error>

namespace talvik {

// Advisory whole-file locks (flock). They keep programs cooperating through one lock file from
// working on the same thing at once, and tell a file a running process is still writing from one
// whose writer has gone: the system drops a lock when its holder exits or is killed.

// Waits until no one else holds the lock of the lock file, made when missing (it stays), and
// hands the held lock back in `held`: it lasts as long as that descriptor stays open. A symbolic
// link at the lock's name is refused rather than followed, so a planted link cannot make us
// create a file elsewhere.
[[nodiscard]] std::error_code LockExclusively(const std::string& lockPath, FileDescriptor& held);

// Takes the exclusive lock of an open file without waiting; EWOULDBLOCK when another open file
// holds a lock.
[[nodiscard]] std::error_code TryLockExclusive(int descriptor);

// True when another open file of any process holds the exclusive lock on the file at `path`.
bool IsLockedElsewhere(const std::string& path);

} // namespace talvik
