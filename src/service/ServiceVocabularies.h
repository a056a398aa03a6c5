#pragma once

#include "service/ProviderError.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace talvik {

// The translation service's vocabularies: the languages offered in the two language lists (a
// caption for the list, a code for the request) and the messages for the service's error codes.
struct LanguageEntry {
    const char* Caption;
    const char* Code;
};

// The source list: automatic detection first, then every language the target list offers.
extern const std::array<LanguageEntry, 29> SourceLanguages;
// The target list: the source list without automatic detection; target index i is source i + 1.
extern const std::span<const LanguageEntry, 28> TargetLanguages;

// The service code of a list position. A position below 0 gives the first entry, one past the
// end gives the last, so a list without a selection (-1) still yields a usable code.
std::string SourceLanguageCode(int index);
std::string TargetLanguageCode(int index);

// The caption of a code of the source list ("英语" for "en"); empty for a code it does not hold.
std::string LanguageCaption(const std::string& code);

// The message shown for one of the service's error codes; empty for a code it does not list.
std::string ServiceErrorMessage(std::int32_t code);
// The kind of failure one of the service's error codes stands for; Refused for a code it does not
// list.
ProviderFailure ServiceErrorKind(std::int32_t code);

} // namespace talvik
