/*
 * Reads a descriptor to its end in 64 KiB chunks, repeating reads that a signal interrupted.
 */
#include "platform/ReadAll.h"

#include "platform/Result.h"

#include <cerrno>
#include <unistd.h>

namespace talvik {

std::error_code ReadAll(int descriptor, std::size_t maxBytes, std::string& bytes)
{
    bytes.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t count = read(descriptor, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return LastSystemError();
        if (count == 0)
            return {};
        // The check comes before the append, so on EFBIG `bytes` holds at most maxBytes bytes.
        if (bytes.size() + static_cast<std::size_t>(count) > maxBytes)
            return SystemError(EFBIG);
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
}

} // namespace talvik
