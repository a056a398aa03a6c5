#pragma once

#include "engine/memory/SharedMemory.h"
#include "engine/store/FileEntry.h"

namespace talvik {

// Queues the text the user typed over a row's translation as their own translation in the
// memory, keyed by the name as a run sends it, when it corrects a translation the service or the
// memory gave the row. Text typed into a row without one, a blank name and a target converted on
// this machine correct nothing. Returns whether a correction was queued; the caller has it
// stored.
bool QueueCorrection(
    SharedMemory& memory, MemoryScope scope, std::size_t row, const FileEntry& entry);

} // namespace talvik
