#pragma once

#include <optional>
#include <string>

namespace talvik::test {

// A GET with a fresh libcurl handle and the library's defaults and nothing else: the baseline
// that benchmarks set the program's own requests against. The body when the reply came with
// status 200; nothing otherwise.
std::optional<std::string> PlainGet(const std::string& url);

} // namespace talvik::test
