#pragma once

#include "engine/conversion/ChineseReading_p.h"
#include "engine/conversion/JapaneseReading.h"
#include "engine/conversion/JapaneseRomaji_p.h"
#include "engine/conversion/PinyinStyle.h"
#include "engine/conversion/Romanisation_p.h"
#include "platform/Result.h"

#include <string>
#include <string_view>
#include <vector>

namespace talvik {

// The target "拼音/罗马字(本地)": a name in printable ASCII, written in the style chosen.
//
// - A name with kana is Japanese: MeCab reads it word by word (千と千尋の神隠し sen to chihiro no
//   kamigakushi) and its words are written in Hepburn romaji, apart.
// - Otherwise its Han characters are Chinese, read by words (银行行长 yin hang hang zhang), the
//   words apart and written as the style says.
// - Everything else (Latin, Cyrillic, Greek, Hangul and the rest) is romanised as ICU's
//   "Any-Latin; Latin-ASCII" does (Romanisation).
// - What is left outside printable ASCII is made ASCII or dropped (AppendPrintableAscii); blanks
//   are not doubled and none stands first or last. A name that would be empty stays as it is.
//
// A read word stands apart from the letters and digits around it. Only the style Tones writes
// letters outside ASCII: the tone marks of the pinyin.
//
// Make one per thread: it keeps what it learns, and its Japanese reader is used by one thread.
class LatinConversion {
public:
    [[nodiscard]] static Result<LatinConversion> Make(
        PinyinStyle style, const std::string& mecabFolder);

    // A valid UTF-8 text in, its romanisation out.
    std::string Convert(std::string_view utf8);

private:
    LatinConversion(
        PinyinStyle style, Romanisation others, JapaneseReading japanese, JapaneseRomaji romaji);

    void ConvertChinese(std::string_view utf8);
    void ConvertJapanese(std::string_view utf8);
    void AppendRun(std::string_view run, bool han);
    // Appends a run of Han characters word by word.
    void AppendChinese(std::string_view run);
    // Appends text of other scripts, romanised.
    void AppendOther(std::string_view utf8);
    // Appends a read word apart from what comes before it, or joined to the word before it.
    void AppendWord(std::string_view word, bool joined = false);

    const PinyinStyle Style;
    const PinyinDictionary& Dictionary;
    Romanisation Others;
    JapaneseReading Japanese;
    JapaneseRomaji Romaji;
    std::vector<ChineseWord> Words;
    std::string Out;
    bool AfterWord = false;
    std::string Piece;
};

} // namespace talvik
