/*
 * Opens the folder read-only and fsyncs that descriptor; a failed open or fsync returns the system
 * error.
 */
#include "platform/FolderSync.h"

#include "platform/FileDescriptor.h"
#include "platform/Result.h"

#include <fcntl.h>
#include <unistd.h>

namespace talvik {

std::error_code SyncFolder(const std::string& folder)
{
    const FileDescriptor descriptor(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!descriptor.Valid() || fsync(descriptor.Get()) != 0)
        return LastSystemError();
    return {};
}

} // namespace talvik
