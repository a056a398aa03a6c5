/*
 * Looks a style up by its word, falling back to the first entry, Spaced.
 */
#include "engine/conversion/PinyinStyle.h"

namespace talvik {

PinyinStyle PinyinStyleOf(std::string_view word)
{
    for (const PinyinStyleEntry& entry : PinyinStyles)
        if (word == entry.Word)
            return entry.Style;
    return PinyinStyles.front().Style;
}

} // namespace talvik
