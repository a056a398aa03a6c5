#pragma once

#include <string>
#include <string_view>

namespace talvik {

// Path texts as the list keeps them: "/" between parts, and a folder path never ends in "/"
// except the root "/" itself.

// The folder path with trailing "/" removed, except for the root.
std::string TrimTrailingSlashes(std::string_view path);

// folder + "/" + name, without doubling the "/" after the root.
std::string JoinPath(std::string_view folder, std::string_view name);

// The text after the last "/" of a path, or all of it when it has none.
std::string LastPathPart(std::string_view path);

// The parent folder as the apply steps compute it: for an absolute path the text before its last
// "/", or "/" when that is the first character; any other path gives an empty text.
std::string ParentFolderOf(std::string_view path);

// Replaces `from` by `to` where it is the whole leading part of `path` (followed by "/" or the
// end), compared byte for byte; any other path comes back unchanged.
std::string ReplaceLeadingFolder(std::string_view path, std::string_view from, std::string_view to);

} // namespace talvik
