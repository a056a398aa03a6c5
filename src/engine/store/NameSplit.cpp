#include "engine/store/NameSplit_p.h"

namespace talvik {

SplitName SplitFileName(std::string_view name)
{
    const std::size_t dot = name.rfind('.');
    // A name ending in "." has no extension: cutting there would lose the dot, and the old name
    // and extension would no longer give back the entry's own name.
    if (dot == std::string_view::npos || dot + 1 == name.size())
        return { std::string(name), {} };
    return { std::string(name.substr(0, dot)), std::string(name.substr(dot + 1)) };
}

} // namespace talvik
