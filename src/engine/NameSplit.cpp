/*
 * Splits at the last "."; "a." gives old name "a" and an empty extension.
 */
#include "engine/NameSplit.h"

namespace talvik {

SplitName SplitFileName(std::string_view name)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return { std::string(name), {} };
    return { std::string(name.substr(0, dot)), std::string(name.substr(dot + 1)) };
}

} // namespace talvik
