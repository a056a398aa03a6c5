#include "platform/FolderAccess.h"

#include "platform/EntryQuery.h"

#include <fcntl.h>
#include <unistd.h>

namespace talvik {

bool IsWritableFolder(const std::string& folder)
{
    return !folder.empty() && IsFolder(folder)
        && faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

} // namespace talvik
