#pragma once

#include <string>

namespace talvik {

// "<what> <path>: <system's text for error>", the form of every file error we report.
std::string FileErrorText(const std::string& what, const std::string& path, int error);

} // namespace talvik
