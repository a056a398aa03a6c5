#pragma once

#include <string_view>
#include <system_error>

namespace talvik {

// Writes all bytes to an open file, going on after interruptions and short writes.
[[nodiscard]] std::error_code WriteAll(int descriptor, std::string_view bytes);

} // namespace talvik
