#include "engine/applying/CopyPlace_p.h"

#include "platform/PathText.h"

namespace talvik {

std::optional<PlaceInCopy> PlaceOf(
    const FileEntry& entry, const std::string& name, const RootCopy& root)
{
    const std::optional<std::string> below = RelativePathUnder(entry.Directory, root.Path);
    if (!below)
        return std::nullopt;
    // The row's Directory inside the copy: a file's folder, a folder row's own path.
    const std::string directory = JoinRelativePath(root.Name, *below);
    PlaceInCopy place;
    place.Folder = entry.IsFolder ? RelativeFolderOf(directory) : directory;
    place.Entry = JoinRelativePath(place.Folder, name);
    if (place.Entry != root.Name && !place.Entry.starts_with(root.Name + "/"))
        return std::nullopt;
    return place;
}

} // namespace talvik
