#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace talvik {

// Path texts as the program keeps them: "/" between parts, and a folder path never ends in "/"
// except the root "/" itself. Texts only: nothing here looks at the file system.

// The folder path with trailing "/" removed, except for the root.
std::string TrimTrailingSlashes(std::string_view path);

// folder + "/" + name, without doubling the "/" after the root.
std::string JoinPath(std::string_view folder, std::string_view name);

// The text after the last "/" of a path, or all of it when it has none.
std::string LastPathPart(std::string_view path);

// True for a name that can stand for one entry of a folder and nothing else: not empty, not "."
// or "..", without "/" or a NUL byte.
bool IsEntryName(std::string_view name);

// The folder that holds a path's last part: the text before its last "/", "/" when that is the
// first character, and "." (the working folder) when there is no "/".
std::string FolderOfPath(std::string_view path);

// The parent folder as the apply steps compute it: FolderOfPath for an absolute path; any other
// path gives an empty text.
std::string ParentFolderOf(std::string_view path);

// Relative paths below a folder: no leading or trailing "/", and the empty text for the folder
// itself. JoinRelativePath gives folder + "/" + name, or either one alone when the other is
// empty; RelativeFolderOf the text before the last "/", empty for a path without one.
std::string JoinRelativePath(std::string_view folder, std::string_view name);
std::string RelativeFolderOf(std::string_view relative);

// The part of `path` below `folder` ("a/b" for "/f/a/b" under "/f", empty for "/f" itself), when
// `folder` is its whole leading part, ending at a "/" or at the end, compared byte for byte.
// Empty (no value) for a path elsewhere.
std::optional<std::string> RelativePathUnder(std::string_view path, std::string_view folder);

} // namespace talvik
