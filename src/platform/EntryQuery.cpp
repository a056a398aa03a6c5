#include "platform/EntryQuery.h"

#include "platform/Result.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace talvik {

namespace {

EntryKind KindOfMode(mode_t mode)
{
    if (S_ISREG(mode))
        return EntryKind::File;
    if (S_ISDIR(mode))
        return EntryKind::Folder;
    if (S_ISLNK(mode))
        return EntryKind::Link;
    return EntryKind::Special;
}

EntryInfo InfoOf(const struct stat& status)
{
    return { { static_cast<std::uint64_t>(status.st_dev),
                 static_cast<std::uint64_t>(status.st_ino) },
        KindOfMode(status.st_mode) };
}

} // namespace

std::error_code QueryOpenEntry(int descriptor, EntryInfo& info)
{
    struct stat status { };
    if (fstat(descriptor, &status) != 0)
        return LastSystemError();
    info = InfoOf(status);
    return {};
}

std::error_code QueryEntryAt(
    int folder, const std::string& name, FinalLink finalLink, EntryInfo& info)
{
    struct stat status { };
    const int flags = finalLink == FinalLink::Refuse ? AT_SYMLINK_NOFOLLOW : 0;
    if (fstatat(folder, name.c_str(), &status, flags) != 0)
        return LastSystemError();
    info = InfoOf(status);
    return {};
}

std::error_code FolderChainIdentities(int folder, std::vector<EntryIdentity>& chain)
{
    chain.clear();
    EntryInfo current;
    if (const std::error_code error = QueryOpenEntry(folder, current))
        return error;
    FileDescriptor parent(openat(folder, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (;;) {
        chain.push_back(current.Identity);
        if (!parent.Valid())
            return LastSystemError();
        EntryInfo above;
        if (const std::error_code error = QueryOpenEntry(parent.Get(), above))
            return error;
        // The root is its own parent.
        if (above.Identity == current.Identity)
            return {};
        current = above;
        parent = FileDescriptor(openat(parent.Get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
}

} // namespace talvik
