#include "platform/FileLock.h"

#include "platform/FileDescriptor.h"
#include "platform/Result.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>

namespace talvik {

std::error_code TryLockExclusive(int descriptor)
{
    int result = 0;
    do
        result = flock(descriptor, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    return result == 0 ? std::error_code() : LastSystemError();
}

bool IsLockedElsewhere(const std::string& path)
{
    const FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (!file.Valid())
        return false;
    int result = 0;
    do
        result = flock(file.Get(), LOCK_SH | LOCK_NB);
    while (result != 0 && errno == EINTR);
    // A shared lock of our own goes with the descriptor.
    return result != 0 && errno == EWOULDBLOCK;
}

} // namespace talvik
