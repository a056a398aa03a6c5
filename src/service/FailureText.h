#pragma once

#include <string>
#include <utility>
#include <vector>

namespace talvik {

// Ends a translation request as failed: the caller's list then holds exactly the one message.
inline bool FailWith(std::vector<std::string>& results, std::string message)
{
    results.assign(1, std::move(message));
    return false;
}

} // namespace talvik
