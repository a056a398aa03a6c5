/*
 * Path-based folder helpers: CreateFolderPath makes a folder and its missing ancestors, and
 * CopyFolderTree copies one folder tree into another. The tree copy walks depth-first with an
 * explicit stack of source and destination pairs instead of recursion, and keeps copying after any
 * failure, folding each failure into its result.
 */
#include "engine/FolderCopy.h"

#include "engine/PathText.h"
#include "platform/EntryQuery.h"
#include "platform/FileCopy.h"
#include "platform/FolderCreation.h"
#include "platform/FolderListing.h"

#include <cerrno>
#include <vector>

namespace talvik {

int CreateFolderPath(const std::string& path)
{
    // Trailing slashes are dropped, so "/a/b/" becomes "/a/b"; only an empty path fails here.
    const std::string folder = TrimTrailingSlashes(path);
    if (folder.empty())
        return ENOENT;
    // Walk up to the first folder that exists or can be made, then make the rest downwards.
    std::vector<std::string> missing { folder };
    // Example: for /a/b with nothing under "/", /a/b gives ENOENT, so /a is pushed; once /a is
    // made the loop stops, and /a/b is made below.
    for (;;) {
        const int error = CreateFolder(missing.back());
        if (error == 0)
            break;
        const std::size_t slash = missing.back().rfind('/');
        // Any error other than ENOENT stops the walk, as does a path with no "/" left or whose
        // only "/" is the leading one, since no parent is left to make.
        if (error != ENOENT || slash == std::string::npos || slash == 0)
            return error;
        missing.push_back(missing.back().substr(0, slash));
    }
    // The last entry was just made by the loop, so only the ones below it are left, made from the
    // nearest downwards.
    missing.pop_back();
    for (auto folderToMake = missing.rbegin(); folderToMake != missing.rend(); ++folderToMake) {
        if (const int error = CreateFolder(*folderToMake))
            return error;
    }
    return 0;
}

bool CopyFolderTree(
    const std::string& source, const std::string& destination, bool includeSubfolders)
{
    // A missing source or destination makes the result false before anything is written.
    const auto sourceIdentity = IdentityOf(source);
    const auto destinationIdentity = IdentityOf(destination);
    if (!sourceIdentity || !destinationIdentity)
        return false;
    // Copying a folder onto itself changes nothing.
    if (*sourceIdentity == *destinationIdentity)
        return true;

    struct Pair {
        std::string From;
        std::string To;
    };
    // A stack of folders still to copy; entries is reused for every listing.
    std::vector<Pair> pending { { TrimTrailingSlashes(source), TrimTrailingSlashes(destination) } };
    std::vector<FolderEntry> entries;
    bool top = true;
    bool complete = true;
    while (!pending.empty()) {
        const Pair folder = std::move(pending.back());
        pending.pop_back();
        // Only the top folder may be reached through a link; below it, a link in a folder's place
        // is refused, which keeps the walk inside the source.
        const FinalLink finalLink = top ? FinalLink::Follow : FinalLink::Refuse;
        top = false;
        // A folder that cannot be listed makes the result false, but the walk goes on.
        if (ListFolder(folder.From, finalLink, entries) != 0)
            complete = false;
        for (const FolderEntry& entry : entries) {
            const std::string from = JoinPath(folder.From, entry.Name);
            const std::string to = JoinPath(folder.To, entry.Name);
            switch (entry.Kind) {
            case EntryKind::File:
                // The copy comes before "&& complete", so every file is still copied after an
                // earlier failure.
                complete = CopyFileReplacing(from, to) == 0 && complete;
                break;
            case EntryKind::Link:
                complete = CopyLinkReplacing(from, to) == 0 && complete;
                break;
            case EntryKind::Special:
                complete = false;
                break;
            case EntryKind::Folder:
                // The destination may lie inside the source: never copy it into itself.
                if (!includeSubfolders || IdentityOf(from) == destinationIdentity)
                    break;
                // Its result is not checked; if the folder cannot be made, the copies into it fail
                // and clear complete.
                CreateFolder(to);
                pending.push_back({ from, to });
                break;
            }
        }
    }
    return complete;
}

} // namespace talvik
