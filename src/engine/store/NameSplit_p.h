#pragma once

#include <string>
#include <string_view>

namespace talvik {

struct SplitName {
    std::string OldName; // the name without its final "." and extension
    std::string Extension; // the text after the last ".", without it; empty without one
};

// Splits a file name at its last ".": archive.tar.gz gives archive.tar and gz, .profile gives an
// empty old name and profile. A name without "." or ending in "." (abc., x..) is its own old name
// with no extension. The old name, then "." and the extension when there is one, always give back
// the name.
SplitName SplitFileName(std::string_view name);

} // namespace talvik
