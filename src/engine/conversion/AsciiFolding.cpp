/*
 * Folds text to ASCII with the Latin-ASCII transliterator, character by character where it can.
 * Apply keeps ASCII as it is and looks every other character up in a cache that FoldedOf fills;
 * FoldedOf transliterates a character on its own only when Alone finds the result does not depend
 * on its neighbours. One character that fails this test sends the whole text through the
 * transliterator instead. Alone judges by the NFD and NFC normalisers; without them, any non-ASCII
 * text takes the whole-text path.
 */
#include "engine/conversion/AsciiFolding_p.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>

namespace talvik {

namespace {

bool IsAsciiLetter(UChar32 c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsNonspacingMark(UChar32 c)
{
    return u_charType(c) == U_NON_SPACING_MARK;
}

} // namespace

Result<AsciiFolding> AsciiFolding::Make()
{
    auto latinAscii = OpenTransliterator("Latin-ASCII");
    if (!latinAscii)
        return Result<AsciiFolding>::Failure(latinAscii.Error());
    return AsciiFolding(std::move(latinAscii).Value());
}

AsciiFolding::AsciiFolding(IcuTransliterator latinAscii)
    : LatinAscii(std::move(latinAscii))
{
    UErrorCode status = U_ZERO_ERROR;
    Nfd = icu::Normalizer2::getNFDInstance(status);
    Nfc = icu::Normalizer2::getNFCInstance(status);
    // Both are cleared if either failed, so Alone needs one null check and answers false, which
    // leaves folding to the whole-text transliteration.
    if (U_FAILURE(status))
        Nfd = Nfc = nullptr;
}

void AsciiFolding::Apply(icu::UnicodeString& text)
{
    int32_t index = 0;
    while (index < text.length() && text.charAt(index) < 0x80)
        ++index;
    // All ASCII: the text is left untouched and Folding is not used.
    if (index == text.length())
        return;
    Folding.setTo(text, 0, index);
    while (index < text.length()) {
        const UChar32 c = text.char32At(index);
        index += U16_LENGTH(c);
        if (c < 0x80) {
            Folding.append(c);
            continue;
        }
        const Folded& folded = FoldedOf(c);
        if (!folded) {
            // What Folding holds so far is dropped, and the original text is transliterated whole,
            // so characters that depend on context see their real neighbours.
            LatinAscii->transliterate(text);
            return;
        }
        Folding.append(folded->data(), static_cast<int32_t>(folded->size()));
    }
    text.fastCopyFrom(Folding);
}

const AsciiFolding::Folded& AsciiFolding::FoldedOf(UChar32 c)
{
    if (const Folded* known = Characters.Find(c))
        return *known;
    // The refusal is cached too, as nullopt, so this character never goes through Alone again.
    if (!Alone(c))
        return Characters.Add(c, std::nullopt);
    const icu::UnicodeString folded = Transliterated(*LatinAscii, icu::UnicodeString(c));
    return Characters.Add(
        c, std::u16string(folded.getBuffer(), static_cast<std::size_t>(folded.length())));
}

// Whether Latin-ASCII changes the character the same way whatever its neighbours are (given
// that they are ASCII or such characters too).
bool AsciiFolding::Alone(UChar32 c) const
{
    if (Nfd == nullptr || Nfc == nullptr)
        return false;
    // Untouched by both normalisations and no accent to drop after a letter.
    if (Nfd->isInert(c) && Nfc->isInert(c))
        return !IsNonspacingMark(c);
    // A Latin letter with accents: decomposed, an ASCII letter followed by accents, all dropped.
    icu::UnicodeString decomposed;
    // For example, é decomposes to e and U+0301, a nonspacing mark, so it folds to e on its own.
    if (!Nfd->getDecomposition(c, decomposed) || decomposed.length() < 2
        || !IsAsciiLetter(decomposed.charAt(0)))
        return false;
    for (int32_t index = 1; index < decomposed.length();) {
        const UChar32 mark = decomposed.char32At(index);
        if (!IsNonspacingMark(mark))
            return false;
        index += U16_LENGTH(mark);
    }
    return true;
}

} // namespace talvik
