#include "platform/FileLock.h"

#include "platform/Result.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>

namespace talvik {

namespace {

// flock, tried again when a signal cut it short.
int Flock(int descriptor, int operation)
{
    int result = 0;
    do
        result = flock(descriptor, operation);
    while (result != 0 && errno == EINTR);
    return result;
}

} // namespace

std::error_code LockExclusively(const std::string& lockPath, FileDescriptor& held)
{
    // Read access is all flock needs, so a lock file someone else made can be shared.
    FileDescriptor lock(open(lockPath.c_str(),
        O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK, 0644));
    if (!lock.Valid())
        return LastSystemError();
    if (Flock(lock.Get(), LOCK_EX) != 0)
        return LastSystemError();
    held = std::move(lock);
    return {};
}

std::error_code TryLockExclusive(int descriptor)
{
    return Flock(descriptor, LOCK_EX | LOCK_NB) == 0 ? std::error_code() : LastSystemError();
}

bool IsLockedElsewhere(const std::string& path)
{
    const FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (!file.Valid())
        return false;
    // A shared lock of our own goes with the descriptor.
    return Flock(file.Get(), LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

} // namespace talvik
