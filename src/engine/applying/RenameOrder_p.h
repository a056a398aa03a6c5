#pragma once

#include "engine/applying/FolderFacts.h"
#include "engine/journal/JournalFormat.h"

#include <cstddef>
#include <string>
#include <vector>

namespace talvik {

// One rename the apply does, in its place in the order: `From` becomes `To` in `Folder`. A rename
// that goes through a temporary name is two steps, the first with ToTemporary, the second with
// FromTemporary, both for the same row. A step ExchangedWithPrevious is done together with the
// step before it, in one exchange of their two names.
struct RenameStep {
    std::size_t Row = 0;
    std::string Folder;
    std::string From;
    std::string To;
    bool ToTemporary = false;
    bool FromTemporary = false;
    bool ExchangedWithPrevious = false;
    bool operator==(const RenameStep&) const = default;
};

// The prefix of our temporary names: hidden, and plainly ours to whoever finds one.
inline constexpr const char* TemporaryNamePrefix = ".talvik-swap-";

// Orders `renames`, given in the apply's order (a folder's contents before the folder), so that
// every new name is free when its rename comes, with nothing ever replaced: a rename onto a name
// another rename of the same folder frees (`1`→`2` after `2`→`3`) comes after that one. A cycle
// (`a`→`b`, `b`→`a`) is done in exchanges where the folder's file system can exchange two names
// in one step: its first entry swaps names with the second, then with the third, and so on, so no
// name is ever free for another program to take in between. Elsewhere it sends its first rename
// through a temporary name of the folder that no entry and no other rename has. On a file system
// that folds case, names are compared folded, so a change of case alone goes through a temporary
// name too. A folder's contents stay before the folder, and renames that need no reordering keep
// their order. The renames' texts move into the steps: pass them with std::move where they are
// not needed again.
std::vector<RenameStep> OrderRenames(std::vector<PlannedRename> renames, const FolderFacts& facts);

} // namespace talvik
