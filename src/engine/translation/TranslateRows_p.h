#pragma once

#include "engine/translation/TranslationJob_p.h"

namespace talvik {

// How one pass over a list ended.
enum class RunEnd {
    Finished, // every row was worked through
    ListGone, // the list was cleared or replaced
    Stopped, // a stop was asked for
};

// One pass of the worker over one list generation: translates every row, block by block, until
// the last row, a stop or a change of the list. Names found in the order's memory are answered
// from it; the others are sent to the service, or converted on this machine for a local order.
// Runs on the worker thread; never waits for another thread except inside the request, and a
// stop ends every wait at once. The outcome's Failure says why a pass could do nothing at all (a
// local conversion without its data; the rows are then as they were), its Counts what the rows
// the pass wrote came to.
[[nodiscard]] RunEnd TranslateRows(
    JobShared& job, const JobGrid& grid, const RunOrder& order, JobOutcome& outcome);

} // namespace talvik
