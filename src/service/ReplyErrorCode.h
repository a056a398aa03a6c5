#pragma once

#include <json/value.h>

#include <cstdint>
#include <optional>

namespace talvik {

// Reads the reply's "error_code" member, given as null when the reply has none: a number as it
// is, a text as a C conversion reads the number it starts with (ReadLeadingInteger), true and
// false as 1 and 0, null as 0. Nothing when the value is no 32-bit whole number (too large, a
// fraction, an object or an array).
[[nodiscard]] std::optional<std::int32_t> ReadErrorCode(const Json::Value& member);

} // namespace talvik
