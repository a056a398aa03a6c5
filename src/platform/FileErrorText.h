#pragma once

#include "platform/Result.h"

#include <string>
#include <system_error>

namespace talvik {

// "<what> <path>: <system's text for error>", the form of every file error we report.
std::string FileErrorText(const std::string& what, const std::string& path, std::error_code error);

// The same for an errno value.
inline std::string FileErrorText(const std::string& what, const std::string& path, int error)
{
    return FileErrorText(what, path, SystemError(error));
}

} // namespace talvik
