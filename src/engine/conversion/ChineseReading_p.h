#pragma once

#include "engine/conversion/PinyinDictionary_p.h"
#include "engine/conversion/PinyinStyle.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talvik {

// One word of a run of Chinese characters: its text and its reading, or a single character the
// dictionary does not know (no reading).
struct ChineseWord {
    std::string_view Text;
    std::optional<PinyinDictionary::Word> Known;
};

// Cuts a run of Han characters (UTF-8) into the dictionary's words, so that each character is
// read as it is in its word (银行 yin hang, 行长 hang zhang): of all the ways to cut it, the one
// with the fewest words, and between those, the one whose words are met most often.
void ReadChineseWords(
    const PinyinDictionary& dictionary, std::string_view run, std::vector<ChineseWord>& words);

// Appends a word's reading ("yin2 hang2") in the style: "yin hang", "yinhang", "Yinhang" or
// "yínháng". A syllable that starts with a, o or e inside a word written together gets an
// apostrophe before it (xi'an).
void WriteChineseWord(std::string_view reading, PinyinStyle style, std::string& out);

} // namespace talvik
