#include "platform/FileErrorText.h"

#include <cstring>

namespace talvik {

std::string FileErrorText(const std::string& what, const std::string& path, int error)
{
    return what + " " + path + ": " + std::strerror(error);
}

} // namespace talvik
