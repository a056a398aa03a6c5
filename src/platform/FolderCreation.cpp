/*
 * Makes folders, one at a time or along a whole path, and takes a folder already present as
 * success. CreateFolderPath climbs through CreateFolder until one name can be made, then builds
 * the remembered names back down. OpenOrCreateFolderAt makes a name inside an open folder and
 * leaves it to OpenFolderAt to judge what is found there.
 */
#include "platform/FolderCreation.h"

#include "platform/FolderOpening.h"
#include "platform/PathText.h"
#include "platform/Result.h"

#include <sys/stat.h>
#include <vector>

namespace talvik {

std::error_code CreateFolder(const std::string& path, mode_t mode)
{
    if (mkdir(path.c_str(), mode) == 0)
        return {};
    const std::error_code error = LastSystemError();
    struct stat info { };
    // lstat, not stat, so a link to a folder under the name still reports EEXIST.
    if (error.value() == EEXIST && lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return {};
    return error;
}

std::error_code CreateFolderPath(const std::string& path, mode_t mode)
{
    const std::string folder = TrimTrailingSlashes(path);
    if (folder.empty())
        return SystemError(ENOENT);
    // Walk up to the first folder that exists or can be made, then make the rest downwards.
    std::vector<std::string> missing { folder };
    for (;;) {
        const std::error_code error = CreateFolder(missing.back(), mode);
        if (!error)
            break;
        const std::string above = FolderOfPath(missing.back());
        // Only a missing parent (ENOENT) justifies climbing; stopping at ".", "/" or a name that
        // is its own folder keeps the walk finite.
        if (error.value() != ENOENT || above == missing.back() || above == "." || above == "/")
            return error;
        missing.push_back(above);
    }
    // The last name in the list was just made. For "a/b/c" with only "a" present, the list is
    // {a/b/c, a/b}; a/b is made and popped, and a/b/c is made below.
    missing.pop_back();
    for (auto folderToMake = missing.rbegin(); folderToMake != missing.rend(); ++folderToMake) {
        if (const std::error_code error = CreateFolder(*folderToMake, mode))
            return error;
    }
    return {};
}

std::error_code OpenOrCreateFolderAt(int parent, const std::string& name, FileDescriptor& folder)
{
    // EEXIST is let through so the open below decides whether the existing entry is a usable
    // folder.
    if (mkdirat(parent, name.c_str(), 0777) != 0 && errno != EEXIST)
        return LastSystemError();
    const std::error_code error = OpenFolderAt(parent, name, folder);
    // A name held by a link already gives ELOOP from OpenFolderAt, so ENOTDIR here means some
    // other non-folder.
    if (error.value() == ENOTDIR)
        return SystemError(EEXIST);
    return error;
}

} // namespace talvik
