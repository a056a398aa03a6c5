#pragma once

#include <map>
#include <string>

namespace talvik::test {

// What a folder tree holds, for comparing two states of it byte for byte: each entry's path below
// the root (names as the bytes the file system gave) with "file:" and its contents, "folder", or
// "link:" and its target. Links are not followed.
using TreeSnapshot = std::map<std::string, std::string>;

TreeSnapshot SnapshotTree(const std::string& root);

} // namespace talvik::test
