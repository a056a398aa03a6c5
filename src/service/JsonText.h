#pragma once

#include <json/value.h>

#include <optional>
#include <string>
#include <string_view>

namespace talvik {

// A member of an object; null for a missing member and for a holder that is no object (an array
// has no members), where jsoncpp's own lookup would throw.
const Json::Value& JsonMember(const Json::Value& holder, const char* name);

// The text as JSON; nothing when it is no JSON at all. Text after the first value is passed over,
// unless wholeText asks that nothing but blanks follow it. Never throws: jsoncpp reports some
// faults, such as nesting beyond its depth limit, by throwing.
[[nodiscard]] std::optional<Json::Value> ParseJson(std::string_view text, bool wholeText = false);

// The value as compact JSON text, with UTF-8 text kept as it is.
std::string WriteJson(const Json::Value& value);

} // namespace talvik
