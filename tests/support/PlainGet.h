#pragma once

#include <string>

namespace talvik::test {

// A GET with a fresh libcurl handle and the library's defaults and nothing else: the baseline
// that benchmarks set the program's own requests against. True with the body when the reply
// came with status 200.
bool PlainGet(const std::string& url, std::string& body);

} // namespace talvik::test
