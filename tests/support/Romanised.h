#pragma once

#include "engine/conversion/LocalConversion.h"

#include <map>
#include <string>

namespace talvik::test {

// What "拼音/罗马字(本地)" makes of a name in the style, or "<not converted>"; one converter per
// style for the whole test program, as a run of that style would use it.
inline std::string Romanised(const std::string& name, PinyinStyle style = PinyinStyle::Spaced)
{
    static std::map<PinyinStyle, LocalConverter> converters;
    auto found = converters.find(style);
    if (found == converters.end()) {
        auto made = LocalConverter::Make(LocalTarget::Latin, { .Style = style });
        if (!made)
            return made.Error();
        found = converters.emplace(style, std::move(made).Value()).first;
    }
    return found->second.Convert(name).value_or("<not converted>");
}

} // namespace talvik::test
