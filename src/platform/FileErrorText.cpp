#include "platform/FileErrorText.h"

namespace talvik {

std::string FileErrorText(const std::string& what, const std::string& path, std::error_code error)
{
    return what + " " + path + ": " + error.message();
}

} // namespace talvik
