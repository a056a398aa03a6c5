/*
 * Builds new path texts from string_views by text alone, never touching the file system. The
 * absolute forms keep the root "/" whole, while the relative forms give paths with no leading "/"
 * and use the empty text for the folder itself.
 */
#include "platform/PathText.h"

namespace talvik {

std::string TrimTrailingSlashes(std::string_view path)
{
    // The loop stops at one character, so "///" becomes "/" and the root survives, while "/a//"
    // becomes "/a".
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    return std::string(path);
}

std::string JoinPath(std::string_view folder, std::string_view name)
{
    std::string path;
    path.reserve(folder.size() + 1 + name.size());
    path.append(folder);
    // An empty folder also gets the "/", so joining "" and "x" gives "/x". The root "/" already
    // ends in one, so joining "/" and "x" gives "/x" too.
    if (path.empty() || path.back() != '/')
        path.push_back('/');
    path.append(name);
    return path;
}

std::string LastPathPart(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    // A path that ends in "/" gives the empty text.
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool IsEntryName(std::string_view name)
{
    // The two-byte view holds "/" and NUL together; a view built from the bare literal would stop
    // at the NUL and hold "/" alone.
    return !name.empty() && name != "." && name != ".."
        && name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

std::string FolderOfPath(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return ".";
    // For example, "/a" gives "/", "a/b" gives "a", and "a" takes the "." branch above.
    return slash == 0 ? std::string("/") : std::string(path.substr(0, slash));
}

std::string ParentFolderOf(std::string_view path)
{
    if (path.empty() || path.front() != '/')
        return {};
    return FolderOfPath(path);
}

std::string JoinRelativePath(std::string_view folder, std::string_view name)
{
    if (folder.empty() || name.empty())
        return std::string(folder.empty() ? name : folder);
    std::string path;
    path.reserve(folder.size() + 1 + name.size());
    path.append(folder).append("/").append(name);
    return path;
}

std::string RelativeFolderOf(std::string_view relative)
{
    const std::size_t slash = relative.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(relative.substr(0, slash));
}

std::optional<std::string> RelativePathUnder(std::string_view path, std::string_view folder)
{
    // This is only a byte prefix match; the checks below make the match end at a "/" or at the
    // end.
    if (folder.empty() || !path.starts_with(folder))
        return std::nullopt;
    std::string_view rest = path.substr(folder.size());
    if (rest.empty())
        return std::string();
    // The root (or a folder given with its "/"): what follows is a relative path already.
    if (folder.back() == '/')
        return std::string(rest);
    // For example, "/fa/b" under "/f" leaves "a/b", which has no leading "/", so the path is not
    // under the folder.
    if (rest.front() != '/')
        return std::nullopt;
    return std::string(rest.substr(1));
}

} // namespace talvik
