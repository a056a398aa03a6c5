/*
 * Maps the program's language codes to a provider's, first checking that both codes are known and
 * that "auto" is used only as a source, then looking each up in the provider's table.
 */
#include "service/LanguageTable.h"

#include "service/ServiceVocabularies.h"

#include <algorithm>

namespace talvik {

namespace {

const LanguageCodes* Find(std::span<const LanguageCodes> table, const std::string& code)
{
    const auto found = std::find_if(table.begin(), table.end(),
        [&code](const LanguageCodes& entry) { return code == entry.Program; });
    return found == table.end() ? nullptr : &*found;
}

} // namespace

Result<ProviderLanguages> MapLanguagePair(
    std::span<const LanguageCodes> table, const LanguagePair& pair, const char* provider)
{
    // Both codes are checked in turn; comparing addresses tells which one is the target, the only
    // place "auto" is refused.
    for (const std::string* code : { &pair.From, &pair.To }) {
        if (LanguageCaption(*code).empty() || (code == &pair.To && *code == "auto"))
            return Result<ProviderLanguages>::Failure("未知的语言:" + *code);
    }
    const LanguageCodes* from = Find(table, pair.From);
    // A null Source marks a language the provider cannot translate from, which fails like a
    // missing row.
    if (from == nullptr || from->Source == nullptr)
        return Result<ProviderLanguages>::Failure(
            std::string(provider) + "不支持从" + LanguageCaption(pair.From) + "翻译");
    const LanguageCodes* to = Find(table, pair.To);
    if (to == nullptr || to->Target == nullptr)
        return Result<ProviderLanguages>::Failure(
            std::string(provider) + "不支持翻译成" + LanguageCaption(pair.To));
    return ProviderLanguages { from->Source, to->Target };
}

} // namespace talvik
