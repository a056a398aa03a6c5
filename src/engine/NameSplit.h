#pragma once

#include <string>
#include <string_view>

namespace talvik {

struct SplitName {
    std::string OldName; // the name without its final "." and extension
    std::string Extension; // the text after the last ".", without it; empty without a "."
};

// Splits a file name at its last ".": archive.tar.gz gives archive.tar and gz, .profile gives an
// empty old name and profile, a name without "." is its own old name.
SplitName SplitFileName(std::string_view name);

} // namespace talvik
