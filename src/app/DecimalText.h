#pragma once

#include <optional>
#include <string_view>

namespace talvik {

// Reads a list position stored as text: leading blanks skipped, an optional sign, then the
// decimal digits up to the first other character. A text without digits reads as 0, so the
// stored defaults "auto" and "zh" select the first entry. Values beyond int are clamped.
int ReadDecimal(std::string_view text);

// Reads a text that is a whole number and nothing else: an optional sign and at least one
// decimal digit. Nothing for any other text ("", "fast", "10x", "2.5"). Values beyond int are
// clamped, as ReadDecimal does.
std::optional<int> ReadWholeNumber(std::string_view text);

} // namespace talvik
