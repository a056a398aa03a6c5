#pragma once

#include <string>
#include <string_view>
#include <vector>

// Reads a drop's "text/uri-list" (one address a line, lines starting with "#" are comments) into
// the local paths it names, in the order of the list. Only "file:" addresses of this machine
// (no host, or "localhost") are taken; each path is percent-decoded into the bytes it stands for,
// so a folder whose name is not UTF-8 arrives as its own bytes. Paths are taken whole, however
// long. Anything else (other schemes, other hosts, a path holding a NUL byte) is left out.
std::vector<std::string> LocalPathsOfUriList(std::string_view list);
