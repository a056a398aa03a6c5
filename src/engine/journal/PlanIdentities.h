#pragma once

#include "engine/journal/JournalFormat.h"

#include <vector>

namespace talvik {

// The journal entries of an apply's plan, numbered in order, each with what its rename will be
// made to: the folder it renames in and the entry it renames. They are taken from the disk before
// the first rename, and carried along the plan, so a step that renames an entry an earlier step
// gave its name (a chain, a temporary name) names that entry. Each folder is written as the path
// that reaches it without a link, so the undo can open it without following one. An entry or a
// folder that is not there has no identity; its rename will fail.
std::vector<JournalEntry> IdentifyPlan(std::vector<PlannedRename> plan);

} // namespace talvik
