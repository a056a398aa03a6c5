#pragma once

#include <string_view>

namespace talvik {

// Writes all bytes to an open file, going on after interruptions and short writes. Returns 0, or
// the errno value of the failure (also left in errno).
int WriteAll(int descriptor, std::string_view bytes);

} // namespace talvik
