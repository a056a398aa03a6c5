#pragma once

#include "engine/journal/JournalFormat.h"

#include <vector>

namespace talvik {

// Numbers the steps of an apply's plan in order and gives each what its rename will be made to:
// the folder it renames in and the entry it renames. They are taken from the disk before the
// first rename, and carried along the plan, so a step that renames an entry an earlier step gave
// its name (a chain, a temporary name, an exchange) names that entry. Where the file system keeps
// no birth times, the file handles of the folder and the entry are taken too. Each folder is
// written as the path that reaches it without a link, so the steps and the undo can open it
// without following one. An entry or a folder that is not there has no identity; its rename will
// fail.
std::vector<JournalEntry> IdentifyPlan(std::vector<JournalEntry> plan);

} // namespace talvik
