#include "platform/FolderListing.h"

#include "platform/Result.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <memory>

namespace talvik {

namespace {

// Letters compare as capitals, so "_" (between the capitals and the small letters) sorts after
// every letter.
unsigned char FoldCase(unsigned char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - ('a' - 'A')) : c;
}

// d_type where the file system gives it; otherwise a look at the entry itself, never through it.
std::error_code KindOfEntry(int folder, const dirent& entry, EntryKind& kind)
{
    switch (entry.d_type) {
    case DT_REG:
        kind = EntryKind::File;
        return {};
    case DT_DIR:
        kind = EntryKind::Folder;
        return {};
    case DT_LNK:
        kind = EntryKind::Link;
        return {};
    case DT_UNKNOWN:
        break;
    default:
        kind = EntryKind::Special;
        return {};
    }
    EntryInfo info;
    if (const std::error_code error = QueryEntryAt(folder, entry.d_name, FinalLink::Refuse, info))
        return error;
    kind = info.Kind;
    return {};
}

struct CloseListing {
    void operator()(DIR* listing) const { closedir(listing); }
};

// Lists through `folder` and closes it with the listing.
std::error_code ListOwnedFolder(
    FileDescriptor folder, std::vector<FolderEntry>& entries, ListOrder order = ListOrder::ByName)
{
    entries.clear();
    std::unique_ptr<DIR, CloseListing> listing(fdopendir(folder.Get()));
    if (!listing)
        return LastSystemError();
    folder.Release();
    std::error_code error;
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(listing.get());
        if (entry == nullptr) {
            if (errno != 0)
                error = LastSystemError();
            break;
        }
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        EntryKind kind = EntryKind::File;
        // An entry that vanished since the folder was read is simply not listed.
        if (KindOfEntry(dirfd(listing.get()), *entry, kind))
            continue;
        entries.push_back({ std::string(name), kind });
    }
    if (order == ListOrder::ByName)
        std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) {
            return NameOrderLess(a.Name, b.Name);
        });
    return error;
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
    // Same letters apart from case: by bytes (std::string compares them as unsigned char).
    return left < right;
}

std::error_code ListFolder(
    const std::string& path, FinalLink finalLink, std::vector<FolderEntry>& entries)
{
    entries.clear();
    FileDescriptor folder;
    if (const std::error_code error = OpenFolder(path, finalLink, folder))
        return error;
    return ListOwnedFolder(std::move(folder), entries);
}

std::error_code ListOpenFolder(int folder, std::vector<FolderEntry>& entries, ListOrder order)
{
    entries.clear();
    // A descriptor of its own, so the listing starts at the beginning and the caller's stays open.
    FileDescriptor own(openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!own.Valid())
        return LastSystemError();
    return ListOwnedFolder(std::move(own), entries, order);
}

} // namespace talvik
