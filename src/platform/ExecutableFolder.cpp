#include "platform/ExecutableFolder.h"

#include "platform/PathText.h"

#include <climits>
#include <unistd.h>

namespace talvik {

std::string ExecutableFolder()
{
    std::string path(PATH_MAX, '\0');
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size())
        return {};
    path.resize(static_cast<std::size_t>(length));
    // The kernel gives an absolute path; anything else is no path to go by.
    return ParentFolderOf(path);
}

} // namespace talvik
