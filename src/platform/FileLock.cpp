#include "platform/FileLock.h"

#include "platform/Result.h"

#include <fcntl.h>
#include <sys/file.h>

namespace talvik {

std::error_code LockExclusively(const std::string& lockPath, FileDescriptor& held)
{
    // Read access is all flock needs, so a lock file someone else made can be shared.
    FileDescriptor lock(open(lockPath.c_str(),
        O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK, 0644));
    if (!lock.Valid())
        return LastSystemError();
    while (flock(lock.Get(), LOCK_EX) != 0) {
        if (errno != EINTR)
            return LastSystemError();
    }
    held = std::move(lock);
    return {};
}

} // namespace talvik
