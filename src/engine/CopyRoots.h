#pragma once

#include "engine/FileList.h"
#include "engine/FolderCopy.h"
#include "platform/EntryQuery.h"
#include "platform/FileDescriptor.h"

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
    FileDescriptor Source; // the root itself, reached through a link too
    EntryInfo SourceInfo;
    FileDescriptor Target; // its copy, for a folder
};

// Opens the list's roots and names their copies. A root that is not an absolute path is refused
// with ENOENT, one whose name cannot be an entry's (the root "/") with EINVAL, a pipe or device
// with EINVAL, and a root whose name an earlier root has taken with EEXIST, so the two are never
// mixed in one copy.
std::vector<RootCopy> PrepareRoots(const std::vector<ListRoot>& roots);

// True when a root's copy in `chosen` would be one of the roots itself, or a folder that holds
// one, compared by device and inode (a link at the copy's place is followed for this): copying
// there would write into the originals.
bool AnyCopyLandsOnASource(const std::vector<RootCopy>& roots, int chosen);

// Copies every root that is not refused into `chosen` under its name, and notes what became of
// each entry in `record` ("name/sub/file"). A folder's copy is never copied into itself or into
// another root's copy.
void CopyRoots(
    std::vector<RootCopy>& roots, int chosen, bool includeSubfolders, CopyRecord& record);

} // namespace talvik
