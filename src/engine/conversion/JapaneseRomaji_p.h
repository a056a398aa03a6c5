#pragma once

#include "engine/conversion/IcuTransliterator_p.h"
#include "platform/Result.h"

#include <string>
#include <string_view>

namespace talvik {

// Writes kana (a word's reading in katakana, or hiragana) in Hepburn romaji: シャシン shashin,
// キョウト kyouto, タワー tawaa (a long vowel mark doubles the vowel), ン before a vowel n'
// (hon'ya). ICU's Katakana-Latin spells the syllables; the long vowels it writes with a macron
// and the small vowels after a syllable (ヴァ, ウィ) it writes apart are made plain here.
class JapaneseRomaji {
public:
    [[nodiscard]] static Result<JapaneseRomaji> Make();

    // The romaji of the kana, in lowercase letters; other characters as ICU leaves them.
    std::string Write(std::string_view kana) const;

private:
    explicit JapaneseRomaji(IcuTransliterator kanaLatin);

    IcuTransliterator KanaLatin;
};

} // namespace talvik
