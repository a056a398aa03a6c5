/*
 * Path text helpers that work on bytes alone and never touch the file system.
 */
#include "engine/PathText.h"

namespace talvik {

std::string TrimTrailingSlashes(std::string_view path)
{
    // The size check keeps the root: "///" becomes "/".
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    return std::string(path);
}

std::string JoinPath(std::string_view folder, std::string_view name)
{
    std::string path;
    path.reserve(folder.size() + 1 + name.size());
    path.append(folder);
    // An empty folder gives "/name"; "/" gives "/name", not "//name".
    if (path.empty() || path.back() != '/')
        path.push_back('/');
    path.append(name);
    return path;
}

std::string LastPathPart(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string ParentFolderOf(std::string_view path)
{
    if (path.empty() || path.front() != '/')
        return {};
    const std::size_t slash = path.rfind('/');
    // "/a/b" gives "/a"; "/a" and "/" both give "/".
    return slash == 0 ? std::string("/") : std::string(path.substr(0, slash));
}

std::string ReplaceLeadingFolder(std::string_view path, std::string_view from, std::string_view to)
{
    if (from.empty() || !path.starts_with(from))
        return std::string(path);
    std::string_view rest = path.substr(from.size());
    if (rest.empty())
        return std::string(to);
    // Example: from "/" to "/t", path "/x/y" leaves rest "x/y", giving "/t/x/y".
    if (from.back() == '/') {
        // The root (or a folder given with its "/"): the rest is a relative path already.
        return JoinPath(to, rest);
    }
    // "/ab" with from "/a" is another folder, so it comes back unchanged.
    if (!rest.empty() && rest.front() != '/')
        return std::string(path);
    std::string replaced(to);
    replaced.append(rest);
    return replaced;
}

} // namespace talvik
