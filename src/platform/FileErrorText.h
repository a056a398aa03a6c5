#pragma once

#include "platform/Result.h"

#include <string>
#include <system_error>

namespace talvik {

// Why a file operation failed, as a user reads it: for the errors a user meets, a text in Chinese
// and the number, such as "权限不足(13)"; for any other, the system's text and the number.
std::string ErrorReason(std::error_code error);

// "<what> <path>: <reason>", the form of every file error we report.
std::string FileErrorText(const std::string& what, const std::string& path, std::error_code error);

// The same for an errno value.
inline std::string FileErrorText(const std::string& what, const std::string& path, int error)
{
    return FileErrorText(what, path, SystemError(error));
}

} // namespace talvik
