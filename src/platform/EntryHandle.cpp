/*
 * Reads what the file system knows an entry by into a byte string. The kernel fills a buffer sized
 * for the longest handle, and the handle's type and bytes are then copied out side by side, so two
 * handles compare as plain strings.
 */
#include "platform/EntryHandle.h"

#include "platform/Result.h"

#include <cstring>
#include <fcntl.h>

namespace talvik {

std::error_code ReadEntryHandle(int folder, const std::string& name, std::string& handle)
{
    // MAX_HANDLE_SZ: no file system gives a longer handle.
    constexpr unsigned int MostBytes = 128;
    alignas(file_handle) unsigned char buffer[sizeof(file_handle) + MostBytes] = {};
    auto* found = reinterpret_cast<file_handle*>(buffer);
    found->handle_bytes = MostBytes;
    int mount = 0;
    if (name_to_handle_at(folder, name.c_str(), found, &mount, name.empty() ? AT_EMPTY_PATH : 0)
        != 0)
        return LastSystemError();
    // The kernel has set handle_bytes to the handle's own length, so only that many bytes follow
    // the type.
    handle.resize(sizeof found->handle_type + found->handle_bytes);
    std::memcpy(handle.data(), &found->handle_type, sizeof found->handle_type);
    std::memcpy(handle.data() + sizeof found->handle_type, found->f_handle, found->handle_bytes);
    return {};
}

} // namespace talvik
