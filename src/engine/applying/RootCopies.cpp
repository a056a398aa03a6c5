#include "engine/applying/RootCopies.h"

#include "platform/FileCopy.h"
#include "platform/FileDescriptor.h"
#include "platform/FolderCreation.h"
#include "platform/FolderOpening.h"
#include "platform/PathText.h"
#include "platform/Result.h"

#include <algorithm>
#include <fcntl.h>
#include <optional>

namespace talvik {

namespace {

// Only to look at: a path descriptor opens nothing (no device is woken, no pipe waited for).
std::error_code LookAt(const std::string& path, FileDescriptor& root, EntryInfo& info)
{
    root = FileDescriptor(open(path.c_str(), O_PATH | O_CLOEXEC));
    if (!root.Valid())
        return LastSystemError();
    return QueryOpenEntry(root.Get(), info);
}

// Opens the root again to copy it, and makes sure it is still what was looked at.
std::error_code OpenToCopy(const RootCopy& root, FileDescriptor& opened)
{
    std::error_code error;
    if (root.Source.Kind == EntryKind::Folder) {
        error = OpenFolder(root.Path, FinalLink::Follow, opened);
    } else {
        // Non-blocking, so that a pipe put in the file's place cannot hang the open.
        opened = FileDescriptor(open(root.Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        error = opened.Valid() ? std::error_code() : LastSystemError();
    }
    EntryInfo now;
    if (!error)
        error = QueryOpenEntry(opened.Get(), now);
    if (!error && now.Identity != root.Source.Identity)
        error = SystemError(ESTALE);
    return error;
}

// Makes or takes the copy of a folder root, once more checking it is the folder made at first.
std::error_code OpenCopy(int chosen, const RootCopy& root, const EntryIdentity* expected,
    FileDescriptor& copy, EntryIdentity& identity)
{
    std::error_code error = expected ? OpenFolderAt(chosen, root.Name, copy)
                                     : OpenOrCreateFolderAt(chosen, root.Name, copy);
    EntryInfo info;
    if (!error)
        error = QueryOpenEntry(copy.Get(), info);
    if (!error && expected && info.Identity != *expected)
        error = SystemError(ESTALE);
    identity = info.Identity;
    return error;
}

} // namespace

RootCopies::RootCopies(const std::vector<ListRoot>& roots)
{
    std::set<std::string> taken;
    std::set<std::string> foldersSeen;
    std::vector<EntryIdentity> chain;
    Roots.reserve(roots.size());
    for (const ListRoot& listed : roots) {
        RootCopy& root = Roots.emplace_back();
        root.Path = listed.Path;
        root.Name = LastPathPart(listed.Path);
        root.FirstRow = listed.FirstRow;
        FileDescriptor opened;
        if (root.Path.empty() || root.Path.front() != '/')
            root.Refusal = SystemError(ENOENT);
        else if (!IsEntryName(root.Name))
            root.Refusal = SystemError(EINVAL);
        else if (const std::error_code error = LookAt(root.Path, opened, root.Source))
            root.Refusal = error;
        else if (root.Source.Kind != EntryKind::File && root.Source.Kind != EntryKind::Folder)
            root.Refusal = SystemError(EINVAL);
        else if (!taken.insert(root.Name).second)
            root.Refusal = SystemError(EEXIST);
        if (root.Refusal)
            continue;
        // A folder's chain starts at itself; a file's at the folder its path names, once for
        // all the files dropped from one folder. A chain cut short (a folder above that cannot
        // be opened) keeps the folders it reached: the copy still never leaves the chosen folder,
        // and what it made is all it renames.
        if (root.Source.Kind == EntryKind::Folder) {
            static_cast<void>(FolderChainIdentities(opened.Get(), chain));
        } else {
            Sources.insert(root.Source.Identity);
            FileDescriptor folder;
            chain.clear();
            if (foldersSeen.insert(FolderOfPath(root.Path)).second
                && !OpenFolder(FolderOfPath(root.Path), FinalLink::Follow, folder))
                static_cast<void>(FolderChainIdentities(folder.Get(), chain));
        }
        Sources.insert(chain.begin(), chain.end());
    }
}

bool RootCopies::AnyLandsOnASource(int chosen) const
{
    for (const RootCopy& root : Roots) {
        EntryInfo found;
        if (!root.Refusal && !QueryEntryAt(chosen, root.Name, FinalLink::Follow, found)
            && Sources.contains(found.Identity))
            return true;
    }
    return false;
}

void RootCopies::Copy(
    int chosen, bool includeSubfolders, CopyRecord& record, const ManualResetEvent* stop) const
{
    // Every folder copy is made before any is filled, so that no copy is walked as part of a root
    // that holds it.
    std::set<EntryIdentity> copies;
    std::vector<std::optional<EntryIdentity>> made(Roots.size());
    for (std::size_t i = 0; i < Roots.size(); ++i) {
        const RootCopy& root = Roots[i];
        if (root.Refusal || root.Source.Kind != EntryKind::Folder)
            continue;
        FileDescriptor copy;
        EntryIdentity identity;
        const std::error_code error = OpenCopy(chosen, root, nullptr, copy, identity);
        if (!error) {
            copies.insert(identity);
            made[i] = identity;
        }
        record.Note(root.Name, error);
    }
    for (std::size_t i = 0; i < Roots.size(); ++i) {
        if (IsSet(stop))
            return;
        const RootCopy& root = Roots[i];
        if (root.Refusal || (root.Source.Kind == EntryKind::Folder && !made[i]))
            continue;
        FileDescriptor source;
        if (const std::error_code error = OpenToCopy(root, source)) {
            record.Note(root.Name, error);
            continue;
        }
        if (root.Source.Kind == EntryKind::File) {
            record.Note(root.Name, CopyOpenFileAt(source.Get(), chosen, root.Name, stop));
            continue;
        }
        FileDescriptor copy;
        EntryIdentity identity;
        if (const std::error_code error = OpenCopy(chosen, root, &*made[i], copy, identity)) {
            record.Note(root.Name, error);
            continue;
        }
        CopyFolderContents(
            source.Get(), copy.Get(), root.Name, includeSubfolders, copies, record, stop);
    }
}

const RootCopy* RootCopies::RootOfRow(std::size_t row) const
{
    const auto after = std::upper_bound(Roots.begin(), Roots.end(), row,
        [](std::size_t r, const RootCopy& root) { return r < root.FirstRow; });
    return after == Roots.begin() ? nullptr : &*std::prev(after);
}

std::vector<std::string> RootCopies::CopiedPaths(const std::string& chosenPath) const
{
    std::vector<std::string> paths;
    for (const RootCopy& root : Roots)
        if (!root.Refusal)
            paths.push_back(JoinPath(chosenPath, root.Name));
    return paths;
}

} // namespace talvik
