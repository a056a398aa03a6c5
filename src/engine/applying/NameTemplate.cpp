/*
 * Fills a name template's placeholders with the translated and old names in two passes, and falls
 * back to the translated name when nothing is left.
 */
#include "engine/applying/NameTemplate_p.h"

namespace talvik {

namespace {

std::string ReplaceEvery(std::string text, std::string_view placeholder, std::string_view value)
{
    std::size_t from = 0;
    while ((from = text.find(placeholder, from)) != std::string::npos) {
        text.replace(from, placeholder.size(), value);
        // Resuming behind the inserted text keeps a value that itself contains the placeholder
        // from being replaced again and again without end.
        from += value.size();
    }
    return text;
}

} // namespace

std::string ComposeNewName(
    std::string_view nameTemplate, std::string_view translatedName, std::string_view oldName)
{
    std::string name
        = ReplaceEvery(std::string(nameTemplate), TranslatedPlaceholder, translatedName);
    name = ReplaceEvery(std::move(name), OldNamePlaceholder, oldName);
    // An empty template, or "{原}" with an empty old name, ends up here.
    if (name.empty())
        return std::string(translatedName);
    return name;
}

} // namespace talvik
