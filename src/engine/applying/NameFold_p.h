#pragma once

#include <string>
#include <string_view>

namespace talvik {

// The form in which two names are the same entry on a file system that folds case: full Unicode
// case folding, then canonical decomposition, as ext4's casefolded folders compare names. FAT and
// exFAT fold less (no decomposition, simple folding), so this can take two names for one that
// they keep apart; that costs a warning or a detour through a temporary name, never a replaced
// entry. Bytes that are not UTF-8 are kept, only their ASCII letters folded.
void FoldName(std::string_view name, std::string& folded);

inline std::string FoldName(std::string_view name)
{
    std::string folded;
    FoldName(name, folded);
    return folded;
}

} // namespace talvik
