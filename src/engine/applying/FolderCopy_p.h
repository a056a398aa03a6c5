#pragma once

#include "platform/EntryQuery.h"
#include "platform/ManualResetEvent.h"

#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>

namespace talvik {

// What one copy made, by path relative to the folder copied into ("name/sub/file.txt"). Only an
// entry this copy made may be renamed afterwards: never one that was there before, nor a file
// whose copy failed.
class CopyRecord {
public:
    // An empty error for an entry this copy made, and for a folder it found and used.
    void Note(std::string path, std::error_code outcome);

    // The entry's own outcome; else the failure of the nearest folder above it that was noted,
    // when that folder failed; else ENOENT: this copy made nothing under that path.
    [[nodiscard]] std::error_code OutcomeOf(std::string_view path) const;

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const
        {
            return std::hash<std::string_view> {}(text);
        }
    };
    std::unordered_map<std::string, int, Hash, std::equal_to<>> Outcomes;
};

// Copies the entries of the open folder `source` into the open folder `target`, hidden ones too,
// and with includeSubfolders every folder below. Nothing is ever replaced: a name taken in the
// target fails with EEXIST, except by a folder, which is used as found; a link there is not a
// folder (ELOOP) and is never followed. Links are copied as links; pipes, sockets and devices are
// not copied (EINVAL). Folders whose identity is in `skipped` are left out, so a destination
// inside the source is never copied into itself. Each entry's outcome goes into `record` under
// `key`, "/" and its path below `source`; the copy goes on after a failure. Once `stop` is set the
// copy ends before its next entry (a file being copied is removed again), and what it did not
// reach is not noted.
void CopyFolderContents(int source, int target, const std::string& key, bool includeSubfolders,
    const std::set<EntryIdentity>& skipped, CopyRecord& record,
    const ManualResetEvent* stop = nullptr);

} // namespace talvik
