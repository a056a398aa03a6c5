/*
 * Answers what an entry is through one statx call, turning its device, inode, type and time stamps
 * into EntryInfo and leaving at 0 any stamp the file system does not report. Open entries are
 * queried by descriptor with an empty name, and named ones with or without following a final link.
 * The folder chain walks ".." upward until a folder is its own parent. WaitUntilStampsPass polls
 * the coarse real-time clock so that later changes get later stamps.
 */
#include "platform/EntryQuery.h"

#include "platform/Result.h"

#include <cerrno>
#include <ctime>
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

std::uint64_t Nanoseconds(const statx_timestamp& time)
{
    // A stamp before 1970 cannot be held unsigned, so it becomes 0, the same as unknown; for
    // example, tv_sec 2 and tv_nsec 5 give 2000000005.
    if (time.tv_sec < 0)
        return 0;
    return static_cast<std::uint64_t>(time.tv_sec) * 1000000000u + time.tv_nsec;
}

// One call for what every query needs, the birth time included where the file system keeps it.
std::error_code Query(int folder, const char* name, int flags, EntryInfo& info)
{
    struct statx status { };
    if (statx(folder, name, flags, STATX_TYPE | STATX_INO | STATX_BTIME | STATX_MTIME | STATX_CTIME,
            &status)
        != 0)
        return LastSystemError();
    info.Identity = { makedev(status.stx_dev_major, status.stx_dev_minor), status.stx_ino };
    info.Kind = KindOfMode(status.stx_mode);
    info.Birth = (status.stx_mask & STATX_BTIME) != 0 ? Nanoseconds(status.stx_btime) : 0;
    info.Modified = (status.stx_mask & STATX_MTIME) != 0 ? Nanoseconds(status.stx_mtime) : 0;
    info.Changed = (status.stx_mask & STATX_CTIME) != 0 ? Nanoseconds(status.stx_ctime) : 0;
    return {};
}

} // namespace

void WaitUntilStampsPass(std::uint64_t stamp)
{
    // A clock set far back would keep this waiting; a tick is a few milliseconds at most.
    for (int attempt = 0; attempt < 100; ++attempt) {
        timespec now {};
        if (clock_gettime(CLOCK_REALTIME_COARSE, &now) != 0 || now.tv_sec < 0)
            return;
        if (static_cast<std::uint64_t>(now.tv_sec) * 1000000000u
                + static_cast<std::uint64_t>(now.tv_nsec)
            > stamp)
            return;
        const timespec pause { 0, 1000000 };
        nanosleep(&pause, nullptr);
    }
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
        // The folder is recorded before its parent's open is checked, so a chain that fails
        // part-way still holds the folders already reached.
        if (!parent.Valid())
            return LastSystemError();
        EntryInfo above;
        if (const std::error_code error = QueryOpenEntry(parent.Get(), above))
            return error;
        // The root is its own parent.
        if (above.Identity == current.Identity)
            return {};
        current = above;
        // Assigning the new parent closes the previous parent's descriptor.
        parent = FileDescriptor(openat(parent.Get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
}

} // namespace talvik
