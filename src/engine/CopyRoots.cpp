/*
 * Prepares the list's roots for a copy into a chosen folder, checks whether any copy would land on
 * a source, and makes the copies. PrepareRoots opens each root and records a Refusal or the open
 * Source with its SourceInfo. The other two functions take the vector it returns and act only on
 * roots without a Refusal. CopyRoots makes every folder copy first and only then fills them,
 * collecting the copies' identities so the filling can skip them.
 */
#include "engine/CopyRoots.h"

#include "platform/FileCopy.h"
#include "platform/FolderCreation.h"
#include "platform/FolderOpening.h"
#include "platform/PathText.h"
#include "platform/Result.h"

#include <fcntl.h>
#include <set>

namespace talvik {

namespace {

// Fills Source and SourceInfo and returns the error that becomes the root's Refusal; the path and
// name checks come before the open, so a refused root opens nothing.
std::error_code OpenRoot(RootCopy& root)
{
    if (root.Path.empty() || root.Path.front() != '/')
        return SystemError(ENOENT);
    if (!IsEntryName(root.Name))
        return SystemError(EINVAL);
    // Non-blocking, so that a pipe given as a root cannot hang the open.
    root.Source = FileDescriptor(open(root.Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!root.Source.Valid())
        return LastSystemError();
    // Kind and identity come from the open descriptor, so they describe what was actually opened,
    // after any link in the path was followed.
    if (const std::error_code error = QueryOpenEntry(root.Source.Get(), root.SourceInfo))
        return error;
    if (root.SourceInfo.Kind != EntryKind::File && root.SourceInfo.Kind != EntryKind::Folder)
        return SystemError(EINVAL);
    return {};
}

// The root and every folder above it: a copy landing on any of them would write into the root.
void AddSourceChain(const RootCopy& root, std::set<EntryIdentity>& sources)
{
    std::vector<EntryIdentity> chain;
    // A folder's chain starts at its own descriptor; a file adds its own identity and starts the
    // chain at its containing folder, opened from the path text. A failed chain or folder open is
    // ignored, and the set then holds fewer identities.
    if (root.SourceInfo.Kind == EntryKind::Folder) {
        (void)FolderChainIdentities(root.Source.Get(), chain);
    } else {
        sources.insert(root.SourceInfo.Identity);
        FileDescriptor folder;
        if (!OpenFolder(FolderOfPath(root.Path), FinalLink::Follow, folder))
            (void)FolderChainIdentities(folder.Get(), chain);
    }
    sources.insert(chain.begin(), chain.end());
}

} // namespace

std::vector<RootCopy> PrepareRoots(const std::vector<ListRoot>& roots)
{
    std::vector<RootCopy> prepared;
    // Names of roots accepted so far: of /a/x and /b/x, the first keeps x and the second is
    // refused with EEXIST.
    std::set<std::string> taken;
    prepared.reserve(roots.size());
    for (const ListRoot& listed : roots) {
        RootCopy& root = prepared.emplace_back();
        root.Path = listed.Path;
        root.Name = LastPathPart(listed.Path);
        root.FirstRow = listed.FirstRow;
        root.Refusal = OpenRoot(root);
        // Only a root that opened takes its name, so a refused root does not block a later root
        // with the same name.
        if (!root.Refusal && !taken.insert(root.Name).second)
            root.Refusal = SystemError(EEXIST);
        // A refused root keeps no open descriptor.
        if (root.Refusal)
            root.Source = FileDescriptor();
    }
    return prepared;
}

bool AnyCopyLandsOnASource(const std::vector<RootCopy>& roots, int chosen)
{
    // Identities of every accepted root and of all the folders above it.
    std::set<EntryIdentity> sources;
    for (const RootCopy& root : roots) {
        if (!root.Refusal)
            AddSourceChain(root, sources);
    }
    for (const RootCopy& root : roots) {
        EntryInfo found;
        // A name that cannot be queried in chosen has nothing there to clash with, so that root is
        // passed over.
        if (!root.Refusal && !QueryEntryAt(chosen, root.Name, FinalLink::Follow, found)
            && sources.contains(found.Identity))
            return true;
    }
    return false;
}

void CopyRoots(std::vector<RootCopy>& roots, int chosen, bool includeSubfolders, CopyRecord& record)
{
    // Every folder copy is made before any is filled, so that no copy is walked as part of a root
    // that holds it.
    std::set<EntryIdentity> copies;
    // First pass, folder roots only: open or make each copy and record its identity before any
    // content is copied.
    for (RootCopy& root : roots) {
        if (root.Refusal || root.SourceInfo.Kind != EntryKind::Folder)
            continue;
        std::error_code error = OpenOrCreateFolderAt(chosen, root.Name, root.Target);
        EntryInfo copy;
        if (!error)
            error = QueryOpenEntry(root.Target.Get(), copy);
        if (!error)
            copies.insert(copy.Identity);
        else
            root.Target = FileDescriptor();
        record.Note(root.Name, error);
    }
    // Second pass: files are copied from their open Source, and folders are filled with the copies
    // set, so no copy is walked into.
    for (RootCopy& root : roots) {
        if (root.Refusal)
            continue;
        if (root.SourceInfo.Kind == EntryKind::File)
            record.Note(root.Name, CopyOpenFileAt(root.Source.Get(), chosen, root.Name));
        else if (root.Target.Valid())
            CopyFolderContents(
                root.Source.Get(), root.Target.Get(), root.Name, includeSubfolders, copies, record);
    }
}

} // namespace talvik
