#include "engine/translation/JobPacing_p.h"

#include <algorithm>

namespace talvik {

std::chrono::milliseconds RequestPause(int requestsPerSecond)
{
    return std::chrono::milliseconds(1000 / std::clamp(requestsPerSecond, 1, 100));
}

std::size_t RequestCharacterLimit(int charactersPerRequest)
{
    return static_cast<std::size_t>(std::clamp(charactersPerRequest, 100, 6000));
}

} // namespace talvik
