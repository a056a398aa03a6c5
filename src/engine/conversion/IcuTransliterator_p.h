#pragma once

#include "platform/Result.h"

#include <memory>
#include <string>
#include <string_view>
#include <unicode/translit.h>
#include <unicode/unistr.h>

namespace talvik {

// One of ICU's transliterators, owned.
using IcuTransliterator = std::unique_ptr<icu::Transliterator>;

// The Debian package that holds the ICU library this program uses and, built into it, ICU's
// transliteration rules: "libicu72" for ICU 72.
std::string IcuPackage();

// Opens ICU's transliterator of that id (such as "Latin-ASCII"); fails with a text that names
// the package to install when ICU cannot give it.
[[nodiscard]] Result<IcuTransliterator> OpenTransliterator(std::string_view id);

// A UTF-8 text as ICU's text, and back; ill-formed bytes become U+FFFD.
icu::UnicodeString ToIcuText(std::string_view utf8);
std::string FromIcuText(const icu::UnicodeString& text);

// What the transliterator makes of the whole text, called as a caller of ICU would call it.
icu::UnicodeString Transliterated(
    const icu::Transliterator& transliterator, icu::UnicodeString text);

} // namespace talvik
