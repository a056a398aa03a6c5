#include "platform/WriteAll.h"

#include "platform/Result.h"

#include <cerrno>
#include <unistd.h>

namespace talvik {

std::error_code WriteAll(int descriptor, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = write(descriptor, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return LastSystemError();
        // A write that takes nothing without an error would loop forever: the device is full.
        if (written == 0)
            return SystemError(ENOSPC);
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

} // namespace talvik
