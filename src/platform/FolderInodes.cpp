/*
 * Keeps a name-to-inode table for one folder: Read fills it in a single readdir pass, and Learn,
 * Rename and Exchange update it. Names are packed end to end in one string, and each Entry holds
 * its offset, length and inode. NameIndex maps a name's hash to the Entry's number and compares
 * the stored text to settle collisions. Entries are never removed: a freed name keeps its slot
 * with inode 0, so Knows still reports it while Find does not.
 */
#include "platform/FolderInodes.h"

#include "platform/FileDescriptor.h"
#include "platform/Result.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <utility>

namespace talvik {

namespace {

struct CloseListing {
    void operator()(DIR* listing) const { closedir(listing); }
};

} // namespace

std::error_code FolderInodes::Read(int folder)
{
    // Everything is cleared first, so after a failed Read only the entries read before the failure
    // remain.
    SelfInode = 0;
    Names.clear();
    Entries.clear();
    Index.Reset(0);
    // A descriptor of its own, so the listing starts at the beginning and the caller's stays open.
    FileDescriptor own(openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!own.Valid())
        return LastSystemError();
    std::unique_ptr<DIR, CloseListing> listing(fdopendir(own.Get()));
    if (!listing)
        return LastSystemError();
    // Released only once fdopendir succeeds, because closedir then closes the descriptor; keeping
    // it too would close it twice.
    own.Release();
    for (;;) {
        // readdir returns null both at the end and on error, so errno is zeroed to tell them
        // apart.
        errno = 0;
        const dirent* entry = readdir(listing.get());
        if (entry == nullptr)
            return errno == 0 ? std::error_code() : LastSystemError();
        const std::string_view name = entry->d_name;
        if (name == ".")
            SelfInode = entry->d_ino;
        else if (name != "..")
            Learn(name, entry->d_ino);
    }
}

std::optional<std::uint64_t> FolderInodes::Find(std::string_view name) const
{
    const std::uint32_t number = Number(name);
    if (number == NameIndex::None || Entries[number].Inode == 0)
        return std::nullopt;
    return Entries[number].Inode;
}

void FolderInodes::Rename(std::string_view from, std::string_view to)
{
    const std::uint32_t number = Number(from);
    if (number == NameIndex::None || Entries[number].Inode == 0)
        return;
    // The old name keeps its slot with inode 0, so it reads as free rather than unknown.
    const std::uint64_t inode = std::exchange(Entries[number].Inode, 0);
    Learn(to, inode);
}

void FolderInodes::Exchange(std::string_view first, std::string_view second)
{
    const std::uint64_t firstInode = Find(first).value_or(0);
    const std::uint64_t secondInode = Find(second).value_or(0);
    // Both inodes are read before either write; a name without an inode gives 0, so the other name
    // becomes free.
    Learn(first, secondInode);
    Learn(second, firstInode);
}

bool FolderInodes::Knows(std::string_view name) const
{
    return Number(name) != NameIndex::None;
}

std::uint32_t FolderInodes::Number(std::string_view name) const
{
    return Index.Find(HashName(name), [&](std::uint32_t number) { return NameOf(number) == name; });
}

std::string_view FolderInodes::NameOf(std::uint32_t number) const
{
    const Entry& entry = Entries[number];
    return std::string_view(Names).substr(entry.At, entry.Length);
}

void FolderInodes::Learn(std::string_view name, std::uint64_t inode)
{
    // The next slot's number is offered; Insert returns an existing number when the name is
    // indexed already, and then only the inode changes.
    const auto number = static_cast<std::uint32_t>(Entries.size());
    const std::uint32_t known = Index.Insert(
        HashName(name), number, [&](std::uint32_t other) { return NameOf(other) == name; });
    if (known != NameIndex::None) {
        Entries[known].Inode = inode;
        return;
    }
    Entries.push_back({ Names.size(), name.size(), inode });
    Names.append(name);
}

} // namespace talvik
