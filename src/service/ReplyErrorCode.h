#pragma once

#include <json/value.h>

#include <cstdint>
#include <string_view>

namespace talvik {

// Reads a decimal integer at the start of a text the way a C conversion does: leading blanks and
// one sign are allowed, reading stops at the first other character, and no digits give 0. False
// when the value does not fit a 32-bit signed integer.
bool ParseLeadingInteger(std::string_view text, std::int32_t& value);

// Reads the reply's "error_code" member, given as null when the reply has none: a number as it
// is, a text through ParseLeadingInteger, true and false as 1 and 0, null as 0. False when the
// value is no 32-bit whole number (too large, a fraction, an object or an array).
bool ReadErrorCode(const Json::Value& member, std::int32_t& code);

} // namespace talvik
