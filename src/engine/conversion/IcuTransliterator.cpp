/*
 * Wraps the ICU calls that the conversions share: opening a transliterator by id with an error
 * text that names the Debian package, converting between UTF-8 and ICU text, and running a
 * transliterator over a copy of a whole text.
 */
#include "engine/conversion/IcuTransliterator_p.h"

#include <algorithm>
#include <climits>
#include <unicode/uversion.h>

namespace talvik {

std::string IcuPackage()
{
    // Uses the major version of the ICU headers the program was built with.
    return "libicu" + std::to_string(U_ICU_VERSION_MAJOR_NUM);
}

Result<IcuTransliterator> OpenTransliterator(std::string_view id)
{
    UErrorCode status = U_ZERO_ERROR;
    IcuTransliterator transliterator(
        icu::Transliterator::createInstance(ToIcuText(id), UTRANS_FORWARD, status));
    // Both the status and the pointer are checked before the transliterator is returned.
    if (U_FAILURE(status) || transliterator == nullptr) {
        return Result<IcuTransliterator>::Failure("ICU 没有音译规则 " + std::string(id) + " ("
            + u_errorName(status) + "): 请安装 Debian 软件包 " + IcuPackage());
    }
    return transliterator;
}

icu::UnicodeString ToIcuText(std::string_view utf8)
{
    // ICU counts in int32_t; no name comes near that, and a longer text is cut rather than
    // misread.
    const auto length = static_cast<int32_t>(std::min<std::size_t>(utf8.size(), INT32_MAX));
    return icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), length));
}

std::string FromIcuText(const icu::UnicodeString& text)
{
    std::string utf8;
    text.toUTF8String(utf8);
    return utf8;
}

icu::UnicodeString Transliterated(
    const icu::Transliterator& transliterator, icu::UnicodeString text)
{
    transliterator.transliterate(text);
    return text;
}

} // namespace talvik
