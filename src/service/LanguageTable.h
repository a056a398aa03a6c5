#pragma once

#include "platform/Result.h"
#include "service/TranslationProvider.h"

#include <span>

namespace talvik {

// A provider's code for one language of the program's lists, as source and as target; nullptr
// where it lacks the language in that direction. An empty source code for "auto" means the
// provider detects the language when it is told none.
struct LanguageCodes {
    const char* Program;
    const char* Source;
    const char* Target;
};

// The pair in the provider's codes, or why not: "<provider>不支持从<language>翻译",
// "<provider>不支持翻译成<language>", or "未知的语言:<code>" for a code the lists do not hold.
[[nodiscard]] Result<ProviderLanguages> MapLanguagePair(
    std::span<const LanguageCodes> table, const LanguagePair& pair, const char* provider);

} // namespace talvik
