#pragma once

#include "engine/TranslationJob.h"

#include <cstddef>

namespace talvik {

// Names per request: enough to keep the requests few, few enough for the service's limits.
inline constexpr std::size_t JobBlockRows = 100;

// The worker's body: translates every row of the job's list, block by block, until the last row,
// a stop request, or a change of the list. Runs on the worker thread; never waits for another
// thread except inside the request.
void TranslateRows(JobShared& job, const ServiceAccess& access);

} // namespace talvik
