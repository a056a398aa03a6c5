#include "engine/conversion/JapaneseRomaji_p.h"

#include <unicode/uchar.h>

namespace talvik {

namespace {

bool IsVowel(UChar c)
{
    return c == u'a' || c == u'e' || c == u'i' || c == u'o' || c == u'u';
}

// ā ī ū ē ō, as ICU writes a vowel the long vowel mark follows, and the vowel each stands for.
UChar PlainVowel(UChar c)
{
    switch (c) {
    case 0x0101:
        return u'a';
    case 0x012B:
        return u'i';
    case 0x016B:
        return u'u';
    case 0x0113:
        return u'e';
    case 0x014D:
        return u'o';
    default:
        return 0;
    }
}

} // namespace

Result<JapaneseRomaji> JapaneseRomaji::Make()
{
    auto kanaLatin = OpenTransliterator("Hiragana-Katakana; Katakana-Latin");
    if (!kanaLatin)
        return Result<JapaneseRomaji>::Failure(kanaLatin.Error());
    return JapaneseRomaji(std::move(kanaLatin).Value());
}

JapaneseRomaji::JapaneseRomaji(IcuTransliterator kanaLatin)
    : KanaLatin(std::move(kanaLatin))
{
}

std::string JapaneseRomaji::Write(std::string_view kana) const
{
    const icu::UnicodeString latin = Transliterated(*KanaLatin, ToIcuText(kana));
    icu::UnicodeString plain;
    for (int32_t at = 0; at < latin.length(); ++at) {
        const UChar c = latin.charAt(at);
        if (const UChar vowel = PlainVowel(c)) {
            plain.append(vowel).append(vowel);
        } else if (c == u'~' && plain.length() > 0 && IsVowel(plain.charAt(plain.length() - 1))) {
            // A small vowel after a syllable takes the syllable's vowel's place (ヴァ va); after
            // a bare u it makes a w (ウィ wi).
            const int32_t last = plain.length() - 1;
            const bool bare = last == 0 || !u_isalpha(plain.charAt(last - 1))
                || IsVowel(plain.charAt(last - 1));
            plain.truncate(last);
            if (bare && latin.charAt(at - 1) == u'u')
                plain.append(u'w');
        } else if (c == u'\'' && (at + 1 >= latin.length() || !IsVowel(latin.charAt(at + 1)))
            && latin.charAt(at + 1) != u'y') {
            // ICU sets n apart from any n; Hepburn only from a vowel or y.
            continue;
        } else {
            plain.append(c);
        }
    }
    return FromIcuText(plain);
}

} // namespace talvik
