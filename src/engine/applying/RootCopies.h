#pragma once

#include "engine/applying/FolderCopy_p.h"
#include "engine/store/FileList.h"
#include "platform/EntryQuery.h"

#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace talvik {

// One root of the list on its way into the chosen folder of "另存为".
struct RootCopy {
    std::string Path; // as the list holds it
    std::string Name; // the name of its copy in the chosen folder: the root's own last part
    std::size_t FirstRow = 1;
    std::error_code Refusal; // why it is not copied at all; its rows then fail with this
    EntryInfo Source; // the root itself, reached through a link too
};

// The roots of a list and their copies in the chosen folder. Descriptors are held only while one
// root is worked on, so a drop of thousands of files cannot run out of them.
class RootCopies {
public:
    // Looks at each root once and names its copy. A root that is not an absolute path is refused
    // with ENOENT, one whose name cannot be an entry's (the root "/") with EINVAL, a pipe or device
    // with EINVAL, and a root whose name an earlier root has taken with EEXIST, so that the two
    // are never mixed in one copy.
    explicit RootCopies(const std::vector<ListRoot>& roots);

    // True when a root's copy in `chosen` would be one of the roots itself, or a folder that holds
    // one, compared by device and inode (a link at the copy's place is followed for this):
    // copying there would write into the originals.
    [[nodiscard]] bool AnyLandsOnASource(int chosen) const;

    // Copies every root that is not refused into `chosen` under its name, and notes what became
    // of each entry in `record` ("name/sub/file"). A folder's copy is never copied into itself or
    // into another root's copy. A root that changed since it was looked at is not copied (ESTALE).
    // Once `stop` is set the copy ends before its next root, folder or file.
    void Copy(int chosen, bool includeSubfolders, CopyRecord& record,
        const ManualResetEvent* stop = nullptr) const;

    // The root a row came from; none for a row before the first root (a list without roots).
    const RootCopy* RootOfRow(std::size_t row) const;

    // Where the roots that are copied land in the chosen folder, at `chosenPath`.
    std::vector<std::string> CopiedPaths(const std::string& chosenPath) const;

    // Every root, in the list's order.
    const std::vector<RootCopy>& Each() const { return Roots; }

private:
    std::vector<RootCopy> Roots;
    // Every root and every folder above one: no copy may land on any of them.
    std::set<EntryIdentity> Sources;
};

} // namespace talvik
