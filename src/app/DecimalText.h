#pragma once

#include <string_view>

namespace talvik {

// Reads a list position stored as text: leading blanks skipped, an optional sign, then the
// decimal digits up to the first other character. A text without digits reads as 0, so the
// stored defaults "auto" and "zh" select the first entry. Values beyond int are clamped.
int ReadDecimal(std::string_view text);

} // namespace talvik
