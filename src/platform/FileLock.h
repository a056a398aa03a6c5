#pragma once

#include <string>
#include <system_error>

namespace talvik {

// Advisory whole-file locks (flock) that tell a file a running process is still writing from one
// whose writer has gone: the system drops a lock when its holder exits or is killed.

// Takes the exclusive lock without waiting; EWOULDBLOCK when another open file holds a lock.
std::error_code TryLockExclusive(int descriptor);

// True when another open file of any process holds the exclusive lock on the file at `path`.
bool IsLockedElsewhere(const std::string& path);

} // namespace talvik
