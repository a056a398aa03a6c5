#include "platform/FolderListing.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace talvik {

namespace {

// Letters compare as capitals, as an NTFS folder lists them: "_" sorts after every letter.
unsigned char FoldCase(unsigned char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - ('a' - 'A')) : c;
}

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

// d_type where the file system gives it; otherwise a look at the entry itself, never through it.
int KindOfEntry(int folder, const dirent& entry, EntryKind& kind)
{
    switch (entry.d_type) {
    case DT_REG:
        kind = EntryKind::File;
        return 0;
    case DT_DIR:
        kind = EntryKind::Folder;
        return 0;
    case DT_LNK:
        kind = EntryKind::Link;
        return 0;
    case DT_UNKNOWN:
        break;
    default:
        kind = EntryKind::Special;
        return 0;
    }
    struct stat info { };
    if (fstatat(folder, entry.d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    kind = KindOfMode(info.st_mode);
    return 0;
}

} // namespace

bool IsHiddenName(const std::string& name)
{
    return !name.empty() && name.front() == '.';
}

bool NameOrderLess(const std::string& left, const std::string& right)
{
    const std::size_t common = std::min(left.size(), right.size());
    for (std::size_t i = 0; i < common; ++i) {
        const unsigned char a = FoldCase(static_cast<unsigned char>(left[i]));
        const unsigned char b = FoldCase(static_cast<unsigned char>(right[i]));
        if (a != b)
            return a < b;
    }
    if (left.size() != right.size())
        return left.size() < right.size();
    return left < right;
}

int ListFolder(const std::string& path, FinalLink finalLink, std::vector<FolderEntry>& entries)
{
    entries.clear();
    int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    if (finalLink == FinalLink::Refuse)
        flags |= O_NOFOLLOW;
    const int folder = open(path.c_str(), flags);
    if (folder < 0)
        return errno;
    DIR* listing = fdopendir(folder);
    if (listing == nullptr) {
        const int error = errno;
        close(folder);
        return error;
    }
    int error = 0;
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(listing);
        if (entry == nullptr) {
            error = errno;
            break;
        }
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        EntryKind kind = EntryKind::File;
        // An entry that vanished since the folder was read is simply not listed.
        if (KindOfEntry(folder, *entry, kind) != 0)
            continue;
        entries.push_back({ std::string(name), kind });
    }
    closedir(listing);
    std::sort(entries.begin(), entries.end(),
        [](const FolderEntry& a, const FolderEntry& b) { return NameOrderLess(a.Name, b.Name); });
    return error;
}

} // namespace talvik
