/*
 * Records a folder tree depth first into the map, keyed by each entry's path below the root; the
 * map's ordering makes the snapshot independent of the order readdir returns entries. Walk
 * recurses into folders, reads links without following them, and reads files whole through
 * Contents.
 */
#include "support/TreeSnapshot.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace talvik::test {

namespace {

std::string Contents(const std::string& path)
{
    std::string bytes;
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return "<unreadable>";
    char buffer[4096];
    // Reads in 4,096-byte chunks until end of file; a read error stops the loop and keeps what was
    // read so far.
    for (ssize_t count; (count = read(file, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, static_cast<std::size_t>(count));
    close(file);
    return bytes;
}

void Walk(const std::string& folder, const std::string& relative, TreeSnapshot& snapshot)
{
    DIR* listing = opendir(folder.c_str());
    // A folder that cannot be opened contributes nothing below its own "folder" entry.
    if (listing == nullptr)
        return;
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string path = folder + "/" + name;
        const std::string below = relative.empty() ? name : relative + "/" + name;
        struct stat status { };
        // An entry removed between readdir and lstat is recorded as "<gone>" rather than skipped.
        if (lstat(path.c_str(), &status) != 0) {
            snapshot[below] = "<gone>";
        } else if (S_ISDIR(status.st_mode)) {
            snapshot[below] = "folder";
            Walk(path, below, snapshot);
        } else if (S_ISLNK(status.st_mode)) {
            char target[4096];
            // readlink adds no terminator, so only size bytes are kept; a failure (-1) gives
            // "link:" alone.
            const ssize_t size = readlink(path.c_str(), target, sizeof target);
            snapshot[below]
                = "link:" + std::string(target, size > 0 ? static_cast<std::size_t>(size) : 0);
        } else {
            snapshot[below] = "file:" + Contents(path);
        }
    }
    closedir(listing);
}

} // namespace

TreeSnapshot SnapshotTree(const std::string& root)
{
    TreeSnapshot snapshot;
    Walk(root, "", snapshot);
    return snapshot;
}

} // namespace talvik::test
