#pragma once

#include <string>
#include <string_view>

namespace talvik {

// The placeholders of a name template.
inline constexpr std::string_view TranslatedPlaceholder = "{翻}";
inline constexpr std::string_view OldNamePlaceholder = "{原}";

// The new name of an entry, without its extension: the template with every "{翻}" replaced by the
// translated name, then every "{原}" by the old name (this pass also sees what the first one put
// in). Each pass goes on behind what it inserted. When the result is empty the translated name
// itself is the new name. Nothing else is changed, trimmed or checked.
std::string ComposeNewName(
    std::string_view nameTemplate, std::string_view translatedName, std::string_view oldName);

} // namespace talvik
