#include "platform/EntryQuery.h"

#include "platform/Result.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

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

// One call for what every query needs, the birth time included where the file system keeps it.
std::error_code Query(int folder, const char* name, int flags, EntryInfo& info)
{
    struct statx status { };
    if (statx(folder, name, flags, STATX_TYPE | STATX_INO | STATX_BTIME, &status) != 0)
        return LastSystemError();
    info.Identity = { makedev(status.stx_dev_major, status.stx_dev_minor), status.stx_ino };
    info.Kind = KindOfMode(status.stx_mode);
    info.Birth = 0;
    if ((status.stx_mask & STATX_BTIME) != 0 && status.stx_btime.tv_sec >= 0)
        info.Birth = static_cast<std::uint64_t>(status.stx_btime.tv_sec) * 1000000000u
            + status.stx_btime.tv_nsec;
    return {};
}

} // namespace

bool IsSameEntry(const EntryInfo& found, const EntryIdentity& identity, std::uint64_t birth)
{
    return found.Identity == identity && (found.Birth == 0 || birth == 0 || found.Birth == birth);
}

std::error_code QueryOpenEntry(int descriptor, EntryInfo& info)
{
    return Query(descriptor, "", AT_EMPTY_PATH, info);
}

std::error_code QueryEntryAt(
    int folder, const std::string& name, FinalLink finalLink, EntryInfo& info)
{
    return Query(
        folder, name.c_str(), finalLink == FinalLink::Refuse ? AT_SYMLINK_NOFOLLOW : 0, info);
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
