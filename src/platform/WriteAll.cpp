#include "platform/WriteAll.h"

#include <cerrno>
#include <unistd.h>

namespace talvik {

int WriteAll(int descriptor, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = write(descriptor, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return errno;
        // A write that takes nothing without an error would loop forever: the device is full.
        if (written == 0)
            return errno = ENOSPC;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

} // namespace talvik
