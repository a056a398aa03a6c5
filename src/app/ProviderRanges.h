#pragma once

#include "app/ServicePlan.h"

namespace talvik {

// The whole-number settings of the OpenAI-compatible provider: names in one request, requests
// a second, and the seconds one request may take (a local model may need minutes for a block).
inline constexpr BoundedNumber OpenAiBatchRange { 50, 1, 100 };
inline constexpr BoundedNumber OpenAiRequestsPerSecondRange { 1, 1, 100 };
inline constexpr BoundedNumber OpenAiTimeoutRange { 120, 5, 3600 };

} // namespace talvik
