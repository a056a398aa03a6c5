/*
 * Turns a user's edit of a translation from the service or the memory into a queued memory
 * correction.
 */
#include "engine/translation/Corrections.h"

#include "engine/conversion/LocalConversion.h"
#include "engine/translation/TranslationBlock.h"

#include <utility>

namespace talvik {

bool QueueCorrection(
    SharedMemory& memory, MemoryScope scope, std::size_t row, const FileEntry& entry)
{
    if (entry.Origin == TranslationOrigin::None || LocalTargetOf(scope.To))
        return false;
    // Prepare gives the same line a run sends and looks up, so the correction matches later
    // lookups.
    const BlockRow sent = TranslationBlock::Prepare(row, entry);
    if (!sent.Sent())
        return false;
    memory.AddCorrection({ std::move(scope), sent.Line, entry.TranslatedName });
    return true;
}

} // namespace talvik
